/*
 * Converts between UTF-8 bytes and Unicode characters, handling ASCII in place and leaving longer
 * sequences to the UTF-8 helpers, and matches the names of the two sets that need no converter.
 */
#include "model/charsets.h"

#include "model/ascii.h"
#include "model/utf8.h"

namespace kinroll::model {

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string text;
  // A character takes at least one byte, so the text never outgrows this.
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      text.push_back(byte);
      ++at;
      continue;
    }
    Utf8Step step = read_utf8(bytes, at);
    // One bad sequence discards all that was decoded before it; empty input gives an empty text,
    // not nullopt.
    if (step.status != Utf8Step::Status::character) return std::nullopt;
    text.push_back(step.character);
    at += step.length;
  }
  return text;
}

bool is_utf8_name(std::string_view charset) {
  return same_ignoring_case(charset, "UTF-8") || same_ignoring_case(charset, "UTF8");
}

bool is_ascii_name(std::string_view charset) {
  return same_ignoring_case(charset, "US-ASCII") || same_ignoring_case(charset, "ASCII");
}

std::string encode_utf8(std::u32string_view text) {
  std::string bytes;
  // Only a lower bound: é is one character but two bytes, so the string may still grow.
  bytes.reserve(text.size());
  for (char32_t character : text) {
    if (character < 0x80) {
      bytes.push_back(static_cast<char>(character));
    } else {
      append_utf8(bytes, character);
    }
  }
  return bytes;
}

}  // namespace kinroll::model
