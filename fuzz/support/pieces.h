#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/screen.h"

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

// Aborts when the screen breaks an invariant of its own.
void check_screen(const kinroll::model::Screen& screen);

}  // namespace fuzzing
