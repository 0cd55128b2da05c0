#pragma once

#include <functional>
#include <string_view>

#include "system/console.h"
#include "system/terminal.h"

namespace console {

using ProgramBody = std::function<void(Console&)>;

// Runs the body on the given terminal and performs whichever ending it reaches.
// module_name is the 8-character field of the report. Returns the exit status.
int run_program(Terminal& terminal, std::string_view module_name, const ProgramBody& body);

// The same on the process's own terminal (or stdin/stdout when they are not one).
int run_program(std::string_view module_name, const ProgramBody& body);

}  // namespace console
