// A symbolic link planted as a data file in a folder that others may write:
// followed only when it is the user's own or the folder owner's, as the
// kernel's protected_symlinks rule has it, but checked by the programs
// themselves, in group folders too, with the machine's setting off. Refused
// with "Permission denied" and a line that says why (durability rule 11,
// system/README.md). The programs run as the family's members (setpriv, as
// root).

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/shared_folder.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Sets fs.protected_symlinks to 0 for the life of the object, where root may,
// and puts it back. The setting is the whole machine's: another test run
// doing the same waits on a lock of its own, so that each puts back what it found.
class KernelLinkRuleOff {
 public:
  KernelLinkRuleOff() : lock_(open("/run/lock", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (lock_ >= 0) flock(lock_, LOCK_EX);
    std::ifstream("/proc/sys/fs/protected_symlinks") >> saved_;
    set_ = !saved_.empty() && write("0");
  }
  ~KernelLinkRuleOff() {
    if (set_) write(saved_);
    if (lock_ >= 0) close(lock_);
  }
  KernelLinkRuleOff(const KernelLinkRuleOff&) = delete;
  KernelLinkRuleOff& operator=(const KernelLinkRuleOff&) = delete;

 private:
  static bool write(const std::string& value) {
    std::ofstream out("/proc/sys/fs/protected_symlinks");
    out << value;
    out.flush();
    return static_cast<bool>(out);
  }
  int lock_;
  std::string saved_;
  bool set_ = false;
};

const Record kAnn = person("ANN", "1/1/1950");
const std::string kVictims = record_file({kAnn, person("BOB", "2/2/1960")});

enum class Writer { kinroll_buffer, ownlabel_address };

struct LinkCase {
  const char* name;
  Writer writer;
  uid_t folder_owner;
  mode_t folder_mode;  // of the family's group
  uid_t link_owner;
  bool followed;
};

void PrintTo(const LinkCase& link_case, std::ostream* out) { *out << link_case.name; }

class PlantedLink : public SharedFolder, public testing::WithParamInterface<LinkCase> {
 protected:
  // The second member's session of the writer; it ends before the test goes on.
  static std::unique_ptr<PtySession> start(Writer writer, const fs::path& folder) {
    Launch launch;
    launch.program = writer == Writer::kinroll_buffer ? KINROLL_BINARY : OWNLABEL_BINARY;
    launch.directory = folder;
    return std::make_unique<PtySession>(as_user(kSecond, launch));
  }
};

// The second member runs the writer in the shared folder, where the data
// file is a link to another file of theirs, in a folder of their own.
TEST_P(PlantedLink, IsFollowedOnlyWhenItIsTheUsersOrTheFolderOwners) {
  const LinkCase& link_case = GetParam();
  KernelLinkRuleOff kernel_rule_off;
  fs::path shared = folder("shared", link_case.folder_owner, kFamily, link_case.folder_mode);
  fs::path own = folder("own", kSecondMember, kSecondMember, 0755);
  put(own / "other.fls", kVictims, kSecondMember, kSecondMember, 0644);
  put(shared / "kinroll.fls", record_file({kAnn}), kSecondMember, kFamily, 0664);
  std::string name = link_case.writer == Writer::kinroll_buffer ? "kinroll.buf" : "kinroll.fl2";
  fs::create_symlink(own / "other.fls", shared / name);
  ASSERT_EQ(lchown((shared / name).c_str(), link_case.link_owner, kFamily), 0);

  std::unique_ptr<PtySession> session = start(link_case.writer, shared);
  std::string written;
  if (link_case.writer == Writer::kinroll_buffer) {
    kinroll_to_menu(*session);
    session->send("9\r");
    written = record_file({kAnn});
  } else if (link_case.followed) {
    for (const char* line : {"ME", "1 ROAD", "TOWN"}) {
      EXPECT_TRUE(session->wait_for_quiet());
      session->send(std::string(line) + "\r");
    }
    EXPECT_TRUE(session->wait_for_text(19, 4, "Press Any Key"));
    session->send(" ");
    written = "ME\r\n1 ROAD\r\nTOWN\r\n";
  }
  if (link_case.followed) {
    ASSERT_TRUE(session->wait_for_exit());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(read_file(own / "other.fls"), written) << "the link's target is replaced";
  } else {
    std::string module = link_case.writer == Writer::kinroll_buffer ? "KINROLL " : "OWNLABEL";
    EXPECT_TRUE(wait_for_anywhere(*session, report_start("Permission denied", module)));
    session->send(" ");
    ASSERT_TRUE(session->wait_for_exit());
    EXPECT_EQ(session->exit_status(), 1);
    std::string program = link_case.writer == Writer::kinroll_buffer ? "kinroll" : "ownlabel";
    EXPECT_THAT(
        after_the_alternate_screen(*session),
        testing::EndsWith("\r\n" + program + ": " + name + " is a link of another user's (uid " +
                          std::to_string(link_case.link_owner) +
                          ") in a folder others may write; it is not followed\r\n"));
    EXPECT_EQ(read_file(own / "other.fls"), kVictims);
    EXPECT_FALSE(fs::exists(own / ".other.fls.lock")) << "nothing is made where it leads";
  }
  EXPECT_TRUE(S_ISLNK(status_of(shared / name).st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlantedLink,
    testing::Values(
        LinkCase{"AnothersInAStickyFolder", Writer::kinroll_buffer, 0, 01777, kFirstMember, false},
        LinkCase{"AnothersInAFamilyFolder", Writer::kinroll_buffer, 0, 02775, kFirstMember, false},
        LinkCase{"AnothersInAnOpenFolder", Writer::kinroll_buffer, 0, 0777, kFirstMember, false},
        LinkCase{"TheUsersOwnInAStickyFolder", Writer::kinroll_buffer, 0, 01777, kSecondMember,
                 true},
        LinkCase{"TheFolderOwnersInAFamilyFolder", Writer::kinroll_buffer, kFirstMember, 02775,
                 kFirstMember, true},
        // Only its owner may add a name there: the link is theirs to have made.
        LinkCase{"AnothersInAFolderOnlyItsOwnerWrites", Writer::kinroll_buffer, kSecondMember, 0755,
                 kFirstMember, true},
        // Refused before the first question, as nothing typed could be saved.
        LinkCase{"AReturnAddressOfAnothersInAFamilyFolder", Writer::ownlabel_address, 0, 02775,
                 kFirstMember, false},
        LinkCase{"AReturnAddressOfTheUsersOwnInAFamilyFolder", Writer::ownlabel_address, 0, 02775,
                 kSecondMember, true}));

// Read too, as the kernel's rule has it: another's file read as the records
// would be shown, printed or exported, and saved back over.
TEST_F(SharedFolder, APlantedRecordFileIsNotReadThrough) {
  KernelLinkRuleOff kernel_rule_off;
  fs::path family = folder("family", 0, kFamily, 02775);
  fs::path own = folder("own", kSecondMember, kSecondMember, 0755);
  put(own / "other.fls", kVictims, kSecondMember, kSecondMember, 0644);
  fs::create_symlink(own / "other.fls", family / "kinroll.fls");
  ASSERT_EQ(lchown((family / "kinroll.fls").c_str(), kFirstMember, kFamily), 0);

  CommandResult exported = run_as(kSecond, family, KINROLL_BINARY, {"--export"});
  EXPECT_EQ(exported.exit_status, 1);
  EXPECT_THAT(exported.err,
              ReportThenLine("Permission denied",
                             "kinroll: kinroll.fls is a link of another user's (uid " +
                                 std::to_string(kFirstMember) +
                                 ") in a folder others may write; it is not followed"));
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(read_file(own / "other.fls"), kVictims);
}

}  // namespace
}  // namespace e2e
