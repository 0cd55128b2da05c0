#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/other_users.h"

// Folders shared between people, made as root, where the programs run as the
// family's members and as a stranger to them (setpriv).
namespace e2e {

inline constexpr uid_t kFirstMember = 4401;
inline constexpr uid_t kSecondMember = 4402;
inline constexpr uid_t kStranger = 4409;  // in no group of the family's
inline constexpr gid_t kFamily = 4400;

inline const User kFirst{kFirstMember, {kFamily}};
inline const User kSecond{kSecondMember, {kFamily}};
inline const User kOutsider{kStranger, {}};

// The status of the name itself (a link is not followed).
struct stat status_of(const std::filesystem::path& path);

// Skipped unless run as root.
class SharedFolder : public testing::Test {
 protected:
  void SetUp() override;
  // A folder of the given owner, group and mode under the test's own.
  std::filesystem::path folder(const std::string& name, uid_t owner, gid_t group, mode_t mode);
  static void put(const std::filesystem::path& path, std::string_view bytes, uid_t owner,
                  gid_t group, mode_t mode);
  // A program run as the user in the folder, without a terminal, `input` on its stdin.
  static CommandResult run_as(const User& user, const std::filesystem::path& folder,
                              const std::string& program, std::vector<std::string> arguments,
                              std::string_view input = "");

  TempDirectory top_;
};

}  // namespace e2e
