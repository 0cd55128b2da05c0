#pragma once

#include <array>
#include <string>

#include "model/screen.h"

namespace testing_support {

// What a screen shows, cell by cell, whichever side produced it: the screen
// model itself, or a terminal emulator fed the renderer's bytes.
struct PictureCell {
  char32_t glyph = U' ';
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

struct Picture {
  std::array<std::array<PictureCell, kinroll::model::kColumns>, kinroll::model::kRows> cells{};
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = false;
};

Picture picture_of(const kinroll::model::Screen& screen);

// The 25 rows as "NN|text", trailing blanks dropped, one row a line.
std::string text_rows(const Picture& picture);
std::string text_rows(const Picture& picture, int first_row, int last_row);

// The colours of the non-blank cells as one character each: the foreground as
// a hex digit 0-f, or g-v for the same colours blinking; blank cells as a
// blank. Same row layout as text_rows.
std::string color_rows(const Picture& picture);
std::string color_rows(const Picture& picture, int first_row, int last_row);

// A ready-to-paste expectation of the whole picture, cursor included.
std::string snapshot(const Picture& picture);

// The attribute byte of every cell, blanks included, one character each from
// a legend: '.' is the start attribute 07, then 'a', 'b', ... in the order the
// attributes first appear; trailing '.' are dropped. Starts with the legend
// line ("attributes: .=07 a=1E"), or is "attributes: all 07" alone. Colours
// an emulator left at its defaults show as "default".
std::string attribute_rows(const Picture& picture, int first_row, int last_row);

// Rows of the screen model as a test writes what it expects of them: the text
// rows, the attribute rows and the cursor, where column 81 is the pending wrap:
//   text:
//   05|abc
//   attributes: .=07 a=1E
//   05|...aaaaa
//   cursor 5,9
std::string screen_picture(const kinroll::model::Screen& screen, int first_row = 1,
                           int last_row = kinroll::model::kRows);

}  // namespace testing_support
