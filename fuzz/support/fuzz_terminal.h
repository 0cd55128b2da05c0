#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace fuzzing {

// Splits fuzz input into pieces: each piece is a length byte and that many
// bytes (fewer at the end of the input).
class Pieces {
 public:
  Pieces(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t byte() { return empty() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  std::string_view piece(std::size_t most = 255);
  std::string_view rest() { return bytes_.substr(std::min(at_, bytes_.size())); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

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

// Aborts when the screen breaks an invariant of its own.
void check_screen(const console::Screen& screen);

}  // namespace fuzzing
