/*
 * Turns a launch into one that setpriv starts under another user's ids. as_user() passes the
 * program and each argument through reachable_program(), which swaps program paths for ones open
 * to all and checks them with user_can_run(). That check forks a child which takes on the user's
 * ids, so the test process keeps its own.
 */
#include "tests/e2e/harness/other_users.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/e2e/harness/programs.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// An absolute path to a file that can be run, as a command names its programs.
bool names_a_program(const std::string& word) {
  return word.starts_with('/') && fs::is_regular_file(word) && ::access(word.c_str(), X_OK) == 0;
}

std::string reachable_program(const User& user, const std::string& word) {
  if (!names_a_program(word)) return word;
  std::string program = reachable_by_all(word);
  if (!user_can_run(user, program)) {
    ADD_FAILURE() << "user " << user.uid << " cannot run " << program;
  }
  return program;
}

}  // namespace

bool user_can_run(const User& user, const std::string& program) {
  pid_t child = ::fork();
  if (child == 0) {
    // Groups and group id go first: once the user id is given up, the right to change them goes
    // with it. The real ids are set too, since access() judges by those.
    bool dropped = ::setgroups(user.groups.size(), user.groups.data()) == 0 &&
                   ::setresgid(user.uid, user.uid, user.uid) == 0 &&
                   ::setresuid(user.uid, user.uid, user.uid) == 0;
    _exit(dropped && ::access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Launch as_user(const User& user, Launch launch) {
  std::string id = std::to_string(user.uid);
  std::vector<std::string> arguments = {"--reuid=" + id, "--regid=" + id};
  if (user.groups.empty()) {
    arguments.push_back("--clear-groups");
  } else {
    std::string list;
    for (gid_t group : user.groups) list += (list.empty() ? "" : ",") + std::to_string(group);
    arguments.push_back("--groups=" + list);
  }
  // Read before launch.program is overwritten below; it follows setpriv's options, and its own
  // arguments come after it.
  arguments.push_back(reachable_program(user, launch.program));
  for (const std::string& word : launch.arguments) {
    arguments.push_back(reachable_program(user, word));
  }
  launch.program = "/usr/bin/setpriv";
  launch.arguments = std::move(arguments);
  return launch;
}

}  // namespace e2e
