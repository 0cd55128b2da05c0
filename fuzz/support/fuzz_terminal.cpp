#include "fuzz/support/fuzz_terminal.h"

#include <cstdio>
#include <cstdlib>

#include "console/screen.h"

namespace fuzzing {

std::string_view Pieces::piece(std::size_t most) {
  std::size_t length = std::min<std::size_t>(byte(), most);
  std::string_view rest = this->rest();
  length = std::min(length, rest.size());
  at_ += length;
  return rest.substr(0, length);
}

void FuzzTerminal::present(const console::Screen& screen, console::CursorShape, int bells) {
  if (bells < 0) std::abort();
  check_screen(screen);
}

console::Input FuzzTerminal::read_input(int timeout_ms) {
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

void check_screen(const console::Screen& screen) {
  bool fine =
      screen.row() >= 1 && screen.row() <= console::kRows && screen.column() >= 1 &&
      screen.column() <= console::kPendingWrap && screen.foreground() >= 0 &&
      screen.foreground() <= 31 && screen.background() >= 0 && screen.background() <= 15 &&
      screen.attribute() == console::make_attribute(screen.foreground(), screen.background());
  if (!fine) {
    std::fprintf(stderr, "screen out of range: row %d column %d colours %d/%d attribute %d\n",
                 screen.row(), screen.column(), screen.foreground(), screen.background(),
                 screen.attribute());
    std::abort();
  }
}

}  // namespace fuzzing
