#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// One field of the record table: a run of the loaded file's bytes, which the
// table keeps, or a text of its own once the field is set. Either way the
// text may be followed by its line end, so that a save writes it as it lies.
class FieldText {
 public:
  FieldText() = default;
  // How a text that lies in bytes held elsewhere stands there.
  enum class Lies {
    apart,           // not as its line in a record file
    as_its_line,     // followed by CR LF, its line as written
    as_quoted_line,  // between double quotes and then CR LF, its line as written
  };
  // A text that lies in bytes held elsewhere, for as long as they are.
  FieldText(std::string_view text, Lies lies)
      : data_(text.data()),
        size_(static_cast<std::uint32_t>(text.size())),
        as_is_(lies != Lies::apart),
        quoted_(lies == Lies::as_quoted_line) {}
  // A copy of the text, kept with its line end.
  static FieldText own(std::string_view text);

  FieldText(const FieldText& other);
  FieldText& operator=(const FieldText& other);
  FieldText(FieldText&& other) noexcept;
  FieldText& operator=(FieldText&& other) noexcept;
  ~FieldText() { release(); }

  std::string_view text() const { return {data_, size_}; }
  // Whether the text's line in a record file lies around it here.
  bool written_as_is() const { return as_is_; }
  // That line, with its quotes and its CR LF; only when written_as_is().
  std::string_view line() const {
    return quoted_ ? std::string_view(data_ - 1, size_ + 4u) : std::string_view(data_, size_ + 2u);
  }
  bool owned() const { return owned_; }
  // The same text in bytes that moved by `offset`; for a text that is not owned.
  void shift(std::ptrdiff_t offset) { data_ += offset; }

 private:
  void release() noexcept;

  const char* data_ = "";
  std::uint32_t size_ = 0;
  bool as_is_ = false;
  bool quoted_ = false;
  bool owned_ = false;  // data_ is this field's own allocation, with CR LF after the text
};

}  // namespace console
