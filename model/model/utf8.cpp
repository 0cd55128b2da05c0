/*
 * Converts single characters to UTF-8 and back, without any state of its own. The writer appends
 * to the caller's string; the reader reports a status and a byte count, and the caller moves on by
 * that count.
 */
#include "model/utf8.h"

namespace kinroll::model {

void append_utf8(std::string& out, char32_t character) {
  bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  if (surrogate || character > 0x10FFFF) character = 0xFFFD;
  auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (character < 0x80) {
    byte(character);
  } else if (character < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    byte(0xC0 | (character >> 6));
    byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    byte(0xE0 | (character >> 12));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  } else {
    byte(0xF0 | (character >> 18));
    byte(0x80 | ((character >> 12) & 0x3F));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  }
}

Utf8Step read_utf8(std::string_view bytes, std::size_t at) {
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {Utf8Step::Status::character, 1, lead};
  std::size_t length;
  char32_t character;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2 and the overlong test
  // below needs no case for length 2.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, character = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, character = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, character = lead & 0x07;
  } else {
    return {Utf8Step::Status::invalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i == bytes.size()) return {Utf8Step::Status::incomplete, i, 0};
    unsigned char next = byte(at + i);
    // The count stops before the offending byte, which may itself begin the next character.
    if ((next & 0xc0) != 0x80) return {Utf8Step::Status::invalid, i, 0};
    character = (character << 6) | (next & 0x3f);
  }
  bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
  bool surrogate = character >= 0xd800 && character <= 0xdfff;
  if (overlong || surrogate || character > 0x10ffff) return {Utf8Step::Status::invalid, length, 0};
  return {Utf8Step::Status::character, length, character};
}

}  // namespace kinroll::model
