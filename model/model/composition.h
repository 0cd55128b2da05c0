#pragma once

#include <string>

namespace kinroll::model {

// Makes each letter of the text and the combining marks after it one
// character where Unicode has one (e + U+0301 is é, as macOS writes them
// apart); a mark that makes nothing with the letter before it stays.
void compose(std::u32string& text);

}  // namespace kinroll::model
