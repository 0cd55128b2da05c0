#pragma once

#include <string>

namespace kinroll::model {

// Makes each letter of the text and the combining marks after it one
// character where Unicode has one (e + U+0301 is é, as macOS writes them
// apart); a mark that makes nothing with the letter before it stays.
void compose(std::u32string& text);

// The one character a letter and a combining mark make (e and U+0301: é), or
// 0 where Unicode has none.
char32_t composition_of(char32_t base, char32_t mark);

}  // namespace kinroll::model
