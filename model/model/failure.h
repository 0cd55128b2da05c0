#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace kinroll::model {

// A failing operation: its message and the call site that asked for it.
struct Failure {
  std::string message;
  std::source_location location;
  std::string detail = {};  // the device's or spooler's own words, for the user's shell
};

[[noreturn]] void fail(std::string message, std::source_location location);
// The same with the words for the user's shell that the report leaves out.
[[noreturn]] void fail(std::string message, std::source_location location, std::string detail);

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

}  // namespace kinroll::model
