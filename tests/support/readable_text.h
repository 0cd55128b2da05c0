#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Bytes as a short quoted text for a test's name: control codes and bytes
// above 126 as escapes, a run of eight or more equal bytes as `"0" x400`, so a
// name stays on one line and says what the text holds.
std::string readable_text(std::string_view bytes);

}  // namespace testing_support
