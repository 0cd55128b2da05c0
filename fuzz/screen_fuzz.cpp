// The screen model under any sequence of operations: the cursor stays in
// rows 1-25 and columns 1-81, every operation does what its result says, and
// nothing but a write on row 25 itself ever changes row 25.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/pieces.h"
#include "model/screen.h"

namespace {

using kinroll::model::Screen;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "screen invariant broken: %s\n", what);
  std::abort();
}

// Rows count from 1 as on the screen while cells() is indexed from 0, so row 25 is cells()[24].
bool same_row(const Screen& a, int row_a, const Screen& b, int row_b) {
  return a.cells()[row_a - 1] == b.cells()[row_b - 1];
}

bool row_is_blank(const Screen& screen, int row, unsigned char attribute) {
  for (const kinroll::model::Cell& cell : screen.cells()[row - 1]) {
    if (cell.code != kinroll::model::kBlank || cell.attribute != attribute) return false;
  }
  return true;
}

// Rows 2-24 moved up once, row 24 blank, row 25 as it was.
void require_one_scroll(const Screen& before, const Screen& after) {
  // The loop ends at row 23, the last one with a window row beneath it: row 23 must now hold what
  // row 24 held.
  for (int row = 1; row < kinroll::model::kWindowBottom; ++row) {
    require(same_row(after, row, before, row + 1), "scroll moves rows 2-24 up");
  }
  // The blanked row must carry the colours in force at the scroll, whatever colours its old text
  // had.
  require(row_is_blank(after, kinroll::model::kWindowBottom, after.attribute()),
          "scroll blanks row 24");
  require(same_row(after, kinroll::model::kRows, before, kinroll::model::kRows),
          "scroll keeps row 25");
}

void locate(Screen& screen, int row, int column) {
  Screen before = screen;
  // With the function-key line shown, row 25 is out of locate's reach, so locate(25, 1) must be
  // refused; with it off, the same call must succeed.
  int last_row = screen.function_key_line() ? kinroll::model::kWindowBottom : kinroll::model::kRows;
  bool valid = row >= 1 && row <= last_row && column >= 1 && column <= kinroll::model::kColumns;
  require(screen.locate(row, column) == valid, "locate's result");
  if (valid) {
    require(screen.row() == row && screen.column() == column, "locate moves the cursor");
  } else {
    require(screen.row() == before.row() && screen.column() == before.column(),
            "a refused locate keeps the cursor");
  }
  require(screen.cells() == before.cells(), "locate changes no cell");
}

void set_color(Screen& screen, int foreground, int background) {
  Screen before = screen;
  // The arguments come from signed bytes, so -1 and 32 can both turn up as foregrounds and must be
  // refused, as must background 16.
  bool valid = foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15;
  require(screen.set_color(foreground, background) == valid, "set_color's result");
  if (valid) {
    require(screen.foreground() == foreground && screen.background() == background,
            "set_color sets the colours");
  } else {
    require(screen.attribute() == before.attribute(), "a refused set_color changes nothing");
  }
}

void print(Screen& screen, std::string_view text, int how) {
  Screen before = screen;
  // Taken before writing, because the write can move the cursor. Text begun on row 25 may change
  // that row; text begun higher may wrap or scroll but must leave it alone.
  bool from_row_25 = screen.row() == kinroll::model::kRows;
  if (how == 0) screen.print_text(text);
  if (how == 1) screen.write_characters(text);
  if (how == 2) {
    // The cast keeps bytes above 127 as codes 128-255 where char is signed.
    for (char c : text) screen.put_glyph(static_cast<unsigned char>(c));
  }
  if (!from_row_25) {
    require(same_row(screen, kinroll::model::kRows, before, kinroll::model::kRows),
            "text written above row 25 never reaches it");
  }
  if (how == 0 && text.empty()) {
    require(screen.row() == before.row() && screen.column() == before.column(),
            "an empty text does not move the cursor");
  }
}

void newline(Screen& screen) {
  Screen before = screen;
  screen.newline();
  require(screen.column() == 1, "newline goes to column 1");
  // Row 25 counts with row 24 here: a newline from either has to scroll once and leave the cursor
  // on row 24.
  if (before.row() >= kinroll::model::kWindowBottom) {
    require(screen.row() == kinroll::model::kWindowBottom, "newline from rows 24-25 stays on 24");
    require(screen.scroll_count() == before.scroll_count() + 1, "newline counts its scroll");
    require_one_scroll(before, screen);
  } else {
    require(screen.row() == before.row() + 1, "newline goes one row down");
    require(screen.cells() == before.cells(), "newline without scroll changes no cell");
  }
}

void scroll(Screen& screen) {
  Screen before = screen;
  screen.scroll_window();
  require_one_scroll(before, screen);
}

// Byte 200 becomes -56, so callers can be handed values below their range as well as above it.
int signed_number(fuzzing::Pieces& pieces) { return static_cast<std::int8_t>(pieces.byte()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Pieces pieces(data, size);
  Screen screen;
  while (!pieces.empty()) {
    // Each operation draws its arguments from the same input after its choosing byte; when the
    // input runs out midway, byte() gives 0 and piece() is empty, so the operation still runs.
    switch (pieces.byte() % 12) {
      case 0:
        screen.clear();
        break;
      case 1:
        set_color(screen, signed_number(pieces), signed_number(pieces));
        break;
      case 2:
        locate(screen, signed_number(pieces), signed_number(pieces));
        break;
      case 3:
        print(screen, pieces.piece(), 0);
        break;
      case 4:
        print(screen, pieces.piece(), 1);
        break;
      case 5:
        print(screen, pieces.piece(), 2);
        break;
      case 6:
        screen.write_character(pieces.byte());
        break;
      case 7:
        newline(screen);
        break;
      case 8:
        scroll(screen);
        break;
      case 9:
        // The remainders keep this call in range: byte 80 gives column 81, one past the last
        // column, which locate would refuse.
        screen.place_cursor(1 + pieces.byte() % 25, 1 + pieces.byte() % 81);
        break;
      case 10:
        screen.set_function_key_line(pieces.byte() & 1);
        break;
      case 11:
        if (pieces.byte() & 1) {
          screen.report_text(pieces.piece());
        } else {
          screen.report_newline();
        }
        break;
    }
    fuzzing::check_screen(screen);
    require(screen.take_bells() >= 0, "bells are counted up");
  }
  return 0;
}
