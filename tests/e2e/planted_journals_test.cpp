// Journals found beside a shared record file, and members who may not write
// it. Only a journal its writer could have made of the file is applied
// (durability rule 7, system/README.md); a member who may only read the file
// leaves a real writer's journal for one who may write it, and reads the
// content it brings (rule 6); whoever may not write the file is refused
// before anything changes. The programs run as the family's members and as a
// stranger to them (setpriv, as root).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "system/journal.h"
#include "tests/e2e/harness/shared_folder.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Record kAnn = person("ANN", "1/1/1950");
const Record kNew = {"NEW ONE", "9 NEW ST", "NEWTOWN", "3/3/1970", "555-0303"};
const std::string kOld = record_file({kAnn});
const std::string kJournalled = record_file({kAnn, kNew});
constexpr std::string_view kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:CARD ONE\r\nEND:VCARD\r\n";

class Journals : public SharedFolder {
 protected:
  // The journal as the user writes it, with the group the folder gives it.
  static void write_journal_as(const User& user, const fs::path& folder) {
    CommandResult written =
        run_as(user, folder, "/bin/sh", {"-c", "umask 022 && cat > .kinroll.fls.journal"},
               kinroll::system::journal::encode(kJournalled));
    ASSERT_EQ(written.exit_status, 0) << written.err;
  }
  static CommandResult export_as(const User& user, const fs::path& folder) {
    return run_as(user, folder, KINROLL_BINARY, {"--export"});
  }
};

struct PlantedCase {
  const char* name;
  mode_t folder_mode;  // the folder is root's, of the family's group
  mode_t file_mode;    // the record file is the first member's, of the family's group
  const User* writer;  // of the journal
  bool applied;
  bool left;  // another's journal in a sticky folder is theirs to remove
};

void PrintTo(const PlantedCase& planted, std::ostream* out) { *out << planted.name; }

class PlantedJournal : public Journals, public testing::WithParamInterface<PlantedCase> {};

// The file's owner starts after the journal was written, and reads the
// records: the content of a journal it trusts, or the file's own.
TEST_P(PlantedJournal, IsAppliedOnlyWhereItsWriterCouldHaveWrittenTheFile) {
  const PlantedCase& planted = GetParam();
  fs::path shared = folder("shared", 0, kFamily, planted.folder_mode);
  put(shared / "kinroll.fls", kOld, kFirstMember, kFamily, planted.file_mode);
  write_journal_as(*planted.writer, shared);

  CommandResult exported = export_as(kFirst, shared);
  EXPECT_EQ(exported.exit_status, 0) << exported.err;
  EXPECT_EQ(exported.out.find("NEW ONE") != std::string::npos, planted.applied) << exported.out;
  EXPECT_EQ(read_file(shared / "kinroll.fls"), planted.applied ? kJournalled : kOld);
  EXPECT_EQ(fs::exists(shared / ".kinroll.fls.journal"), planted.left);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, PlantedJournal,
    testing::Values(
        // The group's journal is a member's, and the group may write the file.
        PlantedCase{"MemberWhoMayWriteTheFile", 02775, 0660, &kSecond, true, false},
        PlantedCase{"MemberWhoMayNotWriteTheFile", 02775, 0640, &kSecond, false, false},
        // A setgid folder open to all gives the family's group to a stranger's file.
        PlantedCase{"StrangerInAnOpenSetgidFolder", 02777, 0660, &kOutsider, false, false},
        PlantedCase{"StrangerInAStickyOpenSetgidFolder", 03777, 0660, &kOutsider, false, true},
        PlantedCase{"StrangerInAnOpenFolder", 0777, 0644, &kOutsider, false, false},
        PlantedCase{"StrangerInAStickyFolder", 01777, 0644, &kOutsider, false, true},
        // The file's owner is trusted in any folder.
        PlantedCase{"TheOwnerInAnOpenSetgidFolder", 02777, 0660, &kFirst, true, false}));

// A member who may write the return address but not the records makes it a
// journal of the records and gives it the journal's name as a second link:
// it is the owner's file, but not the owner's journal.
TEST_F(Journals, AJournalWithASecondLinkIsRemovedUnread) {
  fs::path family = folder("family", 0, kFamily, 02775);
  put(family / "kinroll.fls", kOld, kFirstMember, kFamily, 0640);
  put(family / "kinroll.fl2", "ME\r\n1 ROAD\r\nTOWN\r\n", kFirstMember, kFamily, 0660);
  CommandResult planted = run_as(kSecond, family, "/bin/sh",
                                 {"-c", "cat > kinroll.fl2 && ln kinroll.fl2 .kinroll.fls.journal"},
                                 kinroll::system::journal::encode(kJournalled));
  ASSERT_EQ(planted.exit_status, 0) << planted.err;
  ASSERT_EQ(status_of(family / ".kinroll.fls.journal").st_uid, kFirstMember);

  CommandResult exported = export_as(kFirst, family);
  EXPECT_EQ(exported.exit_status, 0) << exported.err;
  EXPECT_EQ(exported.out.find("NEW ONE"), std::string::npos) << "the planted content was read";
  EXPECT_EQ(read_file(family / "kinroll.fls"), kOld);
  EXPECT_FALSE(fs::exists(family / ".kinroll.fls.journal"));
  EXPECT_EQ(status_of(family / "kinroll.fl2").st_nlink, 1u) << "the return address stays";
}

// The first member's save was killed mid-rewrite; the second may only read
// the file. Their start leaves the journal, and what they read is the
// content it brings; the first member's next start finishes it.
TEST_F(Journals, AMemberWhoMayOnlyReadLeavesAWritersJournalAndReadsItsContent) {
  fs::path family = folder("family", 0, kFamily, 02775);
  put(family / "kinroll.fls", kOld, kFirstMember, kFamily, 0640);
  write_journal_as(kFirst, family);

  CommandResult read_only = export_as(kSecond, family);
  EXPECT_EQ(read_only.exit_status, 0) << read_only.err;
  EXPECT_NE(read_only.out.find("NEW ONE"), std::string::npos) << read_only.out;
  EXPECT_EQ(read_file(family / "kinroll.fls"), kOld);
  EXPECT_TRUE(fs::exists(family / ".kinroll.fls.journal"));

  CommandResult owner = export_as(kFirst, family);
  EXPECT_EQ(owner.exit_status, 0) << owner.err;
  EXPECT_EQ(read_file(family / "kinroll.fls"), kJournalled);
  EXPECT_FALSE(fs::exists(family / ".kinroll.fls.journal"));
}

struct RefusedCase {
  const char* name;
  mode_t folder_mode;  // root's, of the family's group
  mode_t file_mode;    // the first member's, of the family's group
  const User* user;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedWriter : public Journals, public testing::WithParamInterface<RefusedCase> {};

// One who may read the records but not write them imports a card: refused as
// a read-only file is, the file as it was and its owner's, nothing left
// beside it; they still read it.
TEST_P(RefusedWriter, IsRefusedBeforeAnythingChanges) {
  const RefusedCase& refused = GetParam();
  fs::path shared = folder("shared", 0, kFamily, refused.folder_mode);
  put(shared / "kinroll.fls", kOld, kFirstMember, kFamily, refused.file_mode);
  put(shared / "card.vcf", kCard, refused.user->uid, refused.user->uid, 0644);
  struct stat before = status_of(shared / "kinroll.fls");

  CommandResult imported = run_as(*refused.user, shared, KINROLL_BINARY, {"--import", "card.vcf"});
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_THAT(imported.err, OneReport("Path/File access error"));
  EXPECT_EQ(read_file(shared / "kinroll.fls"), kOld);
  struct stat after = status_of(shared / "kinroll.fls");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, kFirstMember);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shared)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".kinroll.fls.lock", "card.vcf", "kinroll.fls"}));

  CommandResult exported = export_as(*refused.user, shared);
  EXPECT_EQ(exported.exit_status, 0) << exported.err;
  EXPECT_NE(exported.out.find("ANN"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Users, RefusedWriter,
    testing::Values(RefusedCase{"ReadOnlyMember", 02775, 0640, &kSecond},
                    // A folder that lets the stranger rename a file over the records.
                    RefusedCase{"StrangerInAnOpenFolder", 0777, 0644, &kOutsider},
                    RefusedCase{"StrangerInAStickyFolder", 01777, 0644, &kOutsider}));

}  // namespace
}  // namespace e2e
