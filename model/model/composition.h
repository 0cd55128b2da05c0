#pragma once

#include <string>
#include <string_view>

namespace kinroll::model {

// The text with each letter and the combining marks after it made one
// character where Unicode has one (e + U+0301 is é, as macOS writes it apart);
// a mark that makes nothing with the letter before it stays.
std::u32string composed(std::u32string_view text);

}  // namespace kinroll::model
