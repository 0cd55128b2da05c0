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
  std::array<std::array<PictureCell, console::kColumns>, console::kRows> cells{};
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = false;
};

Picture picture_of(const console::Screen& screen);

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

}  // namespace testing_support
