#pragma once

#include "system/command_line.h"

namespace kinroll::addressbook {

// What kinroll says of itself in --help, --version and its usage line: its
// files, its environment and what its commands take (options.h lists them).
const system::ProgramInfo& program_info();

}  // namespace kinroll::addressbook
