// Replacing a data file under real faults: small and read-only file systems
// mounted for the test, a block device that fails its writes, read-only,
// immutable and misplaced files. Every failure must leave the old file
// byte-identical and no temporary file behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/failure.h"
#include "system/data_file.h"
#include "system/folder_lock.h"
#include "tests/support/fault_disks.h"
#include "tests/support/privileges.h"
#include "tests/support/scratch_files.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;
using testing_support::contents;
using testing_support::FailingDisk;
using testing_support::Immutable;
using testing_support::Mount;

// A count line and five text lines, 37 bytes in all, which no save in these tests writes, so a
// comparison tells the old file from a new one.
const std::string kOldFile = " 1 \r\nAnn\r\nMain St\r\nTown\r\n01-02\r\n555\r\n";

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a directory, but for the lock files that stay beside the data files.
std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (!(name.starts_with('.') && name.ends_with(".lock"))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned mode_of(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  // Keeps the setuid, setgid and sticky bits beside the nine permission bits, which the 02644 case
  // needs.
  return status.st_mode & 07777;
}

// The old file as it was, and no other name in its directory than the given ones.
void expect_untouched(const std::string& directory,
                      const std::vector<std::string>& names = {"kinroll.fls"}) {
  std::string now = contents(directory + "/kinroll.fls");
  EXPECT_TRUE(now == kOldFile) << "kinroll.fls holds " << now.size() << " bytes beginning "
                               << testing::PrintToString(now.substr(0, 40));
  EXPECT_EQ(entries(directory), names);
}

// Writes a count line and the lines, as one program run would (its folder
// lock goes at its end); "" on success, else the failure's message.
std::string save(const std::string& path, const std::vector<std::string>& lines) {
  std::string message;
  try {
    // The file object lives inside the try block, so after a failure it is destroyed before the
    // catch clause runs and before the lock is released.
    DataFile file = DataFile::open_for_output(path);
    file.write_count_line(static_cast<double>(lines.size()));
    for (const std::string& line : lines) file.write_text_line(line);
    file.close_file();
  } catch (const model::Failure& failure) {
    message = failure.message;
  }
  // Runs after success and failure alike, so the next save in this process starts without a lock
  // held by this one.
  folder_lock::release_all();
  return message;
}

std::vector<std::string> lines_of_total(std::size_t bytes) {
  // Each line takes 98 characters and a CRLF, 100 bytes. For 32 * 1024 that makes 32768 / 100 + 1
  // = 328 lines, or 32800 bytes, so the total is just above the number asked for.
  return std::vector<std::string>(bytes / 100 + 1, std::string(98, 'x'));
}

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char name[] = "/tmp/kinroll-replace-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string tmpfs_options(const std::string& extra) { return "mode=0755," + extra; }

// Durability rules 1 and 10 (system/README.md).
TEST(AtomicReplace, DiskFullWhileWritingLeavesTheOldFile) {
  Mount disk("kinroll-test", "tmpfs", 0, tmpfs_options("size=64k"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  put(disk.file("kinroll.fls"), kOldFile);

  // About 205 kB go to a 64 kB disk, so the space runs out while lines are still being written.
  EXPECT_EQ(save(disk.file("kinroll.fls"), lines_of_total(200 * 1024)), "Disk full");
  expect_untouched(disk.path());

  // The space the attempt took is free again.
  EXPECT_EQ(save(disk.file("kinroll.fls"), lines_of_total(32 * 1024)), "");
  EXPECT_EQ(entries(disk.path()), std::vector<std::string>{"kinroll.fls"});
}

// Durability rule 10 (system/README.md).
TEST(AtomicReplace, DiskFullAtTheLastBlockFailsInCloseFile) {
  Mount disk("kinroll-test", "tmpfs", 0, tmpfs_options("size=64k"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  put(disk.file("kinroll.fls"), kOldFile);
  {
    // Takes every block the old file left free; the loop ends when a write fails, and the stream
    // closes with this scope.
    std::ofstream filler(disk.file("filler"), std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }

  DataFile file = DataFile::open_for_output(disk.file("kinroll.fls"));
  file.write_count_line(1);
  file.write_text_line("short enough to stay in the buffer");
  try {
    // The line has only been buffered so far, so the missing space shows when close_file writes it
    // out.
    file.close_file();
    ADD_FAILURE() << "close_file did not fail";
  } catch (const model::Failure& failure) {
    EXPECT_EQ(failure.message, "Disk full");
  }
  // file is still alive here, so close_file itself must have removed the temporary file before it
  // threw.
  expect_untouched(disk.path(), {"filler", "kinroll.fls"});
}

TEST(AtomicReplace, NoRoomForAnotherFileIsTooManyFiles) {
  // The root directory and kinroll.fls use up both inodes, so no temporary file can be created
  // although blocks are free.
  Mount disk("kinroll-test", "tmpfs", 0, tmpfs_options("nr_inodes=2"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  put(disk.file("kinroll.fls"), kOldFile);

  EXPECT_EQ(save(disk.file("kinroll.fls"), {"new"}), "Too many files");
  expect_untouched(disk.path());
}

TEST(AtomicReplace, ReadOnlyFileSystemIsPermissionDenied) {
  Mount disk("kinroll-test", "tmpfs", 0, tmpfs_options("size=64k"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  put(disk.file("kinroll.fls"), kOldFile);
  ASSERT_TRUE(disk.remount(MS_RDONLY)) << strerror(errno);

  EXPECT_EQ(save(disk.file("kinroll.fls"), {"new"}), "Permission denied");
  // A name that does not exist yet has to be refused in the same way as an existing file.
  EXPECT_EQ(save(disk.file("kinroll.buf"), {"new"}), "Permission denied");
  expect_untouched(disk.path());
}

// Durability rules 1 and 10 (system/README.md).
TEST(AtomicReplace, IOErrorOfTheDiskLeavesTheOldFileOnTheDisk) {
  FailingDisk disk;
  if (!disk.ready()) GTEST_SKIP() << disk.why_not();
  {
    Mount volume(disk.device(), "ext2", 0, "");
    if (!volume.mounted()) GTEST_SKIP() << volume.why_not();
    put(volume.file("kinroll.fls"), kOldFile);
    // Pushes the old file out to the device while writes still work; otherwise it might exist only
    // in the page cache and be missing from the second mount.
    ASSERT_TRUE(testing_support::sync_file_system(volume.path())) << strerror(errno);
    ASSERT_TRUE(disk.break_writes()) << strerror(errno);

    EXPECT_EQ(save(volume.file("kinroll.fls"), lines_of_total(20 * 1024)), "Device I/O error");
    expect_untouched(volume.path(), {"kinroll.fls", "lost+found"});
  }
  // What the disk itself holds, seen afresh.
  Mount again(disk.device(), "ext2", MS_RDONLY, "");
  ASSERT_TRUE(again.mounted()) << again.why_not();
  expect_untouched(again.path(), {"kinroll.fls", "lost+found"});
}

class Replace : public testing::Test {
 protected:
  std::string file(const std::string& name) const { return directory_.path() + "/" + name; }
  TemporaryDirectory directory_;
};

TEST_F(Replace, ASuccessfulSaveLeavesOnlyTheNewFile) {
  put(file("kinroll.fls"), kOldFile);
  EXPECT_EQ(save(file("kinroll.fls"), {"Bob"}), "");
  EXPECT_EQ(contents(file("kinroll.fls")), " 1 \r\nBob\r\n");
  EXPECT_EQ(entries(directory_.path()), std::vector<std::string>{"kinroll.fls"});
}

TEST_F(Replace, ReadOnlyFileIsAnAccessErrorEvenForRoot) {
  put(file("kinroll.fls"), kOldFile);
  // Root passes permission checks, and a rename asks only for rights on the directory, so the
  // refusal has to come from looking at the file's mode.
  chmod(file("kinroll.fls").c_str(), 0444);
  EXPECT_EQ(save(file("kinroll.fls"), {"new"}), "Path/File access error");
  expect_untouched(directory_.path());
}

// Saves as another user (a child process that gives up root), "" on success.
std::string save_as_nobody(const std::string& path, const std::vector<std::string>& lines) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    // The group goes first, because after setuid the process no longer has the right to change it.
    // A failed step sends back "setuid", which matches no expected message.
    std::string message = setgid(65534) == 0 && setuid(65534) == 0 ? save(path, lines) : "setuid";
    ssize_t ignored = ::write(pipe_ends[1], message.data(), message.size());
    (void)ignored;
    // _exit ends the child without running the test program's exit handlers or returning into the
    // test, whose fixture would remove the directory.
    _exit(0);
  }
  // While the parent holds the write end open, its read never reaches the end of the data.
  close(pipe_ends[1]);
  std::string message;
  char buffer[256];
  // A successful save writes nothing to the pipe, so the loop ends at once and the result is
  // empty.
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, got);
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  return message;
}

// A data file has one temporary name under its lock: what a killed writer
// left there is removed as the lock is taken, and nothing else beside the
// file is looked at (the folder is never scanned).
// Durability rule 9 (system/README.md).
TEST_F(Replace, TheTemporaryFileOfAKilledWriterIsRemovedByTheNextSave) {
  put(file("kinroll.fls"), kOldFile);
  put(file(".kinroll.fls.tmp"), "half a file");
  put(file(".kinroll.fls.1.def456"), "an output being written");
  put(file(".kinroll.fls.notes"), "something else");
  ASSERT_TRUE(folder_lock::try_lock(file("kinroll.fls")));
  EXPECT_FALSE(fs::exists(file(".kinroll.fls.tmp")));
  EXPECT_EQ(save(file("kinroll.fls"), {"Bob"}), "");
  EXPECT_EQ(
      entries(directory_.path()),
      (std::vector<std::string>{".kinroll.fls.1.def456", ".kinroll.fls.notes", "kinroll.fls"}));
}

// A leftover of the fixed name that this user may not remove (another
// user's, in a sticky folder) cannot make way for the new file: the save
// goes in place, through the journal, and the leftover stays its owner's.
// Durability rules 3 and 9 (system/README.md).
TEST_F(Replace, ALeftoverOfAnotherUserSendsTheSaveInPlace) {
  KINROLL_SKIP_UNLESS_ROOT("saves as another user beside a leftover of root's");
  put(file("kinroll.fls"), kOldFile);
  ASSERT_EQ(chown(file("kinroll.fls").c_str(), 65534, 65534), 0);
  put(file(".kinroll.fls.tmp"), "root's half a file");
  chmod(directory_.path().c_str(), 01777);
  struct stat before {};
  stat(file("kinroll.fls").c_str(), &before);
  EXPECT_EQ(save_as_nobody(file("kinroll.fls"), {"Bob"}), "");
  chmod(directory_.path().c_str(), 0700);
  struct stat after {};
  stat(file("kinroll.fls").c_str(), &after);
  EXPECT_EQ(contents(file("kinroll.fls")), " 1 \r\nBob\r\n");
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not rewritten";
  EXPECT_EQ(contents(file(".kinroll.fls.tmp")), "root's half a file");
  EXPECT_EQ(entries(directory_.path()),
            (std::vector<std::string>{".kinroll.fls.tmp", "kinroll.fls"}));
}

// A file the user may write in a sticky folder of someone else's cannot be
// replaced by a rename: it is rewritten in place, under a journal beside it.
// In a folder that takes no new file there is no room for the journal, and
// the save is refused before anything changes.
// Durability rules 2 and 3 (system/README.md).
TEST_F(Replace, AWritableFileInAFolderThatIsNotIsRewrittenInPlaceOrNotAtAll) {
  KINROLL_SKIP_UNLESS_ROOT("saves as another user");
  struct Case {
    unsigned folder_mode;
    std::string message;
    std::string after;
  };
  const std::string old_file = kOldFile + std::string(600, 'x');
  for (const Case& c :
       {Case{01777u, "", " 1 \r\nBob\r\n"}, Case{0555u, "Permission denied", old_file}}) {
    put(file("kinroll.fls"), old_file);
    chmod(file("kinroll.fls").c_str(), 0666);
    chmod(directory_.path().c_str(), c.folder_mode);
    EXPECT_EQ(save_as_nobody(file("kinroll.fls"), {"Bob"}), c.message) << std::oct << c.folder_mode;
    chmod(directory_.path().c_str(), 0700);
    EXPECT_EQ(contents(file("kinroll.fls")), c.after) << std::oct << c.folder_mode;
    EXPECT_EQ(entries(directory_.path()), std::vector<std::string>{"kinroll.fls"});
  }
}

TEST_F(Replace, ImmutableFileIsAnAccessError) {
  put(file("kinroll.fls"), kOldFile);
  Immutable immutable(file("kinroll.fls"));
  if (!immutable.set()) GTEST_SKIP() << immutable.why_not();
  EXPECT_EQ(save(file("kinroll.fls"), {"new"}), "Path/File access error");
  expect_untouched(directory_.path());
}

TEST_F(Replace, MissingDirectoryIsPathNotFound) {
  // Three ways to have no directory: it is missing, a plain file stands in its place, or a link
  // points into a missing one.
  EXPECT_EQ(save(file("gone/kinroll.fls"), {"new"}), "Path not found");
  put(file("plain"), "x");
  EXPECT_EQ(save(file("plain/kinroll.fls"), {"new"}), "Path not found");
  symlink("gone/kinroll.fls", file("kinroll.fls").c_str());
  EXPECT_EQ(save(file("kinroll.fls"), {"new"}), "Path not found");
  EXPECT_EQ(entries(directory_.path()), (std::vector<std::string>{"kinroll.fls", "plain"}));
}

TEST_F(Replace, DirectoryInPlaceOfTheFileIsAnAccessError) {
  fs::create_directory(file("kinroll.fls"));
  // An entry inside shows that the directory was neither emptied nor replaced.
  put(file("kinroll.fls/inside"), "kept");
  EXPECT_EQ(save(file("kinroll.fls"), {"new"}), "Path/File access error");
  EXPECT_TRUE(fs::is_directory(file("kinroll.fls")));
  EXPECT_EQ(entries(directory_.path()), std::vector<std::string>{"kinroll.fls"});
  EXPECT_EQ(contents(file("kinroll.fls/inside")), "kept");
}

// Durability rule 2 (system/README.md).
TEST_F(Replace, TheReplacedFileKeepsItsPermissionsAndOwner) {
  // Under a umask of 022 a new file could not get modes 0664 or 0606 from its creation alone, so a
  // replacement must have them set explicitly. 02644 adds the setgid bit.
  for (unsigned mode : {0600u, 0640u, 0664u, 0606u, 02644u}) {
    put(file("kinroll.fls"), kOldFile);
    chmod(file("kinroll.fls").c_str(), mode);
    ASSERT_EQ(save(file("kinroll.fls"), {"new"}), "");
    EXPECT_EQ(mode_of(file("kinroll.fls")), mode) << std::oct << mode;
  }
  if (geteuid() == 0) {
    ASSERT_EQ(chown(file("kinroll.fls").c_str(), 1234, 5678), 0);
    ASSERT_EQ(save(file("kinroll.fls"), {"new"}), "");
    struct stat status {};
    stat(file("kinroll.fls").c_str(), &status);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
  }
}

TEST_F(Replace, ANewFileGetsTheUsualPermissions) {
  for (mode_t mask : {022u, 077u, 0u}) {
    mode_t saved = umask(mask);
    // The mask goes into the name in decimal, 18, 63 and 0, so each round creates a file that is
    // not there yet.
    std::string name = file("new" + std::to_string(mask));
    std::string result = save(name, {"x"});
    // The umask belongs to the whole process and has to be restored before ASSERT_EQ can leave the
    // test.
    umask(saved);
    ASSERT_EQ(result, "");
    // 022 gives 0644, 077 gives 0600 and 0 gives 0666.
    EXPECT_EQ(mode_of(name), 0666u & ~mask) << std::oct << mask;
  }
}

TEST_F(Replace, ASymbolicLinkIsFollowedAndKept) {
  fs::create_directory(file("data"));
  fs::create_directory(file("work"));
  put(file("data/records"), kOldFile);
  chmod(file("data/records").c_str(), 0640);
  // A link's target is read from the folder the link is in, so the chain runs work/kinroll.fls,
  // work/middle, data/records.
  fs::create_symlink("../data/records", file("work/middle"));
  fs::create_symlink("middle", file("work/kinroll.fls"));

  EXPECT_EQ(save(file("work/kinroll.fls"), {"Bob"}), "");
  EXPECT_TRUE(fs::is_symlink(file("work/kinroll.fls")));
  EXPECT_EQ(fs::read_symlink(file("work/kinroll.fls")), "middle");
  EXPECT_TRUE(fs::is_symlink(file("work/middle")));
  EXPECT_EQ(contents(file("data/records")), " 1 \r\nBob\r\n");
  EXPECT_EQ(mode_of(file("data/records")), 0640u);
  EXPECT_EQ(entries(file("data")), std::vector<std::string>{"records"});
  EXPECT_EQ(entries(file("work")), (std::vector<std::string>{"kinroll.fls", "middle"}));
}

TEST_F(Replace, ADanglingLinkGetsItsTargetCreated) {
  fs::create_directory(file("data"));
  // Unlike in MissingDirectoryIsPathNotFound, the target's folder exists, so only the file is
  // missing.
  fs::create_symlink("data/records", file("kinroll.fls"));
  EXPECT_EQ(save(file("kinroll.fls"), {"Bob"}), "");
  EXPECT_TRUE(fs::is_symlink(file("kinroll.fls")));
  EXPECT_EQ(contents(file("data/records")), " 1 \r\nBob\r\n");
}

TEST_F(Replace, ALinkLoopIsAnAccessError) {
  fs::create_symlink("b", file("a"));
  fs::create_symlink("a", file("b"));
  EXPECT_EQ(save(file("a"), {"x"}), "Path/File access error");
  EXPECT_EQ(entries(directory_.path()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Replace, AFileNeverClosedLeavesTheOldOne) {
  put(file("kinroll.fls"), kOldFile);
  {
    DataFile abandoned = DataFile::open_for_output(file("kinroll.fls"));
    abandoned.write_count_line(500);
    for (int i = 0; i < 500; ++i) abandoned.write_text_line(std::string(200, 'n'));
    // The old file and the temporary one; entries leaves the lock file out.
    EXPECT_EQ(entries(directory_.path()).size(), 2u);
  }
  // Leaving the block without close_file has to drop the temporary file and keep the old one.
  expect_untouched(directory_.path());
}

// Durability rule 1 (system/README.md).
TEST_F(Replace, AFailureWhileWritingLeavesTheOldOne) {
  put(file("kinroll.fls"), kOldFile);
  try {
    DataFile file_being_written = DataFile::open_for_output(file("kinroll.fls"));
    file_being_written.write_count_line(2);
    file_being_written.write_text_line("half");
    // Throws while the file is open, so its destructor runs during unwinding, before the catch
    // clause.
    model::fail("Overflow", std::source_location::current());
  } catch (const model::Failure&) {
  }
  expect_untouched(directory_.path());
}

// Durability rule 1 (system/README.md).
TEST_F(Replace, UntilCloseTheOldFileIsWhatReadersSee) {
  put(file("kinroll.fls"), kOldFile);
  DataFile writing = DataFile::open_for_output(file("kinroll.fls"));
  writing.write_count_line(1);
  for (int i = 0; i < 5; ++i) writing.write_text_line(std::string(600, 'b'));
  // About 3 kB have been handed over by now, yet the name still leads to the old bytes until
  // close_file.
  EXPECT_EQ(contents(file("kinroll.fls")), kOldFile);
  writing.close_file();
  EXPECT_NE(contents(file("kinroll.fls")), kOldFile);
}

}  // namespace
}  // namespace kinroll::system
