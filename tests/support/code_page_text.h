#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"

namespace testing_support {

// Every code page a KINROLL_CODEPAGE value names, 437 first.
std::vector<std::reference_wrapper<const console::CodePage>> every_code_page();

// The bytes of a UTF-8 text in the page; none when it holds a character the
// page lacks or is not valid UTF-8.
std::optional<std::string> utf8_to_bytes(const console::CodePage& page, std::string_view utf8);

}  // namespace testing_support
