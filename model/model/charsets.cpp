#include "model/charsets.h"

#include <array>

#include "model/ascii.h"
#include "model/utf8.h"

namespace console {
namespace {

// Codes 128-159 of Windows-1252; 0 marks the five it leaves unassigned.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ISO-8859-15 differs from ISO-8859-1 in eight codes.
char32_t latin9(unsigned char code) {
  switch (code) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return code;
  }
}

}  // namespace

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

std::u32string decode_windows_1252(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    char32_t character = code;
    if (code >= 0x80 && code < 0xA0 && kWindows1252High[code - 0x80] != 0) {
      character = kWindows1252High[code - 0x80];
    }
    text.push_back(character);
  }
  return text;
}

std::optional<std::u32string> decode_charset(std::string_view bytes, std::string_view charset) {
  if (same_ignoring_case(charset, "UTF-8") || same_ignoring_case(charset, "UTF8"))
    return decode_utf8(bytes);
  if (same_ignoring_case(charset, "WINDOWS-1252") || same_ignoring_case(charset, "CP1252")) {
    return decode_windows_1252(bytes);
  }
  bool ascii = same_ignoring_case(charset, "US-ASCII") || same_ignoring_case(charset, "ASCII");
  bool latin1 = same_ignoring_case(charset, "ISO-8859-1") || same_ignoring_case(charset, "LATIN1");
  bool latin9_set = same_ignoring_case(charset, "ISO-8859-15");
  if (!ascii && !latin1 && !latin9_set) return std::nullopt;
  std::u32string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    if (ascii && code >= 0x80) return std::nullopt;
    text.push_back(latin9_set ? latin9(code) : code);
  }
  return text;
}

std::string encode_utf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t character : text) append_utf8(bytes, character);
  return bytes;
}

}  // namespace console
