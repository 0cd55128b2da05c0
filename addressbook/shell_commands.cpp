#include "addressbook/shell_commands.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <new>

#include "addressbook/options.h"
#include "model/failure.h"
#include "system/file_io.h"
#include "system/posix.h"
#include "system/program.h"

namespace addressbook {

Now now() {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, stamp};
}

void write_to_stdout(std::string_view text, std::source_location location) {
  console::posix::WriteResult result = console::posix::write_all(STDOUT_FILENO, text);
  if (!result.complete) {
    console::fail(
        std::string(console::file_io::message_for(result.error, console::file_io::Action::write)),
        location);
  }
}

void write_out(const std::optional<std::string>& file, std::string_view text) {
  auto location = std::source_location::current();
  if (!file || *file == "-") {
    write_to_stdout(text, location);
    return;
  }
  console::file_io::FileReplacement replacement(*file, location,
                                                console::file_io::FileReplacement::Guard::none);
  replacement.write(text);
  replacement.commit(location);
}

std::optional<std::string_view> data_file_at(const std::string& name) {
  for (std::string_view data_file : {"kinroll.fls", "kinroll.buf", "kinroll.fl2"}) {
    std::error_code error;
    if (std::filesystem::equivalent(name, data_file, error)) return data_file;
  }
  return {};
}

// A line for the shell. Not through std::cerr: <iostream> would set up the
// standard streams and their locale at every start of the program, some
// tenths of a millisecond before its first screen.
void write_to_stderr(const std::string& line) {
  console::posix::write_all(STDERR_FILENO, line + "\n");
}

int usage_error(std::string_view problem) {
  write_to_stderr(std::string(program_info().name) + ": " + std::string(problem) + "; " +
                  console::usage_line(program_info(), commands()));
  return console::exit_status::unusable;
}

int reporting_failures(const std::function<int()>& work) {
  std::optional<console::Failure> failure;
  try {
    return work();
  } catch (const console::Failure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = console::Failure{"Out of string space", std::source_location::current()};
  }
  write_to_stderr(
      console::failure_report(failure->message, program_info().module_name, failure->location));
  return console::exit_status::failure;
}

}  // namespace addressbook
