#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kinroll::model {

// Appends the UTF-8 form of a Unicode character; a surrogate or a value beyond
// Unicode becomes the replacement character.
void append_utf8(std::string& out, char32_t character);

// One character read from UTF-8 bytes.
struct Utf8Step {
  enum class Status {
    character,   // `character` is the next character, `length` bytes long
    incomplete,  // the bytes end inside a character that may still be completed
    invalid,     // `length` bytes are not UTF-8 (a stray byte, an overlong form, a surrogate)
  };
  Status status = Status::invalid;
  std::size_t length = 1;
  char32_t character = 0;
};

// Reads the character that starts at bytes[at], which must exist.
Utf8Step read_utf8(std::string_view bytes, std::size_t at);

// A C0 or C1 control character, or DEL: one that steers a terminal instead of
// showing.
inline bool is_control_character(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

}  // namespace kinroll::model
