// Every path that writes a data file, run end to end against real faults: a
// full disk with various amounts of room, a disk whose writes fail, a
// read-only file system, an immutable file, a directory in place of the file
// and a working directory deleted while the program runs. Each must end with
// its failure report, leave the old file byte for byte and no temporary file.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "tests/e2e/harness/write_paths.h"
#include "tests/support/fault_disks.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::FailingDisk;
using testing_support::fill_leaving;
using testing_support::Immutable;
using testing_support::Mount;
using testing_support::sync_file_system;

constexpr long long kPage = 4096;

std::set<std::string> entries(const fs::path& directory) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Where a program runs, and what a fault did to it before the start and just
// before the write.
struct Stage {
  std::string directory;
  std::set<std::string> extra_entries;  // names the fault itself leaves (filler, lost+found)
  std::function<void()> strike = [] {};
  std::function<void()> after = [] {};  // checks once the program has ended
};

struct Fault {
  std::string name;
  std::string message;
  // Sets up the working directory with the path's files; a skip reason when it cannot.
  std::function<std::string(const WritePath&, Stage&)> prepare;
  // Whether the old target stays as a file to compare (not so for a deleted directory).
  bool target_kept = true;
};

void put_files(const WritePath& path, const std::string& directory) {
  for (const auto& [name, bytes] : path.files) write_file(fs::path(directory) / name, bytes);
}

// Faults own their mounts and directories for the length of one test.
struct Holdings {
  std::unique_ptr<Mount> mount;
  std::unique_ptr<FailingDisk> disk;
  std::unique_ptr<TempDirectory> directory;
  std::unique_ptr<Immutable> immutable;
};
Holdings holdings;

std::string tmpfs(const WritePath& path, Stage& stage) {
  holdings.mount = std::make_unique<Mount>("kinroll-fault", "tmpfs", 0, "mode=0755,size=1m");
  if (!holdings.mount->mounted()) return holdings.mount->why_not();
  stage.directory = holdings.mount->path();
  put_files(path, stage.directory);
  return "";
}

std::string plain_directory(const WritePath& path, Stage& stage) {
  holdings.directory = std::make_unique<TempDirectory>();
  stage.directory = holdings.directory->path().string();
  put_files(path, stage.directory);
  return "";
}

// Room left for the new file: a number of pages short of what it needs.
Fault disk_full(std::string name, std::function<long long(long long pages)> room_pages) {
  return {name, "Disk full", [room_pages](const WritePath& path, Stage& stage) {
            std::string why = tmpfs(path, stage);
            if (!why.empty()) return why;
            long long needed = (static_cast<long long>(path.written.size()) + kPage - 1) / kPage;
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
  all.push_back({"IOError", "Device I/O error", [](const WritePath& path, Stage& stage) {
                   holdings.disk = std::make_unique<FailingDisk>();
                   if (!holdings.disk->ready()) return holdings.disk->why_not();
                   holdings.mount = std::make_unique<Mount>(holdings.disk->device(), "ext2", 0, "");
                   if (!holdings.mount->mounted()) return holdings.mount->why_not();
                   stage.directory = holdings.mount->path();
                   put_files(path, stage.directory);
                   if (!sync_file_system(stage.directory)) return std::string("syncfs failed");
                   if (!holdings.disk->break_writes()) return std::string("cannot seal the disk");
                   stage.extra_entries.insert("lost+found");
                   stage.after = [&path] {
                     // What the disk itself holds, seen afresh.
                     holdings.mount.reset();
                     Mount again(holdings.disk->device(), "ext2", MS_RDONLY, "");
                     ASSERT_TRUE(again.mounted()) << again.why_not();
                     for (const auto& [name, bytes] : path.files) {
                       EXPECT_EQ(read_file(fs::path(again.path()) / name), bytes)
                           << name << " on the disk";
                     }
                   };
                   return std::string();
                 }});
  all.push_back(
      {"ReadOnlyFileSystem", "Permission denied", [](const WritePath& path, Stage& stage) {
         std::string why = tmpfs(path, stage);
         if (!why.empty()) return why;
         if (!holdings.mount->remount(MS_RDONLY)) return std::string("remount refused");
         return std::string();
       }});
  all.push_back(
      {"ImmutableFile", "Path/File access error", [](const WritePath& path, Stage& stage) {
         plain_directory(path, stage);
         holdings.immutable = std::make_unique<Immutable>(stage.directory + "/" + path.target);
         if (!holdings.immutable->set()) {
           return std::string("the file system here refuses the immutable flag");
         }
         return std::string();
       }});
  all.push_back(
      {"DirectoryInPlace", "Path/File access error", [](const WritePath& path, Stage& stage) {
         plain_directory(path, stage);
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

// Places in write_paths() and faults().
struct Case {
  int path;
  int fault;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << write_paths()[c.path].name << ", " << faults()[c.fault].name;
}

std::vector<Case> every_path_with_every_fault() {
  std::vector<Case> cases;
  for (int path = 0; path < static_cast<int>(write_paths().size()); ++path) {
    for (int fault = 0; fault < static_cast<int>(faults().size()); ++fault) {
      cases.push_back({path, fault});
    }
  }
  return cases;
}

// A place in write_paths().
struct PathCase {
  int path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << write_paths()[c.path].name; }

std::vector<PathCase> every_path() {
  std::vector<PathCase> cases;
  for (int path = 0; path < static_cast<int>(write_paths().size()); ++path) cases.push_back({path});
  return cases;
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

TEST_P(FaultInjection, EndsWithTheReportAndLeavesTheOldFile) {
  WritePath path = write_paths()[GetParam().path];
  Fault fault = faults()[GetParam().fault];
  Stage stage;
  std::string why_not = fault.prepare(path, stage);
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  std::set<std::string> expected = stage.extra_entries;
  for (const auto& [name, bytes] : path.files) expected.insert(name);

  Launch launch;
  launch.program = path.program;
  launch.directory = stage.directory;
  PtySession session(launch);
  path.drive(session, stage.strike);
  EXPECT_TRUE(wait_for_anywhere(session, report_start(fault.message, path.module_name)));
  EXPECT_TRUE(wait_for_anywhere(session, "Hit any key to return to system"));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 1);
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));

  fs::path target = fs::path(stage.directory) / path.target;
  if (fault.name == "DirectoryInPlace") {
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(read_file(target / "inside"), "kept");
  } else {
    for (const auto& [name, bytes] : path.files) {
      EXPECT_TRUE(read_file(fs::path(stage.directory) / name) == bytes)
          << name << " changed: " << read_file(fs::path(stage.directory) / name).size() << " bytes";
    }
  }
  EXPECT_EQ(entries(stage.directory), expected) << "a temporary file was left behind";
  stage.after();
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
  put_files(path, directory.string());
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
// faults above are what makes them fail.
class WithoutFault : public testing::TestWithParam<PathCase> {};

TEST_P(WithoutFault, WritesTheNewFileAndNothingElse) {
  WritePath path = write_paths()[GetParam().path];
  TempDirectory directory;
  put_files(path, directory.path().string());
  Launch launch;
  launch.program = path.program;
  launch.directory = directory.path();
  PtySession session(launch);
  path.drive(session, [] {});
  if (path.name == "KinrollSave") {
    EXPECT_TRUE(wait_for_anywhere(session, "ENTER THE MODE NUMBER NEEDED"));
    session.send("9\r");
  } else if (path.name != "KinrollExit") {
    EXPECT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
    session.send(" ");
  }
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_TRUE(read_file(directory / path.target) == path.written) << path.target;
  std::set<std::string> expected;
  for (const auto& [name, bytes] : path.files) expected.insert(name);
  if (path.name == "KinrollSave") expected.insert("kinroll.buf");
  EXPECT_EQ(entries(directory.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, WithoutFault, testing::ValuesIn(every_path()));

}  // namespace
}  // namespace e2e
