#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace testing_support {

// The reading rule as its steps are written, one byte at a time: the
// reference that the scanner of the data files is held against.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::string> text_item(
      std::source_location location = std::source_location::current());
  std::optional<double> number_item(
      std::source_location location = std::source_location::current());
  // Whether every byte left, past a Ctrl-Z too, is a line end, blank, tab, NUL or Ctrl-Z.
  bool only_padding_left() const;

 private:
  // The next byte, or -1 at the end of the bytes or at a Ctrl-Z.
  int peek() const;
  void advance() { ++position_; }
  void skip_blanks();
  void end_field();
  std::string quoted_item(std::source_location location);
  std::string unquoted_item(std::source_location location);

  std::string_view bytes_;
  std::size_t position_ = 0;
};

// Reads the bytes with both readers, the way the programs do (a number, then
// text items) or text items alone, and describes the first difference in
// items, failures or whether only padding is left; empty when they agree
// throughout.
std::string compare_readers(std::string_view bytes, bool number_first);

}  // namespace testing_support
