#include "system/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/failure.h"
#include "system/side_names.h"
#include "tests/support/failure_of.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;

class FolderLock : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kinroll-lock-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    folder_lock::release_all();
    if (other_ > 0) {
      kill(other_, SIGKILL);
      waitpid(other_, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  // Another process that holds a data file's lock until it is killed.
  void other_program_locks(const std::string& file) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    other_ = fork();
    if (other_ == 0) {
      // Named as the sorter, for the refusal's line that names the holder.
      prctl(PR_SET_NAME, "kinrank");
      // Not through folder_lock: this process's own holdings came along with the fork.
      int fd = open(side_names::lock_for(file).c_str(), O_RDONLY | O_CREAT, 0644);
      char taken = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      if (write(ready[1], &taken, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(taken, 'y');
  }
  void other_program_ends() {
    kill(other_, SIGKILL);
    waitpid(other_, nullptr, 0);
    other_ = -1;
  }
  static std::string refusal(const std::function<void()>& action) {
    std::optional<model::Failure> failure = testing_support::failure_of(action);
    return failure ? failure->message : "";
  }
  // The line for the user's shell that follows the refusal's report.
  static std::string refusal_line(const std::function<void()>& action) {
    std::optional<model::Failure> failure = testing_support::failure_of(action);
    return failure ? failure->detail : "";
  }
  static std::string said(const std::string& text) {
    return std::string(program_invocation_short_name) + ": " + text;
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string folder_;
  pid_t other_ = -1;
};

// Durability rule 8 (system/README.md).
TEST_F(FolderLock, IsRefusedWhileAnotherProgramHoldsItAndFreeOnceItEnds) {
  std::string file = folder_ + "/kinroll.fls";
  other_program_locks(file);
  EXPECT_FALSE(folder_lock::try_lock(file));
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "Permission denied");
  other_program_ends();
  EXPECT_TRUE(folder_lock::try_lock(file));
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "");
}

// The refused program's user learns whom to wait for, or that the file moved on.
// Durability rule 8 (system/README.md).
TEST_F(FolderLock, ARefusalSaysWhyOnALineOfItsOwn) {
  std::string file = folder_ + "/kinroll.fls";
  other_program_locks(file);
  EXPECT_EQ(refusal_line([&] { folder_lock::require(file); }),
            said(file + " is in use by kinrank (pid " + std::to_string(other_) + ")"));
  other_program_ends();

  put("kinroll.fls", " 0 \r\n");
  int fd = open(file.c_str(), O_RDONLY);
  folder_lock::note_seen(file, fd);
  close(fd);
  put("kinroll.fls.new", " 1 \r\nA\r\n\r\n\r\n\r\n\r\n");
  fs::rename(file + ".new", file);
  EXPECT_EQ(refusal_line([&] { folder_lock::require(file); }),
            said(file + " changed since it was read; start again"));

  // Taken by a process that has ended, its child holding it now: not named.
  folder_lock::release_all();
  pid_t taker = fork();
  if (taker == 0) {
    setpgid(0, 0);
    int fd = open(side_names::lock_for(file).c_str(), O_RDONLY | O_CREAT, 0644);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
    if (fork() == 0) {
      pause();
      _exit(0);
    }
    _exit(0);
  }
  waitpid(taker, nullptr, 0);
  EXPECT_EQ(refusal_line([&] { folder_lock::require(file); }),
            said(file + " is in use by another program"));
  // The child is the last of the taker's own process group.
  kill(-taker, SIGKILL);

  fs::create_directory(folder_ + "/.kinroll.buf.lock");
  EXPECT_EQ(refusal_line([&] { folder_lock::require(folder_ + "/kinroll.buf"); }),
            said(folder_ + "/kinroll.buf cannot be locked: its lock .kinroll.buf.lock is no file "
                           "this user may open"));
}

// The return address is written while the address book holds the records.
TEST_F(FolderLock, EachFileHasALockOfItsOwn) {
  other_program_locks(folder_ + "/kinroll.fls");
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/kinroll.fl2"));
  EXPECT_FALSE(folder_lock::try_lock(folder_ + "/kinroll.fls"));
}

TEST_F(FolderLock, IsHeldOnceWhateverThePathToTheFile) {
  fs::create_directory(folder_ + "/data");
  fs::create_directory_symlink(folder_ + "/data", folder_ + "/link");
  fs::create_symlink(folder_ + "/data/kinroll.fls", folder_ + "/kinroll.fls");
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/data/kinroll.fls"));
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/link/kinroll.fls"));
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/kinroll.fls"));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_ + "/link/kinroll.fls"); }), "");
  // Beside the end of the link, where another program reaching the file by its own path looks.
  EXPECT_TRUE(fs::exists(folder_ + "/data/.kinroll.fls.lock"));
  EXPECT_FALSE(fs::exists(folder_ + "/.kinroll.fls.lock"));
}

// Every member of a shared folder must open the lock file another created.
TEST_F(FolderLock, TheLockFileIsReadableByAllWhateverTheUmask) {
  mode_t saved = umask(077);
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/kinroll.fls"));
  umask(saved);
  struct stat status {};
  ASSERT_EQ(stat((folder_ + "/.kinroll.fls.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

// A lock file planted as a link or a folder, or one this user may not open,
// guards the file from this program: it is never taken for free.
// Durability rule 8 (system/README.md).
TEST_F(FolderLock, ALockFileThatCannotBeOpenedAsOneRefusesTheChange) {
  fs::create_symlink(folder_ + "/elsewhere", folder_ + "/.kinroll.fls.lock");
  EXPECT_FALSE(folder_lock::try_lock(folder_ + "/kinroll.fls"));
  fs::create_directory(folder_ + "/.kinroll.buf.lock");
  EXPECT_FALSE(folder_lock::try_lock(folder_ + "/kinroll.buf"));
  EXPECT_FALSE(fs::exists(folder_ + "/elsewhere")) << "a lock file was made through a link";
}

// A link planted as the lock file, to a file that exists elsewhere, is not
// followed: its target is locked by nobody, and whoever planted it guards
// nothing with it. A FIFO planted so is refused at once, never waited on for
// a writer. Either way the change is refused before anything is written.
// Durability rule 8 (system/README.md).
TEST_F(FolderLock, APlantedLinkOrFifoIsNoLockFile) {
  std::ofstream(folder_ + "/elsewhere") << "another file";
  fs::create_symlink(folder_ + "/elsewhere", folder_ + "/.kinroll.fls.lock");
  ASSERT_EQ(mkfifo((folder_ + "/.kinroll.buf.lock").c_str(), 0644), 0);
  for (const char* file : {"/kinroll.fls", "/kinroll.buf"}) {
    SCOPED_TRACE(file);
    // In a process of its own, which an open that waits on the FIFO would never end.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      _exit(folder_lock::try_lock(folder_ + file) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the lock waited on the planted file";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the planted file was taken for a lock";
  }
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_ + "/kinroll.fls"); }), "Permission denied");
}

TEST_F(FolderLock, AFolderThatTakesNoLockFileGuardsNothing) {
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/gone/kinroll.fls"));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_ + "/gone/kinroll.fls"); }), "");
}

// Durability rule 8 (system/README.md).
TEST_F(FolderLock, AFileChangedSinceItWasSeenMayNotBeReplaced) {
  std::string file = folder_ + "/kinroll.fls";
  put("kinroll.fls", " 0 \r\n");
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "") << "never seen";
  {
    int fd = open(file.c_str(), O_RDONLY);
    folder_lock::note_seen(file, fd);
    close(fd);
  }
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "");
  put("kinroll.fls.new", " 1 \r\nA\r\n\r\n\r\n\r\n\r\n");
  fs::rename(file + ".new", file);
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "Permission denied");
  // Gone, or a directory now: the write's own checks name that.
  fs::remove(file);
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "");
  fs::create_directory(file);
  EXPECT_EQ(refusal([&] { folder_lock::require(file); }), "");
}

// The files a program only reads are looked at, never kept from another program.
TEST_F(FolderLock, AtTheStartTheWrittenFilesAreKeptAndTheReadOnesLetGo) {
  std::string records = folder_ + "/kinroll.fls";
  std::string address = folder_ + "/kinroll.fl2";
  folder_lock::claim_at_start({{records}, {records, address}});
  other_program_locks(address);
  other_program_ends();
  pid_t child = fork();
  if (child == 0)
    _exit(flock(open(side_names::lock_for(records).c_str(), O_RDONLY), LOCK_EX | LOCK_NB) == 0 ? 0
                                                                                               : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the records' lock is held";
}

}  // namespace
}  // namespace kinroll::system
