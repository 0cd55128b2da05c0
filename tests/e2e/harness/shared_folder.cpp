/*
 * Builds folders and files with an exact owner, group and mode, then runs programs in them as a
 * chosen user. SetUp() goes first and opens the top folder, so that users other than its owner can
 * reach what folder() makes below it. A failed chown or chmod is recorded, and the test goes on.
 */
#include "tests/e2e/harness/shared_folder.h"

#include <unistd.h>

#include "tests/support/privileges.h"

namespace e2e {

namespace fs = std::filesystem;

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

void SharedFolder::SetUp() {
  KINROLL_SKIP_UNLESS_ROOT("runs the programs as the family's members");
  fs::permissions(top_.path(), fs::perms(0755));
}

fs::path SharedFolder::folder(const std::string& name, uid_t owner, gid_t group, mode_t mode) {
  fs::path path = top_ / name;
  fs::create_directory(path);
  EXPECT_EQ(chown(path.c_str(), owner, group), 0);
  // The umask cuts the mode of a new directory but not chmod's, so the mode asked for holds
  // exactly.
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
  return path;
}

void SharedFolder::put(const fs::path& path, std::string_view bytes, uid_t owner, gid_t group,
                       mode_t mode) {
  write_file(path, bytes);
  EXPECT_EQ(chown(path.c_str(), owner, group), 0);
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
}

CommandResult SharedFolder::run_as(const User& user, const fs::path& folder,
                                   const std::string& program, std::vector<std::string> arguments,
                                   std::string_view input) {
  Launch launch;
  launch.program = program;
  launch.arguments = std::move(arguments);
  launch.directory = folder;
  return run_command(as_user(user, launch), input);
}

}  // namespace e2e
