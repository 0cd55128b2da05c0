#pragma once

#include <string>
#include <string_view>

#include "fuzz/support/pieces.h"
#include "system/terminal.h"

namespace fuzzing {

// Keys from fuzz input: every read takes the next piece. The piece's first
// byte tells whether it comes within a bounded wait (the rest of an escape
// sequence) or only after one has timed out; the input ends with the pieces.
class FuzzTerminal final : public console::Terminal {
 public:
  explicit FuzzTerminal(Pieces& pieces) : pieces_(pieces) {}

  void present(const console::Screen& screen, console::CursorShape cursor, int bells) override;
  console::Input read_input(int timeout_ms) override;
  bool interactive() const override { return true; }
  void finish(std::string_view) override {}

 private:
  Pieces& pieces_;
  bool next_is_quick_ = false;
  bool next_read_ = false;
};

}  // namespace fuzzing
