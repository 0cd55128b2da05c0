#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/line_editor.h"

namespace kinroll::system {

class Console;

// Shows the prompt and "? ", edits one line by the rules of LineEditor and
// returns it taken apart, asking again after "Redo from start" until the line
// is valid. Ctrl-C ends the program with "*Break*".
std::string input_line(Console& console, std::string_view prompt);

}  // namespace kinroll::system
