#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kinroll::model {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kWindowBottom = 24;  // rows 1-24 scroll, row 25 never does
inline constexpr int kPendingWrap = 81;   // the cursor column after a character in column 80
inline constexpr unsigned char kBlank = 32;
inline constexpr unsigned char kBlock = 219;
inline constexpr unsigned char kStartAttribute = 7;

struct Cell {
  unsigned char code = kBlank;
  unsigned char attribute = kStartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Bits 0-3 foreground, 4-6 background, 7 blinking; arguments already in range.
unsigned char make_attribute(int foreground, int background);

// The 80x25 text screen: cells, cursor and current colours, and the rules by
// which text advances, wraps and scrolls. No I/O: a renderer reads it.
class Screen {
 public:
  // Rows and columns are counted from 1.
  using Grid = std::array<std::array<Cell, kColumns>, kRows>;

  // Every cell of rows 1-25 blank in the current attribute; cursor to (1,1).
  // The function-key line is drawn again when it is on.
  void clear();

  // false when foreground is outside 0-31 or background outside 0-15; nothing changes then.
  bool set_color(int foreground, int background);

  // false when row is outside 1-25 (1-24 while the function-key line is on) or
  // column outside 1-80; the cursor stays then. Cancels a pending wrap.
  bool locate(int row, int column);

  // print_inline: the fit check once for the whole text, then every character.
  void print_text(std::string_view text);

  // Every character without the fit check (the prompt of a line input).
  void write_characters(std::string_view text);

  // One character: a control code (7, 9, 10, 11, 12, 13, 28-31) acts, every
  // other code is put at the cursor, wrapping first when the column is 81.
  void write_character(unsigned char code);

  // Puts the code's glyph at the cursor like write_character, but a control
  // code is shown as its glyph too (the line editor's echo).
  void put_glyph(unsigned char code);

  // Column 1; the row advances, scrolling rows 1-24 when it was 24 (from row 25 to 24).
  void newline();

  // Rows 2-24 up by one, row 24 blank in the current attribute; row 25 stays.
  void scroll_window();

  // Moves the cursor without the checks of locate (the line editor's own
  // positioning). Row 1-25, column 1-81.
  void place_cursor(int row, int column);

  // The failure report is written outside the text window: text wraps at
  // column 80 at once, and a new row below row 25 moves all 25 rows up.
  void report_text(std::string_view text);
  // Column 1 of the row below (the whole screen moves up below row 25).
  void report_newline();

  // The key numbers 1-10 on row 25 in 8-column slots while on; off blanks row
  // 25. Both in the current colours; the cursor does not move.
  void set_function_key_line(bool on);
  bool function_key_line() const { return function_key_line_; }

  int row() const { return row_; }
  int column() const { return column_; }  // 1-81
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  unsigned char attribute() const { return attribute_; }
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  const Grid& cells() const { return cells_; }

  // How often rows 1-24 (or, in a report, all rows) have moved up so far.
  std::uint64_t scroll_count() const { return scroll_count_; }

  // Bells asked for by code 7 since the last call.
  int take_bells();

 private:
  void put(unsigned char code);
  void blank_row(int row);
  void tab();
  void cursor_right();
  void cursor_left();
  void draw_function_key_line();

  Grid cells_{};
  int row_ = 1;
  int column_ = 1;  // kPendingWrap after a character in column 80
  int foreground_ = kStartAttribute;
  int background_ = 0;
  unsigned char attribute_ = kStartAttribute;
  bool function_key_line_ = false;
  std::uint64_t scroll_count_ = 0;
  int bells_ = 0;
};

}  // namespace kinroll::model
