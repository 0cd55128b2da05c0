#pragma once

#include <cstdint>

namespace kinroll::book {

// Where one field of the record table keeps its text: a run of the loaded
// file's bytes, or a text of its own once the field is set (a slot of the
// table's). Either way the text may lie with its line around it, so that a
// save writes it as it lies. Eight bytes: a table of 1111 records holds 5555.
class FieldText {
 public:
  // How the text lies among the bytes that hold it.
  enum class Lies {
    apart,           // not as its line in a record file
    as_its_line,     // followed by CR LF, its line as written
    as_quoted_line,  // between double quotes and then CR LF, its line as written
  };

  // An empty field.
  FieldText() = default;
  // The text at `offset` in the loaded bytes.
  static FieldText loaded(std::uint32_t offset, std::uint32_t size, Lies lies) {
    return FieldText(offset, size, lies, false);
  }
  // The text in the table's slot `slot`, which holds it and CR LF after it.
  static FieldText owned(std::uint32_t slot, std::uint32_t size, Lies lies) {
    return FieldText(slot, size, lies, true);
  }

  // The offset in the loaded bytes, or the slot of an owned text.
  std::uint32_t start() const { return start_; }
  std::uint32_t size() const { return size_and_kind_ & kSizeMask; }
  bool owned() const { return (size_and_kind_ & kOwned) != 0; }
  // Whether the text's line in a record file lies around it.
  bool written_as_is() const { return (size_and_kind_ & (kAsLine | kAsQuotedLine)) != 0; }
  bool quoted() const { return (size_and_kind_ & kAsQuotedLine) != 0; }

  // Longer than any field a file may hold (kFileLimit).
  static constexpr std::uint32_t kSizeMask = (1u << 28) - 1;

 private:
  static constexpr std::uint32_t kOwned = 1u << 28;
  static constexpr std::uint32_t kAsLine = 1u << 29;
  static constexpr std::uint32_t kAsQuotedLine = 1u << 30;

  FieldText(std::uint32_t start, std::uint32_t size, Lies lies, bool owned)
      : start_(start),
        size_and_kind_((size & kSizeMask) | (owned ? kOwned : 0) |
                       (lies == Lies::as_its_line ? kAsLine : 0) |
                       (lies == Lies::as_quoted_line ? kAsQuotedLine : 0)) {}

  std::uint32_t start_ = 0;
  std::uint32_t size_and_kind_ = 0;  // the length, then the kind in the top bits
};

}  // namespace kinroll::book
