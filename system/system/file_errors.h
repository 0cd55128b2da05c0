#pragma once

// What the programs say when a system call on a file fails, and the largest
// file they read.

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace kinroll::system::file_io {

// What was being done when a system call failed; some errors mean different
// things at different steps.
enum class Action { open_input, create, write, read, replace };

// The failure message for an errno value.
std::string_view message_for(int error, Action action);

// Fails with the message for an errno value.
[[noreturn]] void fail_with(int error, Action action, std::source_location location);

// The line that follows a failure's report on the user's shell to say why,
// named as the program was run: "kinroll: kinroll.fls ...".
std::string shell_line(std::string_view text);

// Far above any record file the programs write (1111 records of five typed
// fields are under 1.5 MB), and a bound for a device or FIFO that never
// ends: a larger file fails with "Out of string space".
constexpr std::size_t kFileLimit = 64 * 1024 * 1024;

}  // namespace kinroll::system::file_io
