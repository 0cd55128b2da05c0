#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in the character sets that contact files arrive in, as Unicode.
namespace console {

// The characters of UTF-8 text; nullopt when the bytes are not UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

// Windows-1252, the superset of ISO-8859-1 that Windows programs write;
// its five unassigned codes stand for themselves.
std::u32string decode_windows_1252(std::string_view bytes);

// The bytes in a character set named as MIME names it, in any case: UTF-8,
// US-ASCII, ISO-8859-1, ISO-8859-15, WINDOWS-1252 (and CP1252). nullopt for
// another set, or bytes that are not of the set.
std::optional<std::u32string> decode_charset(std::string_view bytes, std::string_view charset);

std::string encode_utf8(std::u32string_view text);

}  // namespace console
