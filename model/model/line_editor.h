#pragma once

// The line editor's rules: one line being edited in the echo area of a
// screen model, key by key. Reading the keys, beeping and ending the program
// are the console's part.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/cursor_shape.h"
#include "model/keys.h"
#include "model/screen.h"

namespace kinroll::model {

inline constexpr std::size_t kLineLimit = 255;

// Whether a key goes into the line as a character (rather than editing it):
// a character key, a Ctrl key that types its code, or a typed glyph.
bool is_line_character(const Key& key);

// The code a line character puts into the line.
inline char line_character(const Key& key) { return key[0]; }

// What editing does with a key.
enum class EditAction {
  characters,  // put into the line
  finish,      // Enter
  rub_out,     // Backspace
  delete_character,
  left,
  right,  // at the end of the line a blank, as if typed
  home,
  end,
  word_left,
  word_right,
  erase_to_end,
  erase_line,
  toggle_insert,
  tab,  // blanks up to the next edit position that is a multiple of 8
  toggle_function_key_line,
  interrupt,
  nothing,  // Ctrl-J, and control codes with no other use: insert mode off
  ignore,   // the function keys: nothing at all
  refuse,   // every other key: a beep
};

// The action the editor's key table gives a key.
EditAction edit_action(const Key& key);

// What a key did beyond the line and the screen.
enum class EditEffect {
  none,
  beep,         // refused: the console beeps once
  done,         // Enter: the line is complete
  interrupted,  // Ctrl-C: "*Break*" is written behind the line, and the program ends
};

// One line being edited in the echo area that starts where the screen's
// cursor stands now. Every change is written to the screen at once.
class LineEditor {
 public:
  explicit LineEditor(Screen& screen)
      : screen_(screen),
        start_row_(screen.row()),
        start_column_(screen.column()),
        start_scrolls_(screen.scroll_count()) {}

  // Handles one key; a line character goes in as a group of one.
  EditEffect press(const Key& key);
  // Puts characters typed ahead into the line as one insertion; refused
  // whole (a beep) when the line would grow past the limit.
  EditEffect type(std::string_view characters);

  // The screen cursor at the edit position, as it is shown while a key is
  // awaited; its shape tells the mode.
  void show_cursor();
  CursorShape cursor_shape() const { return insert_ ? CursorShape::block : CursorShape::underline; }

  const std::string& line() const { return line_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_; }

 private:
  EditEffect perform(EditAction action);
  EditEffect compose(const Key& key);
  bool put(std::string_view characters);
  void erase(std::size_t from, std::size_t count);
  void move_to(std::size_t position) { position_ = std::min(position, line_.size()); }
  void word_left();
  void word_right();

  // Writes the line again from a position and blanks over what it has lost.
  void redraw(std::size_t from, std::size_t old_size);
  void place_before(std::size_t index);
  int row_of(std::size_t index) const;
  int column_of(std::size_t index) const;

  Screen& screen_;
  std::string line_;
  std::size_t position_ = 0;  // edit position, 0 to line_.size()
  bool insert_ = false;
  int start_row_;  // where the echo area began, before any scrolling since
  int start_column_;
  std::uint64_t start_scrolls_;
};

}  // namespace kinroll::model
