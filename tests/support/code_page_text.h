#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"

namespace testing_support {

// Every code page a KINROLL_CODEPAGE value names, 437 first.
std::vector<std::reference_wrapper<const kinroll::model::CodePage>> every_code_page();

}  // namespace testing_support
