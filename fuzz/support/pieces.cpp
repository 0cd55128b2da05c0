/*
 * Cuts fuzz input into bounded views and aborts when a screen's cursor or colours leave their
 * range.
 */
#include "fuzz/support/pieces.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

std::string_view Pieces::piece(std::size_t most) {
  // byte() moves at_ past the length byte, so it has to run before rest() is taken. A length of
  // 200 with most at 64 gives at most 64 bytes; what follows is left for later calls.
  std::size_t length = std::min<std::size_t>(byte(), most);
  std::string_view rest = this->rest();
  length = std::min(length, rest.size());
  at_ += length;
  return rest.substr(0, length);
}

void check_screen(const kinroll::model::Screen& screen) {
  bool fine = screen.row() >= 1 && screen.row() <= kinroll::model::kRows && screen.column() >= 1 &&
              screen.column() <= kinroll::model::kPendingWrap && screen.foreground() >= 0 &&
              screen.foreground() <= 31 && screen.background() >= 0 && screen.background() <= 15 &&
              screen.attribute() ==
                  kinroll::model::make_attribute(screen.foreground(), screen.background());
  if (!fine) {
    std::fprintf(stderr, "screen out of range: row %d column %d colours %d/%d attribute %d\n",
                 screen.row(), screen.column(), screen.foreground(), screen.background(),
                 screen.attribute());
    std::abort();
  }
}

}  // namespace fuzzing
