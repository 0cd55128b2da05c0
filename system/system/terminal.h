#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/cursor_shape.h"

namespace kinroll::model {
class Screen;
}  // namespace kinroll::model

namespace kinroll::system {

struct Input {
  enum class Status {
    bytes,       // bytes holds what arrived
    timeout,     // nothing arrived in time
    closed,      // the input has ended for good
    terminated,  // SIGTERM or SIGHUP: signal_number tells which
  };
  Status status = Status::timeout;
  std::string bytes;
  int signal_number = 0;
  // The screen was hidden (the size notice showed) when the bytes came: their
  // keys are refused, since nobody could see what they would act on.
  bool screen_hidden = false;
};

// Where the screen is shown and keys come from. The real one is the tty; the
// tests' one is a script.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the display up to date with the screen and rings the bell the given
  // number of times, in one write.
  virtual void present(const model::Screen& screen, model::CursorShape cursor, int bells) = 0;

  // The program's last screen, just before finish. A terminal that leaves its
  // alternate screen at finish shows it to no one and sends nothing; by
  // default it is presented like any other.
  virtual void present_last(const model::Screen& screen, model::CursorShape cursor) {
    present(screen, cursor, 0);
  }

  // Waits up to timeout_ms (negative: without limit) for input.
  virtual Input read_input(int timeout_ms) = 0;

  // True when a person at a terminal types the keys (the endings wait for a key only then).
  virtual bool interactive() const = 0;

  // Gives the terminal back as it was found. A non-empty farewell (the failure
  // report, "*Break*") is repeated where it stays visible afterwards.
  virtual void finish(std::string_view farewell) = 0;
};

// Whether a terminal of this type (TERM) keeps the program's last screen in
// view after it ends: one without an alternate screen to leave.
bool keeps_last_screen(std::string_view type);

// Whether stdin and stdout are a terminal, which the program then draws on.
bool process_has_terminal();

// The process's terminal: the tty in raw mode on the alternate screen, showing
// the glyphs of the code page, or, when stdin/stdout is not a terminal, keys
// read from stdin and nothing drawn.
std::unique_ptr<Terminal> open_process_terminal(
    const model::CodePage& page = model::code_page_437());

}  // namespace kinroll::system
