#include "system/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/failure.h"
#include "tests/support/failure_of.h"

namespace console {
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

  // Another process that holds the folder's lock until it is killed.
  void other_program_locks(const std::string& folder) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    other_ = fork();
    if (other_ == 0) {
      int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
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
    std::optional<Failure> failure = testing_support::failure_of(action);
    return failure ? failure->message : "";
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string folder_;
  pid_t other_ = -1;
};

TEST_F(FolderLock, IsRefusedWhileAnotherProgramHoldsItAndFreeOnceItEnds) {
  other_program_locks(folder_);
  EXPECT_FALSE(folder_lock::try_lock(folder_));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_, std::source_location::current()); }),
            "Permission denied");
  other_program_ends();
  EXPECT_TRUE(folder_lock::try_lock(folder_));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_, std::source_location::current()); }), "");
}

TEST_F(FolderLock, IsHeldOnceWhateverThePathToTheFolder) {
  fs::create_directory(folder_ + "/data");
  fs::create_directory_symlink(folder_ + "/data", folder_ + "/link");
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/data"));
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/link"));
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/data/."));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_ + "/link", {}); }), "");
}

TEST_F(FolderLock, AFolderThatCannotBeOpenedGuardsNothing) {
  EXPECT_TRUE(folder_lock::try_lock(folder_ + "/gone"));
  EXPECT_EQ(refusal([&] { folder_lock::require(folder_ + "/gone", {}); }), "");
}

TEST_F(FolderLock, AFileChangedSinceItWasSeenMayNotBeReplaced) {
  std::string file = folder_ + "/kinroll.fls";
  put("kinroll.fls", " 0 \r\n");
  EXPECT_EQ(refusal([&] { folder_lock::require_unchanged(file, {}); }), "") << "never seen";
  {
    int fd = open(file.c_str(), O_RDONLY);
    folder_lock::note_seen(file, fd);
    close(fd);
  }
  EXPECT_EQ(refusal([&] { folder_lock::require_unchanged(file, {}); }), "");
  put("kinroll.fls.new", " 1 \r\nA\r\n\r\n\r\n\r\n\r\n");
  fs::rename(file + ".new", file);
  EXPECT_EQ(refusal([&] { folder_lock::require_unchanged(file, {}); }), "Permission denied");
  // Gone, or a directory now: the write's own checks name that.
  fs::remove(file);
  EXPECT_EQ(refusal([&] { folder_lock::require_unchanged(file, {}); }), "");
  fs::create_directory(file);
  EXPECT_EQ(refusal([&] { folder_lock::require_unchanged(file, {}); }), "");
}

}  // namespace
}  // namespace console
