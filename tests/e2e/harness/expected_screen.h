#pragma once

#include <string>
#include <string_view>

#include "tests/support/picture.h"

namespace e2e {

// text_rows, color_rows and the cursor of a picture; the position of a hidden
// cursor means nothing and is left out.
std::string screen_text(const testing_support::Picture& picture);

// The characters of one row from first_column to last_column, trailing blanks dropped.
std::string cells_text(const testing_support::Picture& picture, int row, int first_column,
                       int last_column);

// A screen described by what stands where, in which colour.
class ExpectedScreen {
 public:
  // UTF-8 text from (row, column) on, every character in one foreground colour.
  // color 16-31 is the same colour blinking, as set_color takes it.
  ExpectedScreen& put(int row, int column, std::string_view text, int color);
  ExpectedScreen& blank(int row, int first_column, int last_column);
  ExpectedScreen& cursor_at(int row, int column);
  ExpectedScreen& cursor_hidden();

  std::string text() const { return screen_text(picture_); }
  const testing_support::Picture& picture() const { return picture_; }

 private:
  testing_support::Picture picture_;
};

}  // namespace e2e
