#pragma once

#include <string>
#include <string_view>

namespace kinroll::model {

// The text with each letter and the combining marks after it made one
// character where Unicode has one (e + U+0301 is é, as macOS writes it apart);
// a mark that makes nothing with the letter before it stays.
std::u32string composed(std::u32string_view text);

// The one character a letter and a combining mark make (e and U+0301: é), or
// 0 where Unicode has none.
char32_t composition_of(char32_t base, char32_t mark);

}  // namespace kinroll::model
