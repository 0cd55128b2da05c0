/*
 * Prepares a scratch folder of one kind for a save to run in, fills it with files, and describes
 * how to start a program there. The constructor fixes the folder's owner and mode, put() replaces
 * its contents and can be called again between runs, and launch() chooses the user. Only the
 * family kind hands files to other users.
 */
#include "tests/e2e/harness/save_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/harness/other_users.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kMember = 4501;
constexpr uid_t kOtherMember = 4502;
constexpr gid_t kFamily = 4500;

}  // namespace

const char* kind_name(FolderKind kind) {
  switch (kind) {
    case FolderKind::replacement:
      return "Replacement";
    case FolderKind::hard_link:
      return "HardLink";
    case FolderKind::family:
      return "FamilyFolder";
  }
  return "?";
}

SaveFolder::SaveFolder(FolderKind kind)
    : kind_(kind), folder_(top_ / "data"), other_link_(top_ / "links" / "other") {
  fs::permissions(top_.path(), fs::perms(0755));
  fs::create_directory(folder_);
  fs::create_directory(other_link_.parent_path());
  if (kind_ == FolderKind::family) {
    EXPECT_EQ(chown(folder_.c_str(), 0, kFamily), 0);
    // The set-group-ID bit gives files made in here the folder's group, whoever makes them; the
    // group's write bit lets a member add and rename files.
    EXPECT_EQ(chmod(folder_.c_str(), 02775), 0);
  }
}

void SaveFolder::put(const std::vector<std::pair<std::string, std::string>>& files,
                     const std::string& linked) const {
  for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  fs::remove(other_link_);
  for (const auto& [name, bytes] : files) write_file(folder_ / name, bytes);
  // linked must name one of files, or there is nothing to link to and this throws.
  if (kind_ == FolderKind::hard_link) fs::create_hard_link(folder_ / linked, other_link_);
  if (kind_ != FolderKind::family) return;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    // The writer is kMember, not the owner, so it reaches the file through the group bits of 0660.
    EXPECT_EQ(chown(entry.path().c_str(), kOtherMember, kFamily), 0);
    EXPECT_EQ(chmod(entry.path().c_str(), 0660), 0);
  }
}

Launch SaveFolder::launch(const std::string& program,
                          const std::vector<std::string>& arguments) const {
  Launch launch;
  launch.directory = folder_;
  launch.program = program;
  launch.arguments = arguments;
  return kind_ == FolderKind::family ? as_user({kMember, {kFamily}}, launch) : launch;
}

std::vector<Record> long_records(int count, bool sortable) {
  std::vector<Record> records = many_records(count);
  for (Record& record : records) {
    // Set only after many_records(), whose sort reads the birthday as numbers.
    if (!sortable) record[3] = "?";
    record[1] += std::string(300, 'S');
    record[2] += std::string(300, 'C');
    record[4] += std::string(300, 'P');
  }
  return records;
}

}  // namespace e2e
