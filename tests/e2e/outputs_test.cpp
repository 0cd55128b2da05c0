// The files the shell's commands write for other programs (--export FILE,
// --calendar FILE, the --output of the labels and envelopes) are replaced,
// never written into: a name hard-linked to another folder's address book
// gets a file of its own, and that book keeps its bytes; an output that kept
// an ACL keeps it. A target that is no regular file (/dev/null, a FIFO) takes
// the output as it is written.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/support/acl_tools.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::acl_of;
using testing_support::attribute_support_missing;
using testing_support::attributes_of;
using testing_support::build_tree_disk;
using testing_support::set_acl;
using testing_support::set_attribute;

// A command that writes an output file, named by TARGET among its arguments,
// and how what it writes begins.
struct Output {
  std::string name;
  std::vector<std::string> arguments;
  std::string begins;
};

void PrintTo(const Output& output, std::ostream* os) { *os << output.name; }

const std::string kTarget = "TARGET";
constexpr uid_t kOwner = 4341;

class Outputs : public testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    write_file(folder_ / "kinroll.fls",
               record_file({person("SMITH JOHN", "5/7/1950"), person("JONES AMY", "1/2/1960")}));
    write_file(folder_ / "kinroll.fl2", "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
  }

  // The command with its output going to `target`, run in `folder`.
  Launch command(const std::string& target, const fs::path& folder) const {
    Launch launch;
    launch.program = KINROLL_BINARY;
    for (const std::string& argument : GetParam().arguments) {
      launch.arguments.push_back(argument == kTarget ? target : argument);
    }
    launch.directory = folder;
    // No spooler is asked: the output goes to a file.
    launch.environment = {"PAPERSIZE=letter"};
    return launch;
  }
  CommandResult write_to(const std::string& target) {
    return run_command(command(target, folder_.path()));
  }

  testing_support::ScratchDirectory folder_{build_tree_disk()};
};

// Durability rule 2 (system/README.md).
// `ln ../other/kinroll.fls h.out`: another address book under a second name.
TEST_P(Outputs, AHardLinkIsBrokenAndTheOtherFileKeepsItsBytes) {
  fs::create_directory(folder_ / "other");
  const std::string others = record_file({person("OTHER BOOK", "3/3/1933")});
  write_file(folder_ / "other" / "kinroll.fls", others);
  fs::create_hard_link(folder_ / "other" / "kinroll.fls", folder_ / "h.out");

  CommandResult result = write_to("h.out");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(read_file(folder_ / "other" / "kinroll.fls") == others);
  EXPECT_EQ(fs::hard_link_count(folder_ / "other" / "kinroll.fls"), 1u);
  EXPECT_EQ(fs::hard_link_count(folder_ / "h.out"), 1u);
  EXPECT_THAT(read_file(folder_ / "h.out"), testing::StartsWith(GetParam().begins));
}

// Durability rule 2 (system/README.md).
TEST_P(Outputs, DevNullTakesItAndStaysWhatItIs) {
  CommandResult result = write_to("/dev/null");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Durability rule 2 (system/README.md).
// Standard output, here a pipe, by the name that leads to it through /proc.
TEST_P(Outputs, DevStdoutTakesItThroughItsPipe) {
  CommandResult result = write_to("/dev/stdout");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(result.out, testing::StartsWith(GetParam().begins));
}

// Durability rule 2 (system/README.md).
// A program reading the FIFO gets the whole output; the FIFO stays a FIFO.
TEST_P(Outputs, AFifoIsWrittenAsItIsRead) {
  fs::path fifo = folder_ / "out.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open before the command starts, so that its open finds a reader; the
  // poll waits for its first write or its close.
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string taken;
  std::thread reader([&] {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, -1) != 1) return;
    char buffer[65536];
    for (ssize_t length; (length = read(fd, buffer, sizeof buffer)) > 0;)
      taken.append(buffer, length);
  });
  CommandResult result = write_to("out.fifo");
  // A command that never opened the FIFO: a writer's close lets the reader go.
  close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  reader.join();
  close(fd);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(taken, testing::StartsWith(GetParam().begins));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// Durability rule 2 (system/README.md).
TEST_P(Outputs, AReplacedOutputKeepsItsAclAndAttributes) {
  if (std::string missing = attribute_support_missing(folder_.path()); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  fs::path out = folder_ / "shared.out";
  write_file(out, "the output before\n");
  ASSERT_EQ(set_acl(out, "u:65534:rw-,g::r--"), "");
  ASSERT_EQ(set_attribute(out, "user.kinroll.note", "for the family"), "");
  std::string acl = acl_of(out);
  std::string attributes = attributes_of(out);

  CommandResult result = write_to("shared.out");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_THAT(read_file(out), testing::StartsWith(GetParam().begins));
  EXPECT_EQ(acl_of(out), acl);
  EXPECT_EQ(attributes_of(out), attributes);
}

// Durability rule 2 (system/README.md).
// kOwner's output, linked to another of kOwner's files, carries a label only
// root may set: a new file could not take it, and a rewrite in place would go
// through the link. Neither file changes.
TEST_P(Outputs, AHardLinkedOutputThatANewFileCannotStandForIsRefused) {
  KINROLL_SKIP_UNLESS_ROOT("labels a file of another user");
  TempDirectory reachable;  // the build tree may lie in a folder of root's alone
  if (std::string missing = attribute_support_missing(reachable.path()); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const std::vector<std::pair<std::string, std::string>> files = {
      {"kinroll.fls", read_file(folder_ / "kinroll.fls")},
      {"kinroll.fl2", read_file(folder_ / "kinroll.fl2")},
      {"kept.txt", "another file of kOwner's\n"}};
  for (const auto& [name, bytes] : files) write_file(reachable / name, bytes);
  fs::create_hard_link(reachable / "kept.txt", reachable / "out.file");
  ASSERT_EQ(set_attribute(reachable / "kept.txt", "security.kinroll_test", "label"), "");
  for (const char* name : {".", "kinroll.fls", "kinroll.fl2", "kept.txt"}) {
    ASSERT_EQ(chown((reachable / name).c_str(), kOwner, kOwner), 0) << name;
  }

  CommandResult result = run_command(as_user({kOwner, {}}, command("out.file", reachable.path())));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, OneReport("Path/File access error"));
  EXPECT_TRUE(read_file(reachable / "out.file") == "another file of kOwner's\n");
  EXPECT_EQ(fs::hard_link_count(reachable / "kept.txt"), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Outputs,
    testing::Values(Output{"Export", {"--export", kTarget}, "BEGIN:VCARD"},
                    Output{"Calendar", {"--calendar", kTarget}, "BEGIN:VCALENDAR"},
                    Output{"Labels", {"--labels", "--output", kTarget}, "%PDF-"},
                    Output{"ReturnLabels", {"--return-labels", "--output", kTarget}, "%PDF-"},
                    Output{"Envelopes", {"--envelopes", "--output", kTarget}, "%PDF-"}));

}  // namespace
}  // namespace e2e
