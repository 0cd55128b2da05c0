#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

class Console;

inline constexpr std::size_t kLineLimit = 255;

// Shows the prompt and "? ", edits one line and returns it taken apart,
// asking again after "Redo from start" until the line is valid. Ctrl-C ends
// the program with "*Break*".
std::string input_line(Console& console, std::string_view prompt);

}  // namespace console
