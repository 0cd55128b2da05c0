/*
 * Gives a text field its ownership rules: it either points at bytes held elsewhere or owns a heap
 * array that it must delete. own() makes such an array, a copy duplicates it, and a move hands it
 * over and leaves an empty field behind.
 */
#include "common/field_text.h"

#include <cstring>
#include <utility>

#include "model/item_reader.h"

namespace console {

FieldText FieldText::own(std::string_view text) {
  // The two extra bytes hold CR LF, so that a text needing no quotes lies there as its whole line.
  char* bytes = new char[text.size() + 2];
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = '\r';
  bytes[text.size() + 1] = '\n';
  FieldText field(std::string_view(bytes, text.size()),
                  field_is_quoted(text) ? Lies::apart : Lies::as_its_line);
  field.owned_ = true;
  return field;
}

FieldText::FieldText(const FieldText& other)
    : data_(other.data_), size_(other.size_), as_is_(other.as_is_), quoted_(other.quoted_) {
  // The pointer copied above would be deleted twice if both fields owned it, so an owned text gets
  // an array of its own.
  if (other.owned_) *this = own(other.text());
}

FieldText& FieldText::operator=(const FieldText& other) {
  if (this != &other) *this = FieldText(other);
  return *this;
}

FieldText::FieldText(FieldText&& other) noexcept
    : data_(std::exchange(other.data_, "")),
      size_(std::exchange(other.size_, 0)),
      as_is_(std::exchange(other.as_is_, false)),
      quoted_(std::exchange(other.quoted_, false)),
      owned_(std::exchange(other.owned_, false)) {}

FieldText& FieldText::operator=(FieldText&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, "");
    size_ = std::exchange(other.size_, 0);
    as_is_ = std::exchange(other.as_is_, false);
    quoted_ = std::exchange(other.quoted_, false);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

void FieldText::release() noexcept {
  if (owned_) delete[] data_;
  data_ = "";
  size_ = 0;
  as_is_ = false;
  quoted_ = false;
  owned_ = false;
}

}  // namespace console
