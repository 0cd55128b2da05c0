#pragma once

#include <vector>

#include "system/command_line.h"

namespace addressbook {

// What kinroll says of itself in --help, --version and its usage line.
const console::ProgramInfo& program_info();

// The commands kinroll takes besides its run on the terminal, in --help order.
// A command is one entry here: its name, argument, help line and handler.
std::vector<console::Command> commands();

}  // namespace addressbook
