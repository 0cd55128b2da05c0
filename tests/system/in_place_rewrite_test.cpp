// The rewrite of a file where it is, struck at each of its passes over the
// content: by an ending signal, by a disk that fails its writes, by a disk
// that fills. Whatever strikes, the file is the old content, or the journal
// beside it brings the new one.

#include "system/in_place_rewrite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/byte_stream.h"
#include "model/failure.h"
#include "system/file_io.h"
#include "system/folder_lock.h"
#include "system/journal.h"
#include "system/side_names.h"
#include "system/signal_endings.h"
#include "tests/support/fault_disks.h"
#include "tests/support/scratch_files.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;
using testing_support::contents;
using testing_support::FailingDisk;
using testing_support::Mount;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// The passes a rewrite makes over its content, in order.
enum Pass { count = 1, journal_write = 2, tail_write = 3, overwrite = 4 };

const std::string kOld = " 1 \r\nOLD\r\nA\r\nB\r\n1/1\r\n555\r\n";
// Longer than the old content: the rewrite writes the tail beyond the old end first.
const std::string kNew = " 2 \r\n" + std::string(9000, 'N') + "\r\nA\r\nB\r\n1/1\r\n555\r\n";

// A content that does something as the rewrite begins one of its passes over it.
class StruckContent final : public model::ByteSource {
 public:
  StruckContent(const std::string& bytes, Pass at, std::function<void()> strike)
      : bytes_(bytes), at_(at), strike_(std::move(strike)) {}
  void feed(model::ByteSink& sink) const override {
    if (++passes_ == at_) strike_();
    sink.put(bytes_);
  }

 private:
  const std::string& bytes_;
  Pass at_;
  std::function<void()> strike_;
  mutable int passes_ = 0;
};

// The message the save of a data file with another hard link failed with,
// or "" when it succeeded; `meanwhile` runs once its lock is taken.
std::string rewrite(
    const std::string& file, const model::ByteSource& content,
    const std::function<void()>& meanwhile = [] {}) {
  std::string message;
  try {
    file_io::FileReplacement replacement(file, {});
    meanwhile();
    replacement.commit(content, {});
  } catch (const model::Failure& failure) {
    message = failure.message;
  }
  folder_lock::release_all();
  return message;
}

// What the journal beside a file would bring, or "" for none whole.
std::string journalled(const std::string& file) {
  // decode gives a view into the bytes read, so they must outlive it.
  const std::string bytes = contents(side_names::journal_for(file));
  std::optional<std::string_view> content = journal::decode(bytes);
  return content ? std::string(*content) : "";
}

struct SignalCase {
  std::string name;
  int signal_number;
  Pass at;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalInRewrite : public testing::TestWithParam<SignalCase> {};

// A command ended by a signal while its journal is written leaves the file
// old and no journal; from the first byte written to the file (the tail
// beyond the old end) the journal stays, and the next start finishes it.
// Durability rule 4 (system/README.md).
TEST_P(SignalInRewrite, LeavesTheOldFileOrAJournalOfTheNew) {
  const SignalCase& c = GetParam();
  ScratchDirectory directory;
  std::string file = (directory / "kinroll.fls").string();
  write_file(file, kOld);
  // Another name of the file: it is rewritten in place.
  fs::create_hard_link(file, directory / "other.fls");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal_endings::end_commands_cleanly();
    rewrite(file, StruckContent(kNew, c.at, [&] { raise(c.signal_number); }));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << "status " << status;
  if (c.at == Pass::journal_write) {
    EXPECT_EQ(contents(file), kOld);
    EXPECT_FALSE(fs::exists(side_names::journal_for(file)));
    return;
  }
  EXPECT_EQ(journalled(file), kNew) << "the journal of a file being written went";
  EXPECT_EQ(journal::recover(file, {}), journal::Recovery::finished);
  EXPECT_EQ(contents(file), kNew);
  EXPECT_EQ(contents(directory / "other.fls"), kNew);
}

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  for (auto [number, name] :
       {std::pair{SIGTERM, "Term"}, {SIGHUP, "Hup"}, {SIGINT, "Int"}, {SIGQUIT, "Quit"}}) {
    for (auto [pass, pass_name] : {std::pair{Pass::journal_write, "InTheJournal"},
                                   {Pass::tail_write, "InTheTail"},
                                   {Pass::overwrite, "InTheOverwrite"}}) {
      cases.push_back({std::string(name) + pass_name, number, pass});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInRewrite, testing::ValuesIn(signal_cases()));

// A disk whose writes fail from one pass on: the failure is reported, and
// what the disk is left with is the old file, or the new one by its journal.
// The fsync after the tail is written is what reports a failure there, while
// the old bytes are still intact.
// Durability rules 4, 5 and 10 (system/README.md).
TEST(FailingDiskInRewrite, IsReportedAndLeavesTheOldFileOrTheJournal) {
  for (Pass at : {Pass::tail_write, Pass::overwrite}) {
    SCOPED_TRACE(at == Pass::tail_write ? "the tail" : "the overwrite");
    FailingDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.why_not();
    Mount volume(disk.device(), "ext2", 0, "");
    if (!volume.mounted()) GTEST_SKIP() << volume.why_not();
    std::string file = volume.file("kinroll.fls");
    write_file(file, kOld);
    fs::create_hard_link(file, volume.file("other.fls"));
    ASSERT_TRUE(testing_support::sync_file_system(volume.path()));
    EXPECT_EQ(rewrite(file, StruckContent(kNew, at, [&] { ASSERT_TRUE(disk.break_writes()); })),
              "Device I/O error");
    // The journal stays for the next start, which finishes the rewrite; a
    // failure in the tail cut the file back to its old bytes first.
    EXPECT_EQ(journalled(file), kNew);
    if (at == Pass::tail_write) {
      EXPECT_EQ(contents(file), kOld);
    }
  }
}

// A journal that appears once the lock is taken (a file no lock guards, such
// as a calendar, may carry one of a writer killed before) is finished first,
// and the file's size taken from then: a disk that fills as the file grows
// cuts it back to the finished content, not to the length it had before.
// Durability rule 5 (system/README.md).
TEST(FullDiskInRewrite, CutsTheFileBackToItsSizeAfterRecovery) {
  Mount disk("kinroll-test", "tmpfs", 0, "mode=0755,size=256k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  constexpr std::size_t kPage = 4096;
  std::string file = disk.file("kinroll.fls");
  const std::string finished = " 0 \r\n";
  write_file(file, std::string(10 * kPage, 'S'));
  fs::create_hard_link(file, disk.file("other.fls"));
  const std::string grown = " 1 \r\n" + std::string(11 * kPage - 100, 'G') + "\r\n";
  EXPECT_EQ(rewrite(file, model::TextSource(grown),
                    [&] {
                      write_file(side_names::journal_for(file), journal::encode(finished));
                      // Room for the new journal once the old file is cut back by the
                      // recovery, but not for the new content in the file too.
                      ASSERT_GE(testing_support::fill_leaving(disk.path(), 4 * kPage), 0);
                    }),
            "Disk full");
  EXPECT_EQ(contents(file), finished);
  EXPECT_FALSE(fs::exists(side_names::journal_for(file)));
}

}  // namespace
}  // namespace kinroll::system
