#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace console {

// Bytes for the reading rule, up to the end of file: the physical end or the
// first Ctrl-Z (26), which is never consumed.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte without consuming it, or -1 at the end of file.
  virtual int peek() = 0;
  // Consumes the byte peek returned.
  virtual void advance() = 0;
  // Whether only padding is left up to the physical end, past any Ctrl-Z
  // too; consumes what it looks at.
  virtual bool only_padding_left() = 0;
};

// What an old editor may leave after the last line of a file: line ends,
// blanks, tabs, NULs and Ctrl-Z bytes.
inline bool is_padding(char byte) {
  return byte == '\r' || byte == '\n' || byte == ' ' || byte == '\t' || byte == '\0' || byte == 26;
}

// A source over bytes in memory (tests, fuzzing).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int peek() override;
  void advance() override { ++position_; }
  bool only_padding_left() override;

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// The reading rule of the data files: items separated by commas and CR LF,
// double quotes around a text item. nullopt means the end of file was met
// before the item began.
class ItemReader {
 public:
  explicit ItemReader(ByteSource& source) : source_(source) {}
  // A single item spanning more than kItemLimit bytes fails with "Out of string space";
  // a number beyond single precision fails with "Overflow".
  std::optional<std::string> text_item(
      std::source_location location = std::source_location::current());
  std::optional<double> number_item(
      std::source_location location = std::source_location::current());
  // The bytes a number item is made of, before their conversion.
  std::optional<std::string> number_text(
      std::source_location location = std::source_location::current());

  static constexpr std::size_t kItemLimit = 16 * 1024 * 1024;

 private:
  void skip_blanks();
  // Consumes a comma, or a CR together with an LF right after it.
  void end_field();
  std::string quoted_item(std::source_location location);
  std::string unquoted_item(std::source_location location);

  ByteSource& source_;
};

// The line a field is written as: the text itself, or the text between double
// quotes when the reading rule would not give it back as it is (a comma, CR or
// LF, a blank at either end, a leading tab).
std::string field_line(std::string_view text);

// The value of a number item's text, rounded to single precision; beyond it
// fails with "Overflow".
double number_value(std::string_view text, std::source_location location);

}  // namespace console
