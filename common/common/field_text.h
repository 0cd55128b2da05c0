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
  // A text that lies in bytes held elsewhere, for as long as they are.
  // `written_as_is`: CR LF follows it there, and it is its own line in a record file.
  FieldText(std::string_view text, bool written_as_is)
      : data_(text.data()), size_(static_cast<std::uint32_t>(text.size())), as_is_(written_as_is) {}
  // A copy of the text, kept with its line end.
  static FieldText own(std::string_view text);

  FieldText(const FieldText& other);
  FieldText& operator=(const FieldText& other);
  FieldText(FieldText&& other) noexcept;
  FieldText& operator=(FieldText&& other) noexcept;
  ~FieldText() { release(); }

  std::string_view text() const { return {data_, size_}; }
  // Whether the text followed by CR LF is its line in a record file, and lies so here.
  bool written_as_is() const { return as_is_; }
  // The text and the CR LF after it; only when written_as_is().
  std::string_view line() const { return {data_, size_ + 2u}; }
  bool owned() const { return owned_; }
  // The same text in bytes that moved by `offset`; for a text that is not owned.
  void shift(std::ptrdiff_t offset) { data_ += offset; }

 private:
  void release() noexcept;

  const char* data_ = "";
  std::uint32_t size_ = 0;
  bool as_is_ = false;
  bool owned_ = false;  // data_ is this field's own allocation, with CR LF after the text
};

}  // namespace console
