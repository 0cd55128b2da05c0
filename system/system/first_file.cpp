#include "system/first_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "model/failure.h"
#include "system/data_file.h"
#include "system/folder_lock.h"
#include "system/posix.h"
#include "system/program.h"
#include "system/signal_endings.h"

namespace kinroll::system::first_file {
namespace {

// The current folder by its whole path, as the user would find it again.
std::string current_folder() {
  char path[PATH_MAX];
  // When getcwd fails, for instance because the folder was removed, the message falls back to ".".
  return getcwd(path, sizeof path) ? path : ".";
}

// Because lstat does not follow links, a symbolic link whose target is missing still counts as
// taken, so make_empty refuses it.
bool name_taken(const std::string& name) {
  struct stat status;
  return lstat(name.c_str(), &status) == 0;
}

void say(int fd, std::string_view program, const std::string& text) {
  posix::write_all(fd, std::string(program) + ": " + text + "\n");
}

}  // namespace

int make_empty(std::string_view program, std::string_view module_name, const std::string& name) {
  auto refuse_existing = [&] {
    say(STDERR_FILENO, program,
        name + " already exists in " + current_folder() + "; nothing was changed");
    return exit_status::failure;
  };
  if (name_taken(name)) return refuse_existing();
  // A command of the shell like the others: a file-size limit is a full disk
  // and an ending signal takes the temporary file with it.
  signal_endings::end_commands_cleanly();
  try {
    // Looked at again under the lock: another program may have made it meanwhile.
    folder_lock::require(name);
    if (name_taken(name)) return refuse_existing();
    DataFile file = DataFile::open_for_output(name);
    file.write_count_line(0);
    file.close_file();
  } catch (...) {
    model::Failure failure = failure_of_current_exception();
    std::string report = model::failure_report(failure.message, module_name, failure.location);
    if (!failure.detail.empty()) report += "\n" + failure.detail;
    posix::write_all(STDERR_FILENO, report + "\n");
    return exit_status::failure;
  }
  say(STDOUT_FILENO, program, "made " + name + ", an empty record file, in " + current_folder());
  return exit_status::normal;
}

std::string missing_line(std::string_view program, const std::string& name) {
  if (name_taken(name)) return "";
  std::string command = std::string(program) + " --init";
  return std::string(program) + ": there is no record file " + name + " in " + current_folder() +
         "; '" + command + "' makes an empty one there";
}

std::string missing_line(std::string_view program, const std::string& name, std::string_view what,
                         std::string_view maker) {
  if (name_taken(name)) return "";
  return std::string(program) + ": there is no " + std::string(what) + " " + name + " in " +
         current_folder() + "; '" + std::string(maker) + "' makes one there";
}

}  // namespace kinroll::system::first_file
