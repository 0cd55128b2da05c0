// The attributes a new file takes from the old one it replaces, on real files
// of the build tree's disk: ACLs, user attributes, security and trusted ones
// where this user may set them; an ACL the folder gave the new file alone is
// taken away; a file this user may not change refuses them.

#include "system/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "system/posix.h"
#include "tests/support/acl_tools.h"
#include "tests/support/privileges.h"
#include "tests/support/scratch_files.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;
using posix::FileDescriptor;
using testing_support::acl_of;
using testing_support::attribute_support_missing;
using testing_support::attributes_of;
using testing_support::build_tree_disk;
using testing_support::permissions_of;
using testing_support::set_acl;
using testing_support::set_attribute;
using testing_support::set_default_acl;
using testing_support::write_file;

constexpr uid_t kNobody = 65534;

FileDescriptor open_file(const fs::path& path, int flags) {
  FileDescriptor fd(open(path.c_str(), flags | O_CLOEXEC, 0600));
  EXPECT_TRUE(fd.valid()) << path << ": " << std::strerror(errno);
  return fd;
}

class FileAttributes : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = attribute_support_missing(folder_.path()); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    write_file(old_file_, "old bytes\n");
  }

  // A new file made as the replacement makes it (0600, this user's), given
  // the old one's attributes and then its mode.
  bool copy_to_new(const fs::path& new_file) {
    FileDescriptor from = open_file(old_file_, O_RDONLY);
    FileDescriptor to = open_file(new_file, O_RDWR | O_CREAT | O_EXCL);
    bool carried = file_attributes::copy(from.get(), to.get());
    struct stat status {};
    EXPECT_EQ(fstat(from.get(), &status), 0);
    EXPECT_EQ(fchmod(to.get(), status.st_mode & 07777), 0);
    return carried;
  }

  testing_support::ScratchDirectory folder_{build_tree_disk()};
  fs::path old_file_ = folder_ / "kinroll.fls";
  fs::path new_file_ = folder_ / ".kinroll.fls.new";
};

// What the old file carries before the copy; the reason to skip when this user may not set it.
struct Carried {
  std::string name;
  std::function<std::string(const fs::path&)> put;
};

void PrintTo(const Carried& c, std::ostream* os) { *os << c.name; }

class CarriedAttributes : public FileAttributes, public testing::WithParamInterface<Carried> {};

// Durability rule 2 (system/README.md).
TEST_P(CarriedAttributes, ComeBackTheSameOnTheNewFile) {
  std::string failed = GetParam().put(old_file_);
  if (failed.starts_with(testing_support::needs_root(""))) GTEST_SKIP() << failed;
  ASSERT_EQ(failed, "");
  ASSERT_TRUE(copy_to_new(new_file_));
  EXPECT_EQ(attributes_of(new_file_), attributes_of(old_file_));
  EXPECT_EQ(acl_of(new_file_), acl_of(old_file_));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CarriedAttributes,
    testing::Values(
        Carried{"nothing beyond the mode", [](const fs::path&) { return std::string(); }},
        // The named user may write; the owning group only read, below the mask.
        Carried{"an ACL with a named user and a narrower group",
                [](const fs::path& file) { return set_acl(file, "u:65534:rw-,g::r--"); }},
        Carried{"a mask below a named group's entry",
                [](const fs::path& file) { return set_acl(file, "g:65534:rwx,m::r--"); }},
        Carried{"user attributes, one empty and one of 3000 bytes",
                [](const fs::path& file) {
                  return set_attribute(file, "user.empty", "") +
                         set_attribute(file, "user.long", std::string(3000, 'x'));
                }},
        Carried{"an ACL and user attributes together",
                [](const fs::path& file) {
                  return set_acl(file, "u:65534:r--") +
                         set_attribute(file, "user.xdg.origin.url", "file:///home/ann");
                }},
        Carried{"a security label and a trusted attribute", [](const fs::path& file) {
                  if (!testing_support::running_as_root()) {
                    return testing_support::needs_root("sets security.* and trusted.*");
                  }
                  return set_attribute(file, "security.kinroll_test", "label") +
                         set_attribute(file, "trusted.kinroll_test", "mark");
                }}));

// Durability rule 2 (system/README.md).
// The mode's permission bits follow the ACL as the kernel keeps them: the
// group bits are the mask, never the owning group's entry.
TEST_F(FileAttributes, TheModeShowsTheMaskAsTheOldOneDid) {
  ASSERT_EQ(set_acl(old_file_, "u:65534:rw-,g::r--"), "");
  ASSERT_EQ(permissions_of(old_file_), "rw-rw-r--");
  ASSERT_TRUE(copy_to_new(new_file_));
  EXPECT_EQ(permissions_of(new_file_), "rw-rw-r--");
  EXPECT_EQ(acl_of(new_file_), acl_of(old_file_));
}

// Durability rule 2 (system/README.md).
// A folder's default ACL gives each new file an ACL of its own: the old file
// had none, nor may the one that takes its place.
TEST_F(FileAttributes, AnAclFromTheFoldersDefaultIsTakenAway) {
  fs::path shared = folder_ / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(set_default_acl(shared, "u:65534:rwx"), "");
  fs::path new_file = shared / ".kinroll.fls.new";
  ASSERT_TRUE(copy_to_new(new_file));
  EXPECT_EQ(attributes_of(new_file), "");
  EXPECT_EQ(acl_of(new_file), acl_of(old_file_));
}

// Durability rule 2 (system/README.md).
// Only the owner (or root) may set a file's ACL: a copy onto a file this user
// may write but does not own says it could not carry it.
TEST_F(FileAttributes, AFileThisUserMayNotChangeRefusesThem) {
  KINROLL_SKIP_UNLESS_ROOT("copies onto a file of another user");
  ASSERT_EQ(set_acl(old_file_, "u:65534:rw-"), "");
  FileDescriptor from = open_file(old_file_, O_RDONLY);
  FileDescriptor to = open_file(new_file_, O_RDWR | O_CREAT | O_EXCL);
  ASSERT_EQ(fchmod(to.get(), 0666), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool dropped =
        setresgid(kNobody, kNobody, kNobody) == 0 && setresuid(kNobody, kNobody, kNobody) == 0;
    _exit(!dropped ? 2 : file_attributes::copy(from.get(), to.get()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "0: carried; 2: could not become nobody";
}

// What an ACL on a 0644 file says of writing it, for uid 65534.
struct AclCase {
  std::string name;
  std::string entries;  // empty: no ACL
  std::optional<file_attributes::AclWriters> writers;
};

void PrintTo(const AclCase& c, std::ostream* os) { *os << c.name; }

class AclWriters : public FileAttributes, public testing::WithParamInterface<AclCase> {};

TEST_P(AclWriters, AreTheEntriesAsTheMaskLeavesThem) {
  const AclCase& c = GetParam();
  if (!c.entries.empty()) {
    ASSERT_EQ(set_acl(old_file_, c.entries), "");
  }
  std::optional<file_attributes::AclWriters> writers =
      file_attributes::acl_writers(old_file_.string(), kNobody);
  ASSERT_EQ(writers.has_value(), c.writers.has_value());
  if (!writers) return;
  EXPECT_EQ(writers->named_user, c.writers->named_user);
  EXPECT_EQ(writers->owning_group, c.writers->owning_group);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AclWriters,
    testing::Values(AclCase{"no ACL beyond the mode", "", std::nullopt},
                    AclCase{"the user named with write", "u:65534:rw-", {{true, false}}},
                    AclCase{"the user named to read", "u:65534:r--", {{false, false}}},
                    AclCase{"the user's write masked", "u:65534:rw-,m::r--", {{false, false}}},
                    AclCase{"another user named", "u:65533:rw-", {{false, false}}},
                    AclCase{"the owning group's entry", "g::rw-,u:65534:r--", {{false, true}}},
                    AclCase{"the owning group's write masked", "g::rw-,m::r--", {{false, false}}},
                    AclCase{"a named group of the user's id", "g:65534:rw-", {{false, false}}}));

// Who may read a journal of a file another user owns (4335, its group
// 4335), written by root: the file's readers, as the file's ACL names them.
struct SharedCase {
  std::string name;
  fs::perms mode;
  std::string entries;  // of the file; empty: none
  std::string journal_acl;
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedReading : public FileAttributes, public testing::WithParamInterface<SharedCase> {};

// Durability rule 6 (system/README.md).
TEST_P(SharedReading, GoesToWhoeverMayReadTheFile) {
  KINROLL_SKIP_UNLESS_ROOT("gives the file to another owner");
  const SharedCase& c = GetParam();
  fs::permissions(old_file_, c.mode);
  ASSERT_EQ(chown(old_file_.c_str(), 4335, 4335), 0);
  if (!c.entries.empty()) {
    ASSERT_EQ(set_acl(old_file_, c.entries), "");
  }
  FileDescriptor journal = open_file(new_file_, O_RDWR | O_CREAT | O_EXCL);
  ASSERT_EQ(fchmod(journal.get(), static_cast<mode_t>(fs::status(old_file_).permissions())), 0);
  file_attributes::share_reading(old_file_.string(), journal.get());
  EXPECT_EQ(acl_of(new_file_), c.journal_acl);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SharedReading,
    testing::Values(
        SharedCase{"no ACL: the mode alone", fs::perms(0640), "",
                   "user::rw-\ngroup::r--\nother::---\n\n"},
        SharedCase{"the owner and a named writer", fs::perms(0600), "u:65534:rw-",
                   "user::rw-\nuser:4335:r--\nuser:65534:r--\ngroup::---\ngroup:4335:---\n"
                   "mask::r--\nother::---\n\n"},
        SharedCase{"a named user denied what others may", fs::perms(0644), "u:65534:---",
                   "user::rw-\nuser:4335:r--\nuser:65534:---\ngroup::---\ngroup:4335:r--\n"
                   "mask::r--\nother::r--\n\n"},
        SharedCase{"a named group's read masked", fs::perms(0600), "g:65534:r--,m::---",
                   "user::rw-\nuser:4335:r--\ngroup::---\ngroup:4335:---\ngroup:65534:---\n"
                   "mask::r--\nother::---\n\n"}));

}  // namespace
}  // namespace kinroll::system
