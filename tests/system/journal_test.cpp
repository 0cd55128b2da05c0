// The journal of an in-place rewrite: what makes one complete, and what the
// next program that locks the file makes of a complete, a torn and a
// foreign one.

#include "system/journal.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/byte_stream.h"
#include "model/failure.h"
#include "system/data_file.h"
#include "system/folder_lock.h"
#include "system/side_names.h"
#include "tests/support/acl_tools.h"
#include "tests/support/failure_of.h"
#include "tests/support/privileges.h"
#include "tests/support/scratch_files.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;
using testing_support::contents;
using testing_support::ScratchDirectory;
using testing_support::write_file;

const std::string kOld = " 1 \r\nOLD\r\nA\r\nB\r\n1/1\r\n555\r\n";
const std::string kNew = " 2 \r\nNEW\r\nA\r\nB\r\n1/1\r\n555\r\nTWO\r\nC\r\nD\r\n2/2\r\n556\r\n";

TEST(JournalFormat, ChecksumIsTheCrc32OfZlib) {
  EXPECT_EQ(journal::crc32(""), 0u);
  EXPECT_EQ(journal::crc32("123456789"), 0xCBF43926u);
  // Eight bytes at a time, and what is left one by one, at every length.
  EXPECT_EQ(journal::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(journal::crc32("12345678"), 0x9AE0DAAFu);
  EXPECT_EQ(journal::crc32("1234567890"), 0x261DAEE5u);
}

struct TornCase {
  std::string name;
  std::string bytes;
};

void PrintTo(const TornCase& torn, std::ostream* os) { *os << torn.name; }

std::vector<TornCase> torn_cases() {
  std::string whole = journal::encode(kNew);
  std::string flipped = whole;
  flipped.back() ^= 1;
  std::string miscounted = whole;
  miscounted.replace(miscounted.find('\n') + 1, 2, "99");
  return {
      {"Empty", ""},
      {"HeaderOnly", whole.substr(0, 18)},
      {"CutInTheLengthLine", whole.substr(0, 22)},
      {"CutInTheContent", whole.substr(0, whole.size() - 7)},
      {"OneByteShort", whole.substr(0, whole.size() - 1)},
      {"OneByteMore", whole + "x"},
      {"ABitFlipped", flipped},
      {"ALengthThatDisagrees", miscounted},
      {"AnotherFormat", "KINROLL journal 2\n" + whole.substr(18)},
  };
}

class TornJournal : public testing::TestWithParam<TornCase> {};

TEST_P(TornJournal, IsNeverTakenForComplete) {
  EXPECT_FALSE(journal::decode(GetParam().bytes).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cuts, TornJournal, testing::ValuesIn(torn_cases()));

TEST(JournalFormat, ACompleteJournalGivesItsContentBack) {
  for (const std::string& content : {std::string(), kNew, std::string(300000, '\0')}) {
    std::string encoded = journal::encode(content);
    std::optional<std::string_view> back = journal::decode(encoded);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == content);
  }
}

// Every cut of a journal's first lines, placed at the very end of readable
// memory: the reading stops at the input's end, which need not be a NUL.
TEST(JournalFormat, DecodeReadsNothingPastItsInput) {
  const long page = sysconf(_SC_PAGESIZE);
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  char* unreadable = static_cast<char*>(pages) + page;
  ASSERT_EQ(mprotect(unreadable, page, PROT_NONE), 0);
  const std::string encoded = journal::encode(kNew);
  for (std::size_t length = 0; length <= encoded.size() - kNew.size(); ++length) {
    char* at = unreadable - length;
    std::memcpy(at, encoded.data(), length);
    EXPECT_FALSE(journal::decode(std::string_view(at, length)).has_value()) << length;
  }
  munmap(pages, 2 * page);
}

class JournalRecovery : public testing::Test {
 protected:
  void TearDown() override { folder_lock::release_all(); }
  std::string file() const { return (directory_ / "kinroll.fls").string(); }
  std::string journal_path() const { return side_names::journal_for(file()); }

  ScratchDirectory directory_;
};

// As a writer killed after its journal was synced leaves it: the file may be
// old, new or anything between.
// Durability rule 6 (system/README.md).
TEST_F(JournalRecovery, ACompleteJournalIsFinishedByWhoeverLocksTheFileFirst) {
  for (const std::string& torn_file : {kOld, kNew.substr(0, 20) + kOld.substr(20), kNew}) {
    write_file(file(), torn_file);
    write_file(journal_path(), journal::encode(kNew));
    EXPECT_TRUE(folder_lock::try_lock(file()));
    EXPECT_EQ(contents(file()), kNew);
    EXPECT_FALSE(fs::exists(journal_path()));
    folder_lock::release_all();
  }
}

// Durability rule 6 (system/README.md).
TEST_F(JournalRecovery, AnIncompleteJournalIsRemovedAndTheFileLeftAsItWas) {
  write_file(file(), kOld);
  std::string whole = journal::encode(kNew);
  write_file(journal_path(), whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(folder_lock::try_lock(file()));
  EXPECT_EQ(contents(file()), kOld);
  EXPECT_FALSE(fs::exists(journal_path()));
}

// Durability rule 7 (system/README.md).
TEST_F(JournalRecovery, SomethingElseOfTheJournalsNameIsLeftAlone) {
  write_file(file(), kOld);
  fs::create_directory(journal_path());
  EXPECT_EQ(journal::recover(file(), {}), journal::Recovery::left);
  EXPECT_TRUE(fs::is_directory(journal_path()));
  EXPECT_EQ(contents(file()), kOld);
}

// A complete journal that is also another file (a hard link made of one the
// planter may write) is removed, its other name left whole; a reader ignores
// it too. For anyone, as the journal is this user's own.
// Durability rule 7 (system/README.md).
TEST_F(JournalRecovery, AJournalWithASecondLinkIsRemovedUnread) {
  write_file(file(), kOld);
  fs::path other = directory_ / "kinroll.fl2";
  write_file(other, journal::encode(kNew));
  fs::create_hard_link(other, journal_path());
  EXPECT_EQ(journal::complete_content(file()), std::nullopt);
  EXPECT_EQ(journal::recover(file(), {}), journal::Recovery::removed);
  EXPECT_EQ(contents(file()), kOld);
  EXPECT_FALSE(fs::exists(journal_path()));
  EXPECT_EQ(contents(other), journal::encode(kNew));
}

// Given up before the overwrite (a full disk while the file grew), the
// journal goes; given up in it (a disk that failed a write), it stays whole
// for the next start to finish.
// Durability rule 4 (system/README.md).
TEST_F(JournalRecovery, AJournalOutlivesOnlyAFailureOfTheOverwrite) {
  write_file(file(), kOld);
  { journal::Journal journal(file(), model::TextSource(kNew), 0644, {}); }
  EXPECT_FALSE(fs::exists(journal_path()));
  {
    journal::Journal journal(file(), model::TextSource(kNew), 0644, {});
    journal.begin_file_writes();
  }
  EXPECT_TRUE(journal::decode(contents(journal_path())).has_value());
  EXPECT_EQ(journal::recover(file(), {}), journal::Recovery::finished);
  EXPECT_EQ(contents(file()), kNew);
}

// A content made in pieces, some longer than a write's buffer, is journalled
// as the same content held whole would be.
TEST_F(JournalRecovery, AContentFedInPiecesIsJournalledAsAWhole) {
  struct Pieces final : model::ByteSource {
    void feed(model::ByteSink& sink) const override {
      for (const std::string& piece : pieces) sink.put(piece);
    }
    std::vector<std::string> pieces = {kNew.substr(0, 7), std::string(200'000, 'x'), "",
                                       kNew.substr(7)};
  } content;
  std::string whole;
  for (const std::string& piece : content.pieces) whole += piece;
  write_file(file(), kOld);
  journal::Journal journal(file(), content, 0644, {});
  EXPECT_EQ(journal.content_size(), whole.size());
  EXPECT_EQ(contents(journal_path()), journal::encode(whole));
}

// A reader meets a rewrite in progress as the content it brings.
// Durability rule 6 (system/README.md).
TEST_F(JournalRecovery, AReaderWhoCannotLockTheFileReadsACompleteJournal) {
  write_file(file(), kNew.substr(0, 20) + kOld.substr(20));
  write_file(journal_path(), journal::encode(kNew));
  DataFile input = DataFile::open_for_input(file());
  EXPECT_EQ(input.read_count_item(), 2);
  EXPECT_EQ(input.read_text_item(), "NEW");
  write_file(journal_path(), "KINROLL journal 1\n");
  write_file(file(), kOld);
  EXPECT_EQ(DataFile::open_for_input(file()).read_count_item(), 1) << "a torn journal is not read";
}

void save(const std::string& path, const std::string& name) {
  DataFile output = DataFile::open_for_output(path);
  output.write_count_line(1);
  for (const char* field : {name.c_str(), "A", "B", "1/1", "555"}) output.write_text_line(field);
  output.close_file();
}

// A hard link makes the save an in-place rewrite: it leaves no journal, and
// a file-size limit below the new content is met before the file changes.
// Durability rules 3 and 4 (system/README.md).
TEST_F(JournalRecovery, AnInPlaceSaveLeavesNoJournalAndMeetsTheSizeLimitFirst) {
  std::string big = " 1 \r\n" + std::string(6000, 'X') + "\r\nA\r\nB\r\n1/1\r\n555\r\n";
  write_file(file(), big);
  fs::create_hard_link(file(), directory_ / "backup.fls");
  save(file(), "NEW");
  EXPECT_EQ(contents(directory_ / "backup.fls"), " 1 \r\nNEW\r\nA\r\nB\r\n1/1\r\n555\r\n");
  EXPECT_FALSE(fs::exists(journal_path()));
  folder_lock::release_all();

  write_file(file(), big);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit low = saved;
  low.rlim_cur = 4096;  // below the old file too, and below the new content
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &low);
  std::optional<model::Failure> failure =
      testing_support::failure_of([&] { save(file(), std::string(5000, 'Y')); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->message, "Disk full");
  EXPECT_TRUE(contents(file()) == big) << "the file changed";
  EXPECT_FALSE(fs::exists(journal_path()));
}

// A family that shares a file by its ACL (0600, and its owner's reader
// named with rw-): the journal of the named member, killed in the rewrite,
// is read and finished by the file's owner, whom its mode alone would shut
// out of it.
// Durability rules 6 and 7 (system/README.md).
TEST(JournalUnderAnAcl, OneOfAMemberTheAclNamesIsFinishedByTheFilesOwner) {
  KINROLL_SKIP_UNLESS_ROOT("writes the journal as one member and finishes it as another");
  constexpr uid_t kFileOwner = 4335;
  constexpr uid_t kNamed = 4336;
  ScratchDirectory directory;  // in the folder for temporary files, which both may reach
  if (std::string missing = testing_support::attribute_support_missing(directory.path());
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  std::string file = (directory / "kinroll.fls").string();
  write_file(file, kOld, fs::perms(0600));
  ASSERT_EQ(chown(file.c_str(), kFileOwner, kFileOwner), 0);
  ASSERT_EQ(chown(directory.path().c_str(), kFileOwner, kFileOwner), 0);
  ASSERT_EQ(chmod(directory.path().c_str(), 0755), 0);
  std::string named = "u:" + std::to_string(kNamed) + ":rw-";
  ASSERT_EQ(testing_support::set_acl(file, named), "");
  ASSERT_EQ(testing_support::set_acl(directory.path(), "u:" + std::to_string(kNamed) + ":rwx"), "");

  // Each as the member would run it: the first ended as a kill ends it, its journal left whole.
  auto as = [](uid_t user, const std::function<int()>& work) {
    pid_t child = fork();
    if (child == 0) {
      if (setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0) _exit(100);
      _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  struct stat file_status {};
  stat(file.c_str(), &file_status);
  EXPECT_EQ(as(kNamed,
               [&]() -> int {
                 journal::Journal left(file, model::TextSource(kNew), file_status.st_mode,
                                       std::source_location::current());
                 _exit(0);
               }),
            0);
  ASSERT_TRUE(fs::exists(side_names::journal_for(file)));
  EXPECT_EQ(as(kFileOwner,
               [&] {
                 journal::Recovery recovery =
                     journal::recover(file, std::source_location::current());
                 return recovery == journal::Recovery::finished ? 0 : 1;
               }),
            0)
      << "the owner could not read the journal";
  EXPECT_TRUE(contents(file) == kNew);
  EXPECT_FALSE(fs::exists(side_names::journal_for(file)));
}

}  // namespace
}  // namespace kinroll::system
