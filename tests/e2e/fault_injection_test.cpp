// Every path that writes a data file, run end to end against real faults: a
// full disk with various amounts of room, a file-size limit, a disk whose
// writes fail, a read-only file system, an immutable file, a directory in
// place of the file and a working directory deleted while the program runs;
// each in a folder where the file is replaced and in a family's folder where
// another member's file is rewritten in place, under a journal. Each must end
// with its failure report, leave the old file byte for byte and no temporary
// file or journal. A folder that takes no new file has no room for a journal
// and takes no save; a journal left by a killed writer is finished or
// removed by whichever program starts next.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "system/journal.h"
#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/support/fault_disks.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::FailingDisk;
using testing_support::fill_leaving;
using testing_support::Immutable;
using testing_support::Mount;
using testing_support::sync_file_system;

constexpr long long kPage = 4096;

// Where the file is written: replaced through a temporary file, or rewritten
// in place in the family's folder (the group's, 2775), where the files are
// kOtherMember's and the program runs as kOwner, a member too: a new file
// could not be given back to kOtherMember.
enum class Folder { replaced, in_place };
constexpr uid_t kOwner = 4321;
constexpr uid_t kOtherMember = 4322;
constexpr gid_t kFamily = 4320;

long long pages(std::size_t bytes) { return (static_cast<long long>(bytes) + kPage - 1) / kPage; }

std::string old_target(const WritePath& path) {
  for (const auto& [name, bytes] : path.files) {
    if (name == path.target) return bytes;
  }
  return "";
}

// What an in-place rewrite writes first, beside the file.
std::size_t journal_size(const WritePath& path) {
  return kinroll::system::journal::encode(path.written).size();
}

// Where a program runs, and what a fault did to it before the start and just
// before the write.
struct Stage {
  std::string directory;
  std::set<std::string> extra_entries;  // names the fault itself leaves (filler, lost+found)
  std::function<void()> strike = [] {};
  std::function<void()> after = [] {};  // checks once the program has ended
  long long file_size_limit = 0;        // bytes; 0 for none
  bool succeeds = false;                // the fault leaves this write room enough
};

struct Fault {
  std::string name;
  std::string message;
  // Sets up the working directory with the path's files; a skip reason when it cannot.
  std::function<std::string(const WritePath&, Folder, Stage&)> prepare;
  // Whether the old target stays as a file to compare (not so for a deleted directory).
  bool target_kept = true;
};

void put_files(const WritePath& path, Folder folder, const std::string& directory) {
  for (const auto& [name, bytes] : path.files) {
    fs::path file = fs::path(directory) / name;
    write_file(file, bytes);
    if (folder == Folder::in_place) {
      EXPECT_EQ(chown(file.c_str(), kOtherMember, kFamily), 0);
      EXPECT_EQ(chmod(file.c_str(), 0660), 0);
    }
  }
  if (folder == Folder::in_place) {
    EXPECT_EQ(chown(directory.c_str(), 0, kFamily), 0);
  }
  EXPECT_EQ(chmod(directory.c_str(), folder == Folder::in_place ? 02775 : 0755), 0);
}

// Faults own their mounts and directories for the length of one test.
struct Holdings {
  std::unique_ptr<Mount> mount;
  std::unique_ptr<FailingDisk> disk;
  std::unique_ptr<TempDirectory> directory;
  std::unique_ptr<Immutable> immutable;
};
Holdings holdings;

std::string tmpfs(const WritePath& path, Folder folder, Stage& stage) {
  holdings.mount = std::make_unique<Mount>("kinroll-fault", "tmpfs", 0, "mode=0755,size=1m");
  if (!holdings.mount->mounted()) return holdings.mount->why_not();
  stage.directory = holdings.mount->path();
  put_files(path, folder, stage.directory);
  return "";
}

std::string plain_directory(const WritePath& path, Folder folder, Stage& stage) {
  holdings.directory = std::make_unique<TempDirectory>();
  stage.directory = holdings.directory->path().string();
  put_files(path, folder, stage.directory);
  return "";
}

// Room left for the new file: a number of pages short of what it needs, the
// whole file when it replaces the old one, what it takes beyond the old one
// in place. A rewrite in place that needs no more room than the old file
// takes succeeds on a full disk.
Fault disk_full(std::string name, std::function<long long(long long pages)> room_pages) {
  return {name, "Disk full", [room_pages](const WritePath& path, Folder folder, Stage& stage) {
            std::string why = tmpfs(path, folder, stage);
            if (!why.empty()) return why;
            long long needed = pages(path.written.size());
            if (folder == Folder::in_place) {
              needed = pages(journal_size(path)) +
                       std::max(0LL, needed - pages(old_target(path).size()));
            }
            long long room = std::max(0LL, room_pages(needed)) * kPage;
            long long left = fill_leaving(stage.directory, room);
            EXPECT_EQ(left, room) << "the file system did not fill as planned";
            stage.extra_entries.insert("filler");
            return std::string();
          }};
}

std::vector<Fault> faults() {
  std::vector<Fault> all = {
      disk_full("DiskFullNoRoom", [](long long) { return 0LL; }),
      disk_full("DiskFullOnePage", [](long long needed) { return std::min(1LL, needed - 1); }),
      disk_full("DiskFullHalf", [](long long needed) { return needed / 2; }),
      disk_full("DiskFullJustShort", [](long long needed) { return needed - 1; }),
  };
  // A limit one byte short of the new file; in place, at the old file's
  // size, which the journal of a content no larger than the old may fit.
  all.push_back(
      {"FileSizeLimit", "Disk full", [](const WritePath& path, Folder folder, Stage& stage) {
         plain_directory(path, folder, stage);
         if (folder == Folder::replaced) {
           stage.file_size_limit = static_cast<long long>(path.written.size()) - 1;
         } else {
           stage.file_size_limit = static_cast<long long>(old_target(path).size());
           stage.succeeds = journal_size(path) <= old_target(path).size();
         }
         return std::string();
       }});
  // Below both the old file and the new content: in place, the first bytes
  // could be overwritten and the rest not; the limit is met before that.
  all.push_back(
      {"FileSizeLimitBelowBoth", "Disk full",
       [](const WritePath& path, Folder folder, Stage& stage) {
         plain_directory(path, folder, stage);
         stage.file_size_limit =
             static_cast<long long>(std::min(path.written.size(), old_target(path).size())) - 1;
         return std::string();
       }});
  all.push_back(
      {"IOError", "Device I/O error", [](const WritePath& path, Folder folder, Stage& stage) {
         holdings.disk = std::make_unique<FailingDisk>();
         if (!holdings.disk->ready()) return holdings.disk->why_not();
         holdings.mount = std::make_unique<Mount>(holdings.disk->device(), "ext2", 0, "");
         if (!holdings.mount->mounted()) return holdings.mount->why_not();
         stage.directory = holdings.mount->path();
         put_files(path, folder, stage.directory);
         if (!sync_file_system(stage.directory)) return std::string("syncfs failed");
         if (!holdings.disk->break_writes()) return std::string("cannot seal the disk");
         stage.extra_entries.insert("lost+found");
         stage.after = [&path] {
           // What the disk itself holds, seen afresh.
           holdings.mount.reset();
           Mount again(holdings.disk->device(), "ext2", MS_RDONLY, "");
           ASSERT_TRUE(again.mounted()) << again.why_not();
           for (const auto& [name, bytes] : path.files) {
             EXPECT_EQ(read_file(fs::path(again.path()) / name), bytes) << name << " on the disk";
           }
         };
         return std::string();
       }});
  all.push_back({"ReadOnlyFileSystem", "Permission denied",
                 [](const WritePath& path, Folder folder, Stage& stage) {
                   std::string why = tmpfs(path, folder, stage);
                   if (!why.empty()) return why;
                   if (!holdings.mount->remount(MS_RDONLY)) return std::string("remount refused");
                   return std::string();
                 }});
  all.push_back({"ImmutableFile", "Path/File access error",
                 [](const WritePath& path, Folder folder, Stage& stage) {
                   plain_directory(path, folder, stage);
                   holdings.immutable =
                       std::make_unique<Immutable>(stage.directory + "/" + path.target);
                   if (!holdings.immutable->set()) return holdings.immutable->why_not();
                   return std::string();
                 }});
  all.push_back({"DirectoryInPlace", "Path/File access error",
                 [](const WritePath& path, Folder folder, Stage& stage) {
                   plain_directory(path, folder, stage);
                   // After the program has read the file: another program put a directory there.
                   fs::path target = fs::path(stage.directory) / path.target;
                   stage.strike = [target] {
                     fs::remove(target);
                     fs::create_directory(target);
                     write_file(target / "inside", "kept");
                   };
                   return std::string();
                 }});
  return all;
}

// Places in write_paths() and faults(), and the kind of folder.
struct Case {
  int path;
  int fault;
  Folder folder;
};

const char* folder_name(Folder folder) {
  return folder == Folder::replaced ? "Replaced" : "InPlace";
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << write_paths()[c.path].name << ", " << faults()[c.fault].name << ", "
      << folder_name(c.folder);
}

std::vector<Case> every_path_with_every_fault() {
  std::vector<Case> cases;
  for (Folder folder : {Folder::replaced, Folder::in_place}) {
    for (int path = 0; path < static_cast<int>(write_paths().size()); ++path) {
      for (int fault = 0; fault < static_cast<int>(faults().size()); ++fault) {
        cases.push_back({path, fault, folder});
      }
    }
  }
  return cases;
}

// The command under the file-size limit if any; as kOwner in the family's folder.
Launch in_folder(Folder folder, long long file_size_limit, std::vector<std::string> command,
                 const std::string& directory) {
  if (file_size_limit > 0) {
    command.insert(command.begin(),
                   {"/usr/bin/prlimit", "--fsize=" + std::to_string(file_size_limit)});
  }
  Launch launch;
  launch.program = command.front();
  launch.arguments.assign(command.begin() + 1, command.end());
  launch.directory = directory;
  return folder == Folder::in_place ? as_user({kOwner, {kFamily}}, launch) : launch;
}

Launch launch_in(const WritePath& path, Folder folder, const Stage& stage) {
  return in_folder(folder, stage.file_size_limit, {path.program}, stage.directory);
}

// The family's folder is for root alone to make: its owner and the members' files are others'.
void skip_unless_root_for(Folder folder) {
  if (folder == Folder::in_place) KINROLL_SKIP_UNLESS_ROOT("runs the program as a family member");
}

class FaultInjection : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    holdings.immutable.reset();
    holdings.mount.reset();
    holdings.disk.reset();
    holdings.directory.reset();
  }
};

// Durability rule 10 (system/README.md).
TEST_P(FaultInjection, EndsWithTheReportAndLeavesTheOldFile) {
  WritePath path = write_paths()[GetParam().path];
  Fault fault = faults()[GetParam().fault];
  Folder folder = GetParam().folder;
  skip_unless_root_for(folder);
  if (IsSkipped()) return;
  Stage stage;
  std::string why_not = fault.prepare(path, folder, stage);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  std::set<std::string> expected = stage.extra_entries;
  for (const auto& [name, bytes] : path.files) expected.insert(name);
  fs::path target = fs::path(stage.directory) / path.target;
  struct stat before {};
  stat(target.c_str(), &before);

  PtySession session(launch_in(path, folder, stage));
  path.drive(session, stage.strike);
  if (stage.succeeds) {
    end_after_the_write(path, session);
    EXPECT_TRUE(read_file(target) == path.written) << "the rewrite needed no more room";
  } else {
    EXPECT_TRUE(wait_for_anywhere(session, report_start(fault.message, path.module_name)));
    EXPECT_TRUE(wait_for_anywhere(session, "Hit any key to return to system"));
    session.send(" ");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 1);
  }
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));

  if (fault.name == "DirectoryInPlace") {
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(read_file(target / "inside"), "kept");
  } else if (!stage.succeeds) {
    for (const auto& [name, bytes] : path.files) {
      EXPECT_TRUE(read_file(fs::path(stage.directory) / name) == bytes)
          << name << " changed: " << read_file(fs::path(stage.directory) / name).size() << " bytes";
    }
  }
  if (folder == Folder::in_place && fault.name != "DirectoryInPlace") {
    struct stat after {};
    stat(target.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not rewritten in place";
  }
  EXPECT_EQ(entries(stage.directory), expected) << "a temporary file was left behind";
  stage.after();
  // For scripts/fault-matrix: what the cell ended with.
  RecordProperty("outcome", stage.succeeds ? "written" : fault.message);
  RecordProperty("old_file", stage.succeeds                     ? "replaced by the new one"
                             : fault.name == "DirectoryInPlace" ? "the directory as it was"
                                                                : "byte-identical");
}

INSTANTIATE_TEST_SUITE_P(PathsAndFaults, FaultInjection,
                         testing::ValuesIn(every_path_with_every_fault()));

// The working directory removed while the program runs: no fixed name can
// reach a missing folder, but this can. The save finds no directory to write
// in, says so, and creates nothing anywhere.
class DeletedWorkingDirectory : public testing::TestWithParam<PathCase> {};

TEST_P(DeletedWorkingDirectory, SaysPathNotFoundAndCreatesNothing) {
  WritePath path = write_paths()[GetParam().path];
  TempDirectory parent;
  fs::path directory = parent / "data";
  fs::create_directory(directory);
  put_files(path, Folder::replaced, directory.string());
  // The sorter reads the file only after the key: the read is what finds it gone.
  std::string message = path.name == "Kinrank" ? "File not found" : "Path not found";

  Launch launch;
  launch.program = path.program;
  launch.directory = directory;
  PtySession session(launch);
  path.drive(session, [&] { fs::remove_all(directory); });
  EXPECT_TRUE(wait_for_anywhere(session, report_start(message, path.module_name)));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 1);
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
  EXPECT_FALSE(fs::exists(directory));
  EXPECT_TRUE(entries(parent.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, DeletedWorkingDirectory, testing::ValuesIn(every_path()));

// The same paths without a fault write exactly the expected file, so the
// faults above are what makes them fail; in place, into the same file.
class WithoutFault : public testing::TestWithParam<std::tuple<PathCase, Folder>> {};

TEST_P(WithoutFault, WritesTheNewFileAndNothingElse) {
  WritePath path = write_paths()[std::get<0>(GetParam()).path];
  Folder folder = std::get<1>(GetParam());
  skip_unless_root_for(folder);
  if (IsSkipped()) return;
  TempDirectory directory;
  Stage stage;
  stage.directory = directory.path().string();
  put_files(path, folder, stage.directory);
  struct stat before {};
  stat((directory / path.target).c_str(), &before);
  PtySession session(launch_in(path, folder, stage));
  path.drive(session, [] {});
  end_after_the_write(path, session);
  EXPECT_TRUE(read_file(directory / path.target) == path.written) << path.target;
  std::set<std::string> expected;
  for (const auto& [name, bytes] : path.files) expected.insert(name);
  EXPECT_EQ(entries(directory.path()), expected);
  struct stat after {};
  stat((directory / path.target).c_str(), &after);
  EXPECT_EQ(after.st_ino == before.st_ino, folder == Folder::in_place);
}

void PrintTo(Folder folder, std::ostream* os) { *os << folder_name(folder); }

INSTANTIATE_TEST_SUITE_P(Paths, WithoutFault,
                         testing::Combine(testing::ValuesIn(every_path()),
                                          testing::Values(Folder::replaced, Folder::in_place)));

// A folder that takes no new file (the root's, 0755) holding kOwner's files:
// nothing can be replaced there, and no journal can make a rewrite in place
// safe. The save is refused before anything changes.
class NoRoomForAJournal : public testing::TestWithParam<PathCase> {};

// Durability rule 3 (system/README.md).
TEST_P(NoRoomForAJournal, IsPermissionDeniedWithTheFilesAsTheyWere) {
  KINROLL_SKIP_UNLESS_ROOT("gives the files to another user and runs the program as them");
  WritePath path = write_paths()[GetParam().path];
  TempDirectory directory;
  put_files(path, Folder::replaced, directory.path().string());
  for (const auto& [name, bytes] : path.files) {
    EXPECT_EQ(chown((directory / name).c_str(), kOwner, kOwner), 0);
  }
  Launch launch;
  launch.program = path.program;
  launch.directory = directory.path();
  PtySession session(as_user({kOwner, {}}, launch));
  path.drive(session, [] {});
  EXPECT_TRUE(wait_for_anywhere(session, report_start("Permission denied", path.module_name)));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 1);
  EXPECT_TRUE(only_as_they_were(directory.path(), path.files));
  RecordProperty("outcome", "Permission denied");
  RecordProperty("old_file", "byte-identical");
}

INSTANTIATE_TEST_SUITE_P(Paths, NoRoomForAJournal, testing::ValuesIn(every_path()));

// The shell's commands under a file-size limit below what they write (in
// place: below the old file too, whose first bytes could be overwritten and
// the rest not). They end as the terminal programs do, never killed by the
// limit: "Disk full", status 1, the file as it was, nothing left beside it.
struct CommandLimit {
  std::string name;
  std::vector<std::string> arguments;
  std::string target;
  Folder folder;
};

void PrintTo(const CommandLimit& c, std::ostream* os) { *os << c.name; }

class CommandUnderFileSizeLimit : public testing::TestWithParam<CommandLimit> {};

// Durability rules 3 and 10 (system/README.md).
TEST_P(CommandUnderFileSizeLimit, IsDiskFullWithTheFileAsItWas) {
  const CommandLimit& c = GetParam();
  skip_unless_root_for(c.folder);
  if (IsSkipped()) return;
  TempDirectory directory;
  std::vector<Record> records = many_records(300);
  WritePath files;
  files.files = {{"kinroll.fls", record_file(records)},
                 {"card.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:NEW ONE\r\nEND:VCARD\r\n"},
                 {"out.vcf", std::string(40000, 'v')},
                 {"out.ics", std::string(40000, 'i')}};
  put_files(files, c.folder, directory.path().string());
  long long limit = 4096;  // below every file written here, old and new
  std::vector<std::string> command = {KINROLL_BINARY};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  CommandResult result =
      run_command(in_folder(c.folder, limit, command, directory.path().string()));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, testing::HasSubstr("Disk full in module KINROLL "));
  EXPECT_TRUE(only_as_they_were(directory.path(), files.files));
  RecordProperty("outcome", "Disk full");
  RecordProperty("old_file", "byte-identical");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandUnderFileSizeLimit,
    testing::Values(
        CommandLimit{"ImportReplaced", {"--import", "card.vcf"}, "kinroll.fls", Folder::replaced},
        CommandLimit{"ImportInPlace", {"--import", "card.vcf"}, "kinroll.fls", Folder::in_place},
        CommandLimit{"ExportReplaced", {"--export", "out.vcf"}, "out.vcf", Folder::replaced},
        CommandLimit{"ExportInPlace", {"--export", "out.vcf"}, "out.vcf", Folder::in_place},
        CommandLimit{"CalendarReplaced", {"--calendar", "out.ics"}, "out.ics", Folder::replaced},
        CommandLimit{"CalendarInPlace", {"--calendar", "out.ics"}, "out.ics", Folder::in_place}));

// A journal left beside a file, as a writer killed in its rewrite leaves it:
// whole (killed while overwriting) or torn (killed while writing it).
struct JournalCase {
  std::string name;
  std::string program;
  std::vector<std::string>
      arguments;     // none: on the terminal, ended by SIGTERM at its first screen
  std::string file;  // the data file the journal is beside
  bool complete;
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

std::vector<JournalCase> journal_cases() {
  std::vector<JournalCase> cases;
  const std::vector<JournalCase> starts = {
      {"Kinroll", KINROLL_BINARY, {}, "kinroll.fls", false},
      {"KinrollBuf", KINROLL_BINARY, {}, "kinroll.buf", false},
      {"KinrollReturnAddress", KINROLL_BINARY, {}, "kinroll.fl2", false},
      {"Kinrank", KINRANK_BINARY, {}, "kinroll.fls", false},
      {"Ownlabel", OWNLABEL_BINARY, {}, "kinroll.fl2", false},
      {"Import", KINROLL_BINARY, {"--import", "/dev/null"}, "kinroll.fls", false},
      {"Export", KINROLL_BINARY, {"--export", "out.vcf"}, "kinroll.fls", false},
      {"Upcoming", KINROLL_BINARY, {"--upcoming"}, "kinroll.fls", false},
      {"Calendar", KINROLL_BINARY, {"--calendar", "out.ics"}, "kinroll.fls", false},
  };
  for (bool complete : {true, false}) {
    for (JournalCase c : starts) {
      c.name += complete ? "FinishesAComplete" : "RemovesATorn";
      c.complete = complete;
      cases.push_back(c);
    }
  }
  return cases;
}

class JournalAtStart : public testing::TestWithParam<JournalCase> {};

// Durability rule 6 (system/README.md).
TEST_P(JournalAtStart, IsFinishedOrRemovedBeforeAnythingElse) {
  const JournalCase& c = GetParam();
  TempDirectory directory;
  const std::string old_records = record_file({person("OLD ONE", "1/1/1950")});
  const std::string new_records =
      record_file({person("NEW ONE", "2/2/1960"), person("NEW TWO", "3/3/1970")});
  const std::string old_address = "OLD\r\nSTREET\r\nTOWN\r\n";
  const std::string new_address = "NEW\r\nROAD\r\nCITY\r\n";
  write_file(directory / "kinroll.fls", old_records);
  write_file(directory / "kinroll.buf", old_records);
  write_file(directory / "kinroll.fl2", old_address);
  bool records = c.file != "kinroll.fl2";
  const std::string& old_content = records ? old_records : old_address;
  const std::string& new_content = records ? new_records : new_address;
  // The file half rewritten when the writer died in the overwrite; untouched while it wrote the
  // journal.
  std::string torn_file = new_content.substr(0, new_content.size() / 2) +
                          old_content.substr(std::min(old_content.size(), new_content.size() / 2));
  write_file(directory / c.file, c.complete ? torn_file : old_content);
  std::string whole = kinroll::system::journal::encode(new_content);
  fs::path journal = directory / ("." + c.file + ".journal");
  write_file(journal, c.complete ? whole : whole.substr(0, whole.size() - 3));

  Launch launch;
  launch.program = c.program;
  launch.arguments = c.arguments;
  launch.directory = directory.path();
  if (c.arguments.empty()) {
    PtySession session(launch);
    ASSERT_TRUE(session.wait_until([&] { return session.alternate_screen(); }, "the screen"));
    ASSERT_TRUE(session.wait_for_quiet());
    session.signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_exit());
  } else {
    CommandResult result = run_command(launch);
    EXPECT_NE(result.exit_status, 2) << result.err;
  }
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(read_file(directory / c.file) == (c.complete ? new_content : old_content))
      << c.file << " holds " << testing::PrintToString(read_file(directory / c.file));
  RecordProperty("outcome", c.complete ? "journal finished" : "journal removed");
  RecordProperty("old_file", c.complete ? "the new content" : "byte-identical");
}

INSTANTIATE_TEST_SUITE_P(Programs, JournalAtStart, testing::ValuesIn(journal_cases()));

}  // namespace
}  // namespace e2e
