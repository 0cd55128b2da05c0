#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in the character sets that contact files arrive in, as Unicode.
namespace kinroll::model {

// Bytes in a character set named as MIME names it (WINDOWS-1251, KOI8-R,
// Shift_JIS, ...) as Unicode: the system's converter in the programs, a fake
// in the tests.
class CharsetDecoder {
 public:
  virtual ~CharsetDecoder() = default;
  // The characters, each byte that is not of the set as U+FFFD; nullopt
  // when the set is not known.
  virtual std::optional<std::u32string> decode(std::string_view bytes,
                                               std::string_view charset) const = 0;
};

// Stands for a byte that no character set could read.
inline constexpr char32_t kUnreadable = U'\uFFFD';

// The characters of UTF-8 text; nullopt when the bytes are not UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

// UTF-8 and US-ASCII, which need no converter: their names as MIME gives
// them, in any case.
bool is_utf8_name(std::string_view charset);
bool is_ascii_name(std::string_view charset);

std::string encode_utf8(std::u32string_view text);

}  // namespace kinroll::model
