#pragma once

#include <string>

#include "tests/e2e/harness/pty_session.h"

namespace e2e {

// What a program run without a terminal left: its exit status (128 + the
// signal that ended it), and all it wrote to stdout and to stderr.
struct CommandResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs the launch's program with stdin from /dev/null and stdout and stderr
// read through pipes, until it ends (killed after kPatience).
CommandResult run_command(const Launch& launch);

}  // namespace e2e
