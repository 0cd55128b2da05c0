#pragma once

#include <vterm.h>

#include <string_view>

#include "tests/support/picture.h"

namespace testing_support {

// A terminal emulator (libvterm, UTF-8) fed the bytes meant for a real
// terminal and read back as a Picture.
class VirtualTerminal {
 public:
  explicit VirtualTerminal(int rows = kinroll::model::kRows,
                           int columns = kinroll::model::kColumns);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes);

  // The 80x25 cells whose top left corner is at (first_row, first_column);
  // the cursor relative to that corner.
  Picture picture(int first_row = 1, int first_column = 1) const;

  // One cell anywhere on the terminal, rows and columns from 1. Colours the
  // bytes never set (the terminal's defaults) read as -1.
  PictureCell cell(int row, int column) const;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  // VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar.
  int cursor_shape() const { return cursor_shape_; }
  bool alternate_screen() const { return alternate_screen_; }
  int bells() const { return bells_; }

 private:
  static int set_property(VTermProp property, VTermValue* value, void* self);
  static int ring(void* self);

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternate_screen_ = false;
  int bells_ = 0;
};

}  // namespace testing_support
