#pragma once

#include <string>
#include <string_view>

namespace e2e {

// The characters of a UTF-8 text (the tests' own literals, so no error handling).
std::u32string decode_utf8(std::string_view text);

}  // namespace e2e
