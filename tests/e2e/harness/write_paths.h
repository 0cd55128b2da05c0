#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/pty_session.h"

// The four ways the programs write a data file, each driven through the pty
// up to the key that starts the write.
namespace e2e {

struct WritePath {
  std::string name;
  std::string program;      // the binary
  std::string module_name;  // as the failure report shows it
  std::string target;       // the file the write replaces
  // The files in the working directory at the start, target included.
  std::vector<std::pair<std::string, std::string>> files;
  std::string written;  // what the target holds after a successful write
  // Runs the program up to the write; `strike` is called just before the key
  // that starts it.
  std::function<void(PtySession&, const std::function<void()>& strike)> drive;
};

std::vector<WritePath> write_paths();

// A place in write_paths(), as a test's parameter, named by the path.
struct PathCase {
  int path;
};
void PrintTo(const PathCase& c, std::ostream* os);
std::vector<PathCase> every_path();

// After a write that succeeded: the program back at its menu or last key, and ended.
void end_after_the_write(const WritePath& path, PtySession& session);

// The names in a directory, but for the lock files that stay beside the data files.
std::set<std::string> entries(const std::filesystem::path& directory);

// The files in directory as they were, byte for byte, and nothing beside them
// but the lock files.
testing::AssertionResult only_as_they_were(
    const std::filesystem::path& directory,
    const std::vector<std::pair<std::string, std::string>>& files);

// Records with no birthday on any day the date text can name, `count` of them.
std::vector<Record> many_records(int count);

// Any row of the terminal holding the text.
testing::AssertionResult wait_for_anywhere(PtySession& session, std::string_view text,
                                           milliseconds timeout = kPatience);

// Start-up of the address book through the title and any birthday reminder,
// up to the main menu.
void kinroll_to_menu(PtySession& session);

// At the address book's menu: mode 3 with the record's five fields, accepted.
void kinroll_add(PtySession& session, const Record& record);

// The failure report line of a program for a message.
std::string report_start(std::string_view message, std::string_view module_name);

}  // namespace e2e
