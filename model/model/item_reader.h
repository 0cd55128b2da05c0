#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace kinroll::model {

// What an old editor may leave after the last line of a file: line ends,
// blanks, tabs, NULs and Ctrl-Z bytes.
inline bool is_padding(char byte) {
  return byte == '\r' || byte == '\n' || byte == ' ' || byte == '\t' || byte == '\0' || byte == 26;
}

// The reading rule of the data files over a whole file held in memory: items
// separated by commas and CR LF, double quotes around a text item. The end of
// file is the end of the bytes or the first Ctrl-Z (26), which is never
// consumed. nullopt means the end of file was met before the item began.
class ItemReader {
 public:
  // The bytes must outlive the reader.
  explicit ItemReader(std::string_view bytes);

  // A single item spanning more than kItemLimit bytes fails with "Out of string space";
  // a number beyond single precision fails with "Overflow".
  std::optional<std::string> text_item(
      std::source_location location = std::source_location::current());
  // The same item put into `item`, reusing its storage; false at the end of file.
  bool text_item(std::string& item,
                 std::source_location location = std::source_location::current());
  // The same item where its bytes lie in the file when they are one run
  // there, or else assembled in `scratch`; valid until the next read.
  std::optional<std::string_view> text_item_view(
      std::string& scratch, std::source_location location = std::source_location::current());
  std::optional<double> number_item(
      std::source_location location = std::source_location::current());
  // The bytes a number item is made of, before their conversion.
  std::optional<std::string> number_text(
      std::source_location location = std::source_location::current());
  // Whether only padding is left up to the physical end, past any Ctrl-Z
  // too; consumes what it looks at.
  bool only_padding_left();
  // After only_padding_left has found more: whether that lies past the
  // Ctrl-Z that ends the file, hidden from every read.
  bool more_after_end_mark() const { return position_ > end_; }
  // The line, counted from 1, of the Ctrl-Z that ends the file when more than
  // padding follows it, hidden from every read; 0 when none does.
  std::size_t hiding_end_mark_line() const;

  static constexpr std::size_t kItemLimit = 16 * 1024 * 1024;

 private:
  // Where the next `byte` lies at or after `from` (the end of file when there
  // is none). Each remembers its last answer, so that a byte absent from a
  // long stretch of the file is searched for once, not once per item.
  class NextByte {
   public:
    explicit NextByte(char byte) : byte_(byte) {}
    const char* at_or_after(const char* from, const char* end);

   private:
    char byte_;
    const char* found_ = nullptr;
  };

  void skip_blanks();
  // Consumes a comma, or a CR together with an LF right after it.
  void end_field();
  // [from, to) with the NUL bytes dropped, appended to the item.
  void append_without_nuls(std::string& item, const char* from, const char* to);
  std::string_view quoted_item(std::string& scratch, std::source_location location);
  std::string_view unquoted_item(std::string& scratch, std::source_location location);

  const char* begin_;
  const char* position_;
  const char* end_;  // the end of file: the first Ctrl-Z, or the physical end
  const char* physical_end_;
  NextByte next_comma_{','};
  NextByte next_cr_{'\r'};
  NextByte next_lf_{'\n'};
  NextByte next_nul_{'\0'};
};

// The line a field is written as: the text itself, or the text between double
// quotes when the reading rule would not give it back as it is (a comma, CR or
// LF, a blank at either end, a leading tab).
std::string field_line(std::string_view text);
// Whether field_line puts the text between double quotes.
bool field_is_quoted(std::string_view text);

// The value of a number item's text, rounded to single precision; beyond it
// fails with "Overflow".
double number_value(std::string_view text, std::source_location location);

}  // namespace kinroll::model
