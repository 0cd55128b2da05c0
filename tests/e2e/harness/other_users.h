#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/e2e/harness/pty_session.h"

// The programs run as someone other than whoever runs the suite (setpriv, as
// root), for the cases that need another person's rights.
namespace e2e {

struct User {
  uid_t uid;                  // also the user's own group
  std::vector<gid_t> groups;  // the groups the user is in beside it
};

// The launch as that user: the same folder and environment, the program and
// every program among its arguments by a path the user can reach. A program
// the user still cannot run fails the test here, by name.
Launch as_user(const User& user, Launch launch);

// Whether the user may run the program: tried in a child with their rights.
bool user_can_run(const User& user, const std::string& program);

}  // namespace e2e
