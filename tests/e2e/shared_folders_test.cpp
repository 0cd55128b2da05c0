// Folders shared between people: a save keeps the file's owner, group, mode
// and hard links. The programs run as other users (setpriv, as root).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/e2e/harness/shared_folder.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Record kAnn = person("ANN", "1/1/1950");
const Record kNew = {"NEW ONE", "9 NEW ST", "NEWTOWN", "3/3/1970", "555-0303"};

// The address book as the given user, in the folder.
std::unique_ptr<PtySession> kinroll_as(uid_t user, const fs::path& folder,
                                       std::vector<gid_t> groups = {}) {
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.directory = folder;
  auto session = std::make_unique<PtySession>(as_user({user, std::move(groups)}, launch));
  kinroll_to_menu(*session);
  return session;
}

void add(PtySession& session, const Record& record) {
  kinroll_add(session, record);
  EXPECT_TRUE(session.wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED"));
}

// The family's folder is the group's (2775); the record file is the first
// member's, 0660. The second member's save leaves it the first member's.
TEST_F(SharedFolder, ASaveByAnotherMemberKeepsOwnerGroupAndMode) {
  fs::path family = folder("family", 0, kFamily, 02775);
  put(family / "kinroll.fls", record_file({kAnn}), kFirstMember, kFamily, 0660);
  struct stat before = status_of(family / "kinroll.fls");

  std::unique_ptr<PtySession> second = kinroll_as(kSecondMember, family, {kFamily});
  add(*second, kNew);
  struct stat after = status_of(family / "kinroll.fls");
  EXPECT_EQ(after.st_uid, kFirstMember);
  EXPECT_EQ(after.st_gid, kFamily);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place, as no new file could be theirs";
  EXPECT_EQ(read_file(family / "kinroll.fls"), record_file({kAnn, kNew}));
  second->send("9\r");
  ASSERT_TRUE(second->wait_for_exit());
  EXPECT_EQ(second->exit_status(), 0);

  // The first member still reads and saves the file.
  std::unique_ptr<PtySession> first = kinroll_as(kFirstMember, family, {kFamily});
  add(*first, kAnn);
  EXPECT_EQ(read_file(family / "kinroll.fls"), record_file({kAnn, kNew, kAnn}));
  EXPECT_EQ(status_of(family / "kinroll.fls").st_uid, kFirstMember);
}

// The owner's own save in the same folder replaces the file and keeps its mode and group.
TEST_F(SharedFolder, TheOwnersSaveKeepsGroupAndMode) {
  fs::path family = folder("family", 0, kFamily, 02775);
  put(family / "kinroll.fls", record_file({kAnn}), kFirstMember, kFamily, 0640);
  std::unique_ptr<PtySession> first = kinroll_as(kFirstMember, family, {kFamily});
  add(*first, kNew);
  struct stat after = status_of(family / "kinroll.fls");
  EXPECT_EQ(after.st_uid, kFirstMember);
  EXPECT_EQ(after.st_gid, kFamily);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(family / "kinroll.fls"), record_file({kAnn, kNew}));
}

// A folder the members may write but not list (2730): the lock lives in a
// file of its own there, which each member reaches by its name.
TEST_F(SharedFolder, TheLockHoldsInAFolderTheMembersMayWriteButNotRead) {
  fs::path family = folder("family", 0, kFamily, 02730);
  put(family / "kinroll.fls", record_file({kAnn}), kFirstMember, kFamily, 0660);
  put(family / "card.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:NEW ONE\r\nEND:VCARD\r\n",
      kSecondMember, kFamily, 0660);
  std::unique_ptr<PtySession> first = kinroll_as(kFirstMember, family, {kFamily});
  auto import_as_second = [&] {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = {"--import", "card.vcf"};
    launch.directory = family;
    return run_command(as_user({kSecondMember, {kFamily}}, launch));
  };
  CommandResult refused = import_as_second();
  EXPECT_EQ(refused.exit_status, 1);
  // Named for the other member too: /proc/locks and the holder's name are open to all.
  EXPECT_THAT(refused.err, ReportThenLine("Permission denied",
                                          "kinroll: kinroll.fls is in use by kinroll (pid " +
                                              std::to_string(first->pid()) + ")"));
  EXPECT_EQ(read_file(family / "kinroll.fls"), record_file({kAnn}));

  first->send("9\r");
  ASSERT_TRUE(first->wait_for_exit());
  CommandResult added = import_as_second();
  EXPECT_EQ(added.exit_status, 0) << added.err;
  EXPECT_NE(read_file(family / "kinroll.fls").find("NEW ONE"), std::string::npos);
}

TEST(SharedFile, ASaveKeepsTheFilesOtherHardLinks) {
  TempDirectory top;
  fs::path data = top / "data";
  fs::create_directory(data);
  write_file(data / "kinroll.fls", record_file({kAnn}));
  fs::create_hard_link(data / "kinroll.fls", top / "backup.fls");
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.directory = data;
  PtySession session(launch);
  kinroll_to_menu(session);
  add(session, kNew);
  EXPECT_EQ(read_file(data / "kinroll.fls"), record_file({kAnn, kNew}));
  EXPECT_EQ(read_file(top / "backup.fls"), record_file({kAnn, kNew}));
  EXPECT_EQ(status_of(data / "kinroll.fls").st_nlink, 2u);
}

}  // namespace
}  // namespace e2e
