#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// How a program run to its end went.
struct ChildResult {
  int spawn_error = 0;      // errno of the start; 0 when the program ran
  int status = 0;           // as waitpid gives it
  bool input_taken = true;  // it read all of its input before it closed it
  std::string output;       // what it wrote to stdout
  std::string errors;       // what it wrote to stderr

  bool succeeded() const;
  // A line for the user on how it ended, when it wrote nothing itself.
  std::string ending() const;
};

// Runs the program at path (no shell, no PATH search) with our environment,
// its messages untranslated, input on its stdin; waits for its end. Output
// goes to anonymous files, so a program that writes much never stalls.
ChildResult run_child(const std::string& path, const std::vector<std::string>& arguments,
                      std::string_view input = {});

// The first executable of that name in PATH's absolute directories: an entry
// that is empty or relative (the current directory, where the data files
// live) is never searched.
std::optional<std::string> find_on_path(std::string_view name);

}  // namespace console
