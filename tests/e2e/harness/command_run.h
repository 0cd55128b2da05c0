#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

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

// The same with `input` on stdin through a pipe, closed after its last byte or
// as soon as the program stops reading; killed when it has not ended by
// `deadline`, all of it counted from the start.
CommandResult run_command(const Launch& launch, std::string_view input,
                          milliseconds deadline = kPatience);

// A program's failure report, alone on one line: the message (any message
// when empty) and the code location the programs print. The module name is
// as report_start takes it, padded to eight letters.
testing::Matcher<const std::string&> OneReport(std::string_view message,
                                               std::string_view module_name = "KINROLL ");
// The same report, then the one line that says why on the next.
testing::Matcher<const std::string&> ReportThenLine(std::string_view message, std::string_view line,
                                                    std::string_view module_name = "KINROLL ");

}  // namespace e2e
