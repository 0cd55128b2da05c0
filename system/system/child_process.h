#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::system {

// How a program run to its end went.
struct ChildResult {
  int spawn_error = 0;      // errno of the start; 0 when the program ran
  int status = 0;           // as waitpid gives it
  bool input_taken = true;  // it read all of its input before it closed it
  bool timed_out = false;   // it gave no answer within the time limit, and was killed
  std::string output;       // what it wrote to stdout
  // What it wrote to stderr: all of it, or where it wrote more than
  // kErrorsKept, that much of its beginning, a line saying how much was cut,
  // and its last line.
  std::string errors;

  bool succeeded() const;
  // A line for the user on how it ended, when it wrote nothing itself.
  std::string ending() const;
};

// The bytes of a program's stderr kept from its beginning.
inline constexpr std::size_t kErrorsKept = 4096;

// How long a spooler command may take before it is taken for hung.
inline constexpr std::chrono::milliseconds kChildTimeLimit = std::chrono::seconds(60);

// Runs the program at path (no shell, no PATH search) with our environment,
// its messages untranslated, input on its stdin; waits for its end, or kills
// it once time_limit has passed. Output goes to an anonymous file, and
// errors are read as they come, so a program that writes much never stalls;
// of its errors only a bounded part is kept. SIGTERM, SIGHUP, SIGINT or SIGQUIT while it
// runs ends it too, and then throws Terminated: the program ends at once.
ChildResult run_child(const std::string& path, const std::vector<std::string>& arguments,
                      std::string_view input = {},
                      std::chrono::milliseconds time_limit = kChildTimeLimit);

// The same with the input read from the file open at input_file, from its
// start (a large input made beforehand need not be held in memory); the
// file's offset after the end tells whether the program read all of it.
ChildResult run_child_on_file(const std::string& path, const std::vector<std::string>& arguments,
                              int input_file,
                              std::chrono::milliseconds time_limit = kChildTimeLimit);

// The first executable of that name in PATH's absolute directories: an entry
// that is empty or relative (the current directory, where the data files
// live) is never searched.
std::optional<std::string> find_on_path(std::string_view name);

}  // namespace kinroll::system
