#pragma once

#include <vector>

#include "system/command_line.h"

namespace kinroll::addressbook {

// The commands kinroll takes besides its run on the terminal, in --help order.
// A command is one entry here: its name, argument, help line and handler.
std::vector<system::Command> commands();

}  // namespace kinroll::addressbook
