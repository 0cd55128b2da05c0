// A save keeps what the file carries besides its bytes, for every writer: the
// address book's save and its exit copy, the sorter, the return address,
// --import and --export. A file of this user's is replaced by a new one that
// takes over its ACL (a named user who may write, the owning group who may
// only read) and its user attribute, its mode as it was. A file that carries
// an attribute the writer may not set (a security label root gave it) is
// rewritten where it is, so the label stays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "system/journal.h"
#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/support/acl_tools.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::acl_of;
using testing_support::attribute_support_missing;
using testing_support::attributes_of;
using testing_support::build_tree_disk;
using testing_support::permissions_of;
using testing_support::set_acl;
using testing_support::set_attribute;

constexpr uid_t kOwner = 4331;

// How the file is saved: replaced, this user's own file taking its ACL and
// attribute to the new one; or in place, kOwner's file with a security label
// that kOwner may not set on a new file.
enum class Save { replaced, in_place };

void PrintTo(Save save, std::ostream* os) {
  *os << (save == Save::replaced ? "Replaced" : "InPlaceForALabel");
}

// What the file carries besides its bytes, and which file it is.
struct Carried {
  std::string acl;
  std::string attributes;
  std::string permissions;
  ino_t inode = 0;
};

Carried carried(const fs::path& file) {
  struct stat status {};
  stat(file.c_str(), &status);
  return {acl_of(file), attributes_of(file), permissions_of(file), status.st_ino};
}

// The folder of one test, with the writer's files in it and the target's attributes.
class Folder {
 public:
  // A skip reason, or "" once the files are in place.
  std::string prepare(Save save, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& target) {
    save_ = save;
    if (save == Save::in_place && !testing_support::running_as_root()) {
      return testing_support::needs_root("labels a file of another user");
    }
    // A save in place runs as kOwner, who must reach the folder: the build
    // tree may lie in a folder of root's alone.
    directory_ = save == Save::replaced ? std::make_unique<TempDirectory>(build_tree_disk())
                                        : std::make_unique<TempDirectory>();
    path_ = directory_->path();
    if (std::string missing = attribute_support_missing(path_); !missing.empty()) return missing;
    for (const auto& [name, bytes] : files) write_file(path_ / name, bytes);
    fs::path file = path_ / target;
    std::string failed = set_acl(file, "u:65534:rw-,g::r--") +
                         set_attribute(file, "user.kinroll.note", "kept with the file");
    if (save == Save::in_place) {
      failed += set_attribute(file, "security.kinroll_test", "family");
      for (const auto& [name, bytes] : files) {
        EXPECT_EQ(chown((path_ / name).c_str(), kOwner, kOwner), 0);
      }
      EXPECT_EQ(chown(path_.c_str(), kOwner, kOwner), 0);
    }
    EXPECT_EQ(failed, "");
    return "";
  }

  // The program as this user, or as kOwner for a save in place.
  Launch launch(const std::string& program, const std::vector<std::string>& arguments) const {
    Launch launch;
    launch.directory = path_;
    launch.program = program;
    launch.arguments = arguments;
    return save_ == Save::replaced ? launch : as_user({kOwner, {}}, launch);
  }

  // The same ACL, attributes and mode, on a new file or on the same one.
  void expect_kept(const Carried& before, const std::string& target) const {
    Carried after = carried(path_ / target);
    EXPECT_EQ(after.acl, before.acl);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.permissions, before.permissions);
    EXPECT_EQ(after.inode == before.inode, save_ == Save::in_place);
  }

  const fs::path& path() const { return path_; }

 private:
  Save save_ = Save::replaced;
  std::unique_ptr<TempDirectory> directory_;
  fs::path path_;
};

class ProgramSave : public testing::TestWithParam<std::tuple<PathCase, Save>> {};

// Durability rule 2 (system/README.md).
TEST_P(ProgramSave, KeepsTheAclAndTheAttributes) {
  WritePath path = write_paths()[std::get<0>(GetParam()).path];
  Folder folder;
  std::string skip = folder.prepare(std::get<1>(GetParam()), path.files, path.target);
  if (!skip.empty()) GTEST_SKIP() << skip;
  Carried before = carried(folder.path() / path.target);

  PtySession session(folder.launch(path.program, {}));
  path.drive(session, [] {});
  end_after_the_write(path, session);

  EXPECT_TRUE(read_file(folder.path() / path.target) == path.written) << path.target;
  folder.expect_kept(before, path.target);
  std::set<std::string> names;
  for (const auto& [name, bytes] : path.files) names.insert(name);
  EXPECT_EQ(entries(folder.path()), names);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramSave,
                         testing::Combine(testing::ValuesIn(every_path()),
                                          testing::Values(Save::replaced, Save::in_place)));

// A command of the shell that writes a file, and how its new content begins.
struct CommandCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string target;
  std::string begins;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandSave : public testing::TestWithParam<std::tuple<CommandCase, Save>> {};

// Durability rule 2 (system/README.md).
TEST_P(CommandSave, KeepsTheAclAndTheAttributes) {
  const CommandCase& c = std::get<0>(GetParam());
  const std::vector<std::pair<std::string, std::string>> files = {
      {"kinroll.fls", record_file({person("OLD ONE", "1/1/1950")})},
      {"card.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:NEW ONE\r\nEND:VCARD\r\n"},
      {"out.vcf", "the export before\n"}};
  Folder folder;
  std::string skip = folder.prepare(std::get<1>(GetParam()), files, c.target);
  if (!skip.empty()) GTEST_SKIP() << skip;
  Carried before = carried(folder.path() / c.target);

  CommandResult result = run_command(folder.launch(KINROLL_BINARY, c.arguments));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(read_file(folder.path() / c.target), testing::StartsWith(c.begins));
  folder.expect_kept(before, c.target);
  EXPECT_EQ(entries(folder.path()), (std::set<std::string>{"card.vcf", "kinroll.fls", "out.vcf"}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandSave,
    testing::Combine(
        testing::Values(CommandCase{"Import", {"--import", "card.vcf"}, "kinroll.fls", " 2 \r\n"},
                        CommandCase{"Export", {"--export", "out.vcf"}, "out.vcf", "BEGIN:VCARD"}),
        testing::Values(Save::replaced, Save::in_place)));

// A journal beside a file under an ACL, as a writer killed in its rewrite
// leaves it, met by the file's owner at the next start: the file's owner is
// kFileOwner, kNamed may write it by name, kMember of the owning group may
// only read it (its entry r--, though the mask in the group bits is rw-).
constexpr uid_t kFileOwner = 4332;
constexpr uid_t kNamed = 4333;
constexpr uid_t kMember = 4334;
constexpr gid_t kFamily = 4330;

struct JournalCase {
  std::string name;
  uid_t writer;
  gid_t group;  // the writer's own, or the owning group of a member
  bool applied;
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

class JournalUnderAnAcl : public testing::TestWithParam<JournalCase> {};

// Durability rule 7 (system/README.md).
TEST_P(JournalUnderAnAcl, IsAppliedWhenItsWriterMayWriteTheFile) {
  KINROLL_SKIP_UNLESS_ROOT("gives the files to the family's members");
  const JournalCase& c = GetParam();
  TempDirectory folder;
  if (std::string missing = attribute_support_missing(folder.path()); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const std::string old_records = record_file({person("OLD ONE", "1/1/1950")});
  const std::string new_records = record_file({person("NEW ONE", "2/2/1960")});
  ASSERT_EQ(chown(folder.path().c_str(), kFileOwner, kFamily), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  fs::path file = folder / "kinroll.fls";
  fs::path journal = folder / ".kinroll.fls.journal";
  write_file(file, old_records);
  ASSERT_EQ(chown(file.c_str(), kFileOwner, kFamily), 0);
  ASSERT_EQ(set_acl(file, "u::rw-,g::r--,o::r--,u:" + std::to_string(kNamed) + ":rw-"), "");
  write_file(journal, kinroll::system::journal::encode(new_records));
  ASSERT_EQ(chown(journal.c_str(), c.writer, c.group), 0);
  ASSERT_EQ(chmod(journal.c_str(), 0664), 0);  // a journal takes the file's mode

  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = {"--export"};
  launch.directory = folder.path();
  CommandResult exported = run_command(as_user({kFileOwner, {kFamily}}, launch));
  EXPECT_EQ(exported.exit_status, 0) << exported.err;
  EXPECT_EQ(exported.out.find("NEW ONE") != std::string::npos, c.applied);
  EXPECT_TRUE(read_file(file) == (c.applied ? new_records : old_records));
  EXPECT_FALSE(fs::exists(journal) && c.applied);
}

INSTANTIATE_TEST_SUITE_P(Writers, JournalUnderAnAcl,
                         testing::Values(JournalCase{"OfTheUserTheAclNames", kNamed, kNamed, true},
                                         JournalCase{"OfAReaderInTheOwningGroup", kMember, kFamily,
                                                     false}));

}  // namespace
}  // namespace e2e
