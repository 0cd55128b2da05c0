#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace console {

class Console;
class Terminal;

// A failing operation: its message and the call site that asked for it.
struct Failure {
  std::string message;
  std::source_location location;
};

[[noreturn]] void fail(std::string message, std::source_location location);

// Ctrl-C or Ctrl-Break while a line was edited; "*Break*" is already shown.
struct Break {};

// The keyboard input has ended (stdin closed) while the program waited for a key.
struct EndOfInput {};

// SIGTERM or SIGHUP arrived; the program ends at once, leaving its files whole.
struct Terminated {
  int signal_number;
};

// The call site as two groups of four capital hex digits: source file number, line.
std::string format_location(const std::source_location& location);

// "<message> in module <name> at address <location>".
std::string failure_report(std::string_view message, std::string_view module_name,
                           const std::source_location& location);

using ProgramBody = std::function<void(Console&)>;

// Runs the body on the given terminal and performs whichever ending it reaches.
// module_name is the 8-character field of the report. Returns the exit status.
int run_program(Terminal& terminal, std::string_view module_name, const ProgramBody& body);

// The same on the process's own terminal (or stdin/stdout when they are not one).
int run_program(std::string_view module_name, const ProgramBody& body);

}  // namespace console
