#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

// Why a test cannot run here. Every skip message begins with one of these
// reasons, so that `make test` can count the skips by reason and a user knows
// what a run as root (or on another machine) would add.
namespace testing_support {

inline bool running_as_root() { return ::geteuid() == 0; }

// "needs root: changes a file's owner"
inline std::string needs_root(std::string_view what) { return "needs root: " + std::string(what); }
// "needs a kernel setting: fs.protected_symlinks cannot be set"
inline std::string needs_kernel_setting(std::string_view what) {
  return "needs a kernel setting: " + std::string(what);
}
// "needs a file system feature: the immutable flag"
inline std::string needs_file_system_feature(std::string_view what) {
  return "needs a file system feature: " + std::string(what);
}
// "needs a package: FreeMono (Debian fonts-freefont-ttf)"
inline std::string needs_package(std::string_view what) {
  return "needs a package: " + std::string(what);
}
// "needs a machine without: a printer device (/dev/lp0 exists)"
inline std::string needs_machine_without(std::string_view what) {
  return "needs a machine without: " + std::string(what);
}

}  // namespace testing_support

// Skips the running test unless it runs as root; `what` says what it does
// that only root may ("changes a file's owner").
#define KINROLL_SKIP_UNLESS_ROOT(what)                     \
  do {                                                     \
    if (!::testing_support::running_as_root())             \
      GTEST_SKIP() << ::testing_support::needs_root(what); \
  } while (false)
