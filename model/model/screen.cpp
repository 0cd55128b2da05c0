/*
 * Keeps a grid of character cells and moves a cursor over it as text arrives. Text goes through
 * write_character, which carries out control codes itself and hands other codes to put; put wraps
 * if needed, stores the cell in the current attribute and steps right. Rows 1-24 scroll through
 * newline, while the report functions bypass that path and treat all 25 rows as one area. Blanking
 * uses the attribute in effect, so a colour set before a clear or scroll shows in the rows it
 * empties.
 */
#include "model/screen.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace kinroll::model {
namespace {

constexpr int kTabWidth = 8;
constexpr int kFunctionKeys = 10;
constexpr int kFunctionKeySlot = 8;

}  // namespace

unsigned char make_attribute(int foreground, int background) {
  // Foreground 16-31 is 0-15 with the blink bit, and backgrounds 8-15 fold onto 0-7: 20 on 9 gives
  // 0x80 | 0x10 | 4 = 0x94.
  int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<unsigned char>(blink | (background % 8) << 4 | foreground % 16);
}

void Screen::clear() {
  for (int row = 1; row <= kRows; ++row) blank_row(row);
  row_ = 1;
  column_ = 1;
  if (function_key_line_) draw_function_key_line();
}

bool Screen::set_color(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) return false;
  foreground_ = foreground;
  background_ = background;
  attribute_ = make_attribute(foreground, background);
  return true;
}

bool Screen::locate(int row, int column) {
  int last_row = function_key_line_ ? kWindowBottom : kRows;
  if (row < 1 || row > last_row || column < 1 || column > kColumns) return false;
  row_ = row;
  column_ = column;
  return true;
}

void Screen::print_text(std::string_view text) {
  if (text.empty()) return;
  // At column 75 six cells are left, so seven characters start on a new row. At column 1 a new row
  // would gain nothing, so a longer text just wraps in put.
  auto space_left = static_cast<std::size_t>(kPendingWrap - column_);
  if (text.size() > space_left && column_ != 1) newline();
  write_characters(text);
}

void Screen::write_characters(std::string_view text) {
  for (char character : text) write_character(static_cast<unsigned char>(character));
}

void Screen::write_character(unsigned char code) {
  switch (code) {
    case 7:
      ++bells_;
      break;
    case 9:
      tab();
      break;
    case 10:
    case 13:
      newline();
      break;
    case 11:
      row_ = 1;
      column_ = 1;
      break;
    case 12:
      // Row 25 keeps its contents here, unlike in clear, so the key line needs no redraw.
      for (int row = 1; row <= kWindowBottom; ++row) blank_row(row);
      row_ = 1;
      column_ = 1;
      break;
    case 28:
      cursor_right();
      break;
    case 29:
      cursor_left();
      break;
    case 30:
      if (row_ != 1 && row_ != kRows) --row_;
      break;
    case 31:
      if (row_ < kWindowBottom) ++row_;
      break;
    default:
      put(code);
  }
}

void Screen::put_glyph(unsigned char code) { put(code); }

void Screen::newline() {
  column_ = 1;
  if (row_ == kRows) {
    row_ = kWindowBottom;
    scroll_window();
  } else if (row_ == kWindowBottom) {
    scroll_window();
  } else {
    ++row_;
  }
}

void Screen::scroll_window() {
  std::copy(cells_.begin() + 1, cells_.begin() + kWindowBottom, cells_.begin());
  blank_row(kWindowBottom);
  ++scroll_count_;
}

void Screen::place_cursor(int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kPendingWrap);
  row_ = row;
  column_ = column;
}

void Screen::report_text(std::string_view text) {
  for (char character : text) {
    // put may have left the cursor at column 81, which has no cell in the row.
    if (column_ > kColumns) report_newline();
    cells_[row_ - 1][column_ - 1] = Cell{static_cast<unsigned char>(character), attribute_};
    if (++column_ > kColumns) report_newline();
  }
}

void Screen::report_newline() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
  blank_row(kRows);
  ++scroll_count_;
}

void Screen::set_function_key_line(bool on) {
  function_key_line_ = on;
  if (on) {
    draw_function_key_line();
  } else {
    blank_row(kRows);
  }
}

int Screen::take_bells() { return std::exchange(bells_, 0); }

void Screen::put(unsigned char code) {
  // The wrap waits for the next character, so filling column 80 of row 24 does not scroll yet.
  if (column_ == kPendingWrap) newline();
  cells_[row_ - 1][column_ - 1] = Cell{code, attribute_};
  ++column_;
}

void Screen::blank_row(int row) { cells_[row - 1].fill(Cell{kBlank, attribute_}); }

void Screen::tab() {
  // At least one blank is written, so column 9 goes on to 17; from 78 it stops at 81 with the wrap
  // pending.
  do {
    put(kBlank);
  } while ((column_ - 1) % kTabWidth != 0);
}

// The pending-wrap column counts as column 80, where the cursor is drawn.
void Screen::cursor_right() {
  int column = std::min(column_, kColumns);
  if (column < kColumns) {
    column_ = column + 1;
  } else if (row_ < kWindowBottom) {
    ++row_;
    column_ = 1;
  } else {
    column_ = kColumns;
  }
}

void Screen::cursor_left() {
  int column = std::min(column_, kColumns);
  if (column > 1) {
    column_ = column - 1;
  } else if (row_ != 1 && row_ != kRows) {
    --row_;
    column_ = kColumns;
  }
}

void Screen::draw_function_key_line() {
  blank_row(kRows);
  for (int key = 1; key <= kFunctionKeys; ++key) {
    std::string number = std::to_string(key);
    // Key 10 starts at 1 + 9 * 8 = 73, and its digits take columns 73 and 74.
    int column = 1 + (key - 1) * kFunctionKeySlot;
    for (char digit : number) {
      cells_[kRows - 1][column++ - 1] = Cell{static_cast<unsigned char>(digit), attribute_};
    }
  }
}

}  // namespace kinroll::model
