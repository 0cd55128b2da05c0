/*
 * Runs terminal output through libvterm and reads the resulting screen back cell by cell. feed
 * changes the emulator's state, and while it runs libvterm calls set_property and ring, which keep
 * the cursor, alternate screen and bell values in the object. Positions count from 1 outside and
 * from 0 inside libvterm; cell, cursor_row and cursor_column convert them.
 */
#include "tests/support/vterm_picture.h"

namespace testing_support {
namespace {

// An ANSI colour number back to the PC palette: the mapping is its own inverse.
int pc_color(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&color)) return -1;
  int ansi = color.indexed.idx;
  // Bits 0 and 2 trade places while bits 1 and 3 stay: ANSI 1 (red) becomes 4, and ANSI 9 becomes
  // 12.
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

}  // namespace

VirtualTerminal::VirtualTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &VirtualTerminal::set_property;
  callbacks_.bell = &VirtualTerminal::ring;
  // libvterm keeps the pointers to callbacks_ and this, so the object must stay at one address;
  // copying is deleted.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Comes after the callbacks are set, so the properties the reset announces reach set_property.
  vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vterm_); }

void VirtualTerminal::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

PictureCell VirtualTerminal::cell(int row, int column) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  PictureCell out;
  // An empty cell holds 0 as its first character and reads as a space.
  out.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.foreground = pc_color(cell.fg);
  out.background = pc_color(cell.bg);
  out.blink = cell.attrs.blink != 0;
  return out;
}

Picture VirtualTerminal::picture(int first_row, int first_column) const {
  Picture picture;
  for (int row = 0; row < kinroll::model::kRows; ++row) {
    for (int column = 0; column < kinroll::model::kColumns; ++column) {
      picture.cells[row][column] = cell(first_row + row, first_column + column);
    }
  }
  // With first_row 3, a cursor on terminal row 5 gives 5 - 3 + 1 = 3.
  picture.cursor_row = cursor_row() - first_row + 1;
  picture.cursor_column = cursor_column() - first_column + 1;
  picture.cursor_visible = cursor_visible_;
  return picture;
}

int VirtualTerminal::cursor_row() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int VirtualTerminal::cursor_column() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

int VirtualTerminal::set_property(VTermProp property, VTermValue* value, void* self) {
  auto* terminal = static_cast<VirtualTerminal*>(self);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      terminal->cursor_visible_ = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      terminal->cursor_shape_ = value->number;
      break;
    case VTERM_PROP_ALTSCREEN:
      terminal->alternate_screen_ = value->boolean != 0;
      break;
    default:
      break;
  }
  return 1;
}

int VirtualTerminal::ring(void* self) {
  ++static_cast<VirtualTerminal*>(self)->bells_;
  return 1;
}

}  // namespace testing_support
