#pragma once

#include <deque>
#include <source_location>
#include <string_view>

#include "model/keys.h"
#include "model/screen.h"
#include "system/terminal.h"

namespace kinroll::system {

// The console operations the programs are written in, over a screen model, a
// key queue and a terminal.
class Console {
 public:
  explicit Console(Terminal& terminal, const model::CodePage& page = model::code_page_437())
      : terminal_(terminal), decoder_(page), code_page_(page) {}

  void clear_screen();
  void set_up_screen();
  void set_color(int foreground, int background,
                 std::source_location location = std::source_location::current());
  void locate(int row, int column, std::source_location location = std::source_location::current());
  void print_inline(std::string_view text);
  void print_line(std::string_view text);
  // The next queued key, or an empty text at once when none is queued.
  model::Key read_key();
  // Waits until a key is queued and takes it; the programs mostly ignore which.
  model::Key wait_for_key();
  void beep();

  // Waits for the next key, showing the cursor in the given shape meanwhile;
  // a typed glyph comes as such (the line editor tells it from a Ctrl key).
  // Throws EndOfInput when the input has ended and no key is left.
  model::Key next_key(model::CursorShape cursor);
  // Whether a key is queued now (takes in what the terminal has already sent).
  bool key_queued();
  // The key next_key would return next, left in the queue; null when none is queued.
  const model::Key* peek_key();
  void discard_keys();
  // Shows the screen as it is now.
  void present(model::CursorShape cursor = model::CursorShape::hidden);
  // The screen as the program ends, just before the terminal is given back.
  void present_last() { terminal_.present_last(screen_, cursor_); }

  model::Screen& screen() { return screen_; }
  const model::Screen& screen() const { return screen_; }
  Terminal& terminal() { return terminal_; }
  // The code page of the screen, the keyboard and the files.
  const model::CodePage& code_page() const { return code_page_; }

 private:
  // Takes in terminal input, waiting up to timeout_ms; true when something came.
  bool take_input(int timeout_ms);
  void queue_events(const std::vector<model::KeyEvent>& events);
  void ring(int bells);

  Terminal& terminal_;
  model::Screen screen_;
  model::KeyDecoder decoder_;
  const model::CodePage& code_page_;
  std::deque<model::Key> queue_;
  model::CursorShape cursor_ = model::CursorShape::hidden;  // as last shown
  bool input_closed_ = false;                               // the terminal has said its input ended
  bool screen_hidden_ = false;  // the last bytes came while the screen was hidden: refused
};

}  // namespace kinroll::system
