/*
 * Plays pieces of fuzz input as key reads and checks each screen presented to it.
 */
#include "fuzz/support/fuzz_terminal.h"

#include <cstdlib>

namespace fuzzing {

void FuzzTerminal::present(const console::Screen& screen, console::CursorShape, int bells) {
  if (bells < 0) std::abort();
  check_screen(screen);
}

console::Input FuzzTerminal::read_input(int timeout_ms) {
  // The choosing byte is read once per piece and kept, so a slow piece survives bounded waits and
  // arrives at the first unbounded one.
  if (!next_read_ && !pieces_.empty()) {
    next_is_quick_ = pieces_.byte() & 1;
    next_read_ = true;
  }
  if (!next_read_) {
    return {
        timeout_ms < 0 ? console::Input::Status::closed : console::Input::Status::timeout, {}, 0};
  }
  if (timeout_ms >= 0 && !next_is_quick_) return {console::Input::Status::timeout, {}, 0};
  next_read_ = false;
  std::string_view bytes = pieces_.piece(64);
  if (bytes.empty()) return {console::Input::Status::timeout, {}, 0};
  return {console::Input::Status::bytes, std::string(bytes), 0};
}

}  // namespace fuzzing
