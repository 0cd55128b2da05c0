#include "model/charsets.h"

#include "model/utf8.h"

namespace console {

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    Utf8Step step = read_utf8(bytes, at);
    if (step.status != Utf8Step::Status::character) return std::nullopt;
    text.push_back(step.character);
    at += step.length;
  }
  return text;
}

bool is_utf8_name(std::string_view charset) {
  std::string name = ascii_lowercase(charset);
  return name == "utf-8" || name == "utf8";
}

bool is_ascii_name(std::string_view charset) {
  std::string name = ascii_lowercase(charset);
  return name == "us-ascii" || name == "ascii";
}

std::string encode_utf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t character : text) append_utf8(bytes, character);
  return bytes;
}

// By the ASCII range itself, not std::tolower, whose answer for the bytes
// above 127 would depend on the locale.
std::string ascii_lowercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace console
