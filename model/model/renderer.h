#pragma once

#include <optional>
#include <string>

#include "model/code_page.h"
#include "model/cursor_shape.h"
#include "model/screen.h"

namespace kinroll::model {

struct TerminalSize {
  int rows = kRows;
  int columns = kColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// What the terminal shows after a frame, so that the next frame sends only
// the difference. Positions are the terminal's, counted from 1.
struct Display {
  TerminalSize size;
  bool notice = false;  // the size notice stands in for the picture
  int first_row = 1;    // the screen row on top: 2 on a 24-row terminal while row 25 is in use
  Screen::Grid cells{};
  unsigned char attribute = kStartAttribute;  // the colours in effect
  int cursor_row = 0;                         // 0: not known
  int cursor_column = 0;                      // 0: not known
  bool cursor_visible = false;
  int cursor_style = 0;  // the DECSCUSR style last sent; 0: none sent
};

// The moves a terminal type declares besides the cursor position and the
// relative moves: a VT100 has no column move (CSI G) and no row move (CSI d).
struct CursorMoves {
  bool to_column = true;
  bool to_row = true;
};

struct Frame {
  std::string bytes;
  Display shown;
};

// The bytes that bring a terminal showing `shown` (none: unknown, draw it all)
// to the screen with the cursor in the given shape, then ring the bells. Each
// cell is sent as its glyph in the code page. The screen is centred on a
// larger terminal. A terminal of 24 rows shows rows 1-24, or rows 2-25 while
// row 25 holds anything (the function-key line, a failure report), so that
// nothing there is hidden; a smaller one gets a notice instead.
Frame render_frame(const std::optional<Display>& shown, const Screen& screen, CursorShape cursor,
                   int bells, TerminalSize size, const CodePage& page = code_page_437(),
                   CursorMoves moves = {});

// Whether a cell shows a glyph at all: a blank (codes 0, 32 and 255), and
// any glyph in its background's colour, shows only the background.
bool shows_ink(const Cell& cell);

// Whether a terminal shows the two cells alike: then neither needs drawing
// where the other is shown.
bool looks_alike(const Cell& a, const Cell& b);

// The smallest terminal the screen is drawn on.
inline constexpr int kLeastRows = kRows - 1;
inline bool shows_notice(TerminalSize size) {
  return size.rows < kLeastRows || size.columns < kColumns;
}

// The notice a terminal smaller than that shows, wrapped to its width.
inline constexpr std::string_view kSizeNotice =
    "Please make the terminal at least 80 columns wide and 24 rows high.";

}  // namespace kinroll::model
