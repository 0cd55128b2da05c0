/*
 * Turns terminal pictures into text and builds the expected pictures they are compared with. A
 * test chains put, blank and cursor calls on an ExpectedScreen; its text() goes through the same
 * screen_text as a picture of the real terminal, so the two can be compared as strings. Rows and
 * columns count from 1 here and from 0 in the cell array, and callers must stay inside the
 * picture.
 */
#include "tests/e2e/harness/expected_screen.h"

#include "model/utf8.h"
#include "tests/e2e/harness/utf8.h"

namespace e2e {

std::string screen_text(const testing_support::Picture& picture) {
  std::string cursor = picture.cursor_visible
                           ? std::to_string(picture.cursor_row) + "," +
                                 std::to_string(picture.cursor_column) + " visible"
                           : "hidden";
  return "text:\n" + testing_support::text_rows(picture) + "colors:\n" +
         testing_support::color_rows(picture) + "cursor " + cursor + "\n";
}

std::string cells_text(const testing_support::Picture& picture, int row, int first_column,
                       int last_column) {
  std::string out;
  std::size_t kept = 0;
  for (int column = first_column; column <= last_column; ++column) {
    char32_t glyph = picture.cells[row - 1][column - 1].glyph;
    kinroll::model::append_utf8(out, glyph);
    // Remembers the byte length up to the last character that is not a blank, so the cut below
    // never splits a multi-byte character.
    if (glyph != U' ') kept = out.size();
  }
  out.resize(kept);
  return out;
}

ExpectedScreen& ExpectedScreen::put(int row, int column, std::string_view text, int color) {
  for (char32_t glyph : decode_utf8(text)) {
    testing_support::PictureCell& cell = picture_.cells[row - 1][column - 1];
    cell.glyph = glyph;
    // Color 31 is stored as 31 & 15 = 15 with blink set; color 15 gives the same foreground
    // without blink.
    cell.foreground = color & 15;
    cell.blink = color >= 16;
    ++column;
  }
  return *this;
}

ExpectedScreen& ExpectedScreen::blank(int row, int first_column, int last_column) {
  return put(row, first_column, std::string(last_column - first_column + 1, ' '), 7);
}

ExpectedScreen& ExpectedScreen::cursor_at(int row, int column) {
  picture_.cursor_row = row;
  picture_.cursor_column = column;
  picture_.cursor_visible = true;
  return *this;
}

ExpectedScreen& ExpectedScreen::cursor_hidden() {
  picture_.cursor_visible = false;
  return *this;
}

}  // namespace e2e
