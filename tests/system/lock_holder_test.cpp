/*
 * Checks how the holder of a whole-file lock is found in text of the form of /proc/locks. The
 * table cases hand literal lists to pid_in and compare the pid it gives, or its absence, for one
 * fixed device and inode. The last test takes a real flock and asks holder_of, which has to find
 * this very process in the kernel's own list.
 */
#include "system/lock_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

namespace kinroll::system {
namespace {

// Major 0xfe and minor 0 stand in the lists as fe:00, in hexadecimal, while the inode behind them
// is decimal.
const dev_t kDisk = makedev(0xfe, 0x00);

struct ListCase {
  const char* name;
  const char* locks;
  std::optional<pid_t> holder;
};

void PrintTo(const ListCase& list_case, std::ostream* out) { *out << list_case.name; }

class LockList : public testing::TestWithParam<ListCase> {};

TEST_P(LockList, NamesTheProcessHoldingTheWholeFileLock) {
  EXPECT_EQ(lock_holder::pid_in(GetParam().locks, kDisk, 10952854), GetParam().holder);
}

// In AmongOthers the first line falls out for its kind (POSIX), the second for its device (08:01),
// the third for its inode (10952855), and the fourth gives 14.
INSTANTIATE_TEST_SUITE_P(
    Lines, LockList,
    testing::Values(
        ListCase{"Held", "1: FLOCK  ADVISORY  WRITE 28975 fe:00:10952854 0 EOF\n", 28975},
        ListCase{"AmongOthers",
                 "1: POSIX  ADVISORY  WRITE 11 fe:00:10952854 0 EOF\n"
                 "2: FLOCK  ADVISORY  WRITE 12 08:01:10952854 0 EOF\n"
                 "3: FLOCK  ADVISORY  WRITE 13 fe:00:10952855 0 EOF\n"
                 "4: FLOCK  ADVISORY  WRITE 14 fe:00:10952854 0 EOF\n",
                 14},
        // A waiter is listed under the holder, and is not it.
        ListCase{"WaiterAfterTheHolder",
                 "1: FLOCK  ADVISORY  WRITE 21 fe:00:10952854 0 EOF\n"
                 "1: -> FLOCK  ADVISORY  WRITE 22 fe:00:10952854 0 EOF\n",
                 21},
        ListCase{"WaiterAlone", "1: -> FLOCK  ADVISORY  WRITE 22 fe:00:10952854 0 EOF\n",
                 std::nullopt},
        // A holder in another pid namespace, or one that has gone, is listed as 0 or -1.
        ListCase{"HolderNotVisible", "1: FLOCK  ADVISORY  WRITE 0 fe:00:10952854 0 EOF\n",
                 std::nullopt},
        ListCase{"OpenFileLock", "1: OFDLCK ADVISORY  WRITE -1 fe:00:10952854 0 EOF\n",
                 std::nullopt},
        // Where the list names another device (btrfs), one match of the inode is enough...
        ListCase{"OtherDeviceOnce", "1: FLOCK  ADVISORY  WRITE 31 00:2a:10952854 0 EOF\n", 31},
        // ...but two are no answer.
        ListCase{"OtherDeviceTwice",
                 "1: FLOCK  ADVISORY  WRITE 31 00:2a:10952854 0 EOF\n"
                 "2: FLOCK  ADVISORY  WRITE 32 00:2b:10952854 0 EOF\n",
                 std::nullopt},
        ListCase{"NoLastLineEnd", "1: FLOCK  ADVISORY  WRITE 41 fe:00:10952854 0 EOF", 41},
        ListCase{"Torn", "1: FLOCK  ADVISORY  WRITE 41 fe:00", std::nullopt},
        ListCase{"NotANumber", "1: FLOCK  ADVISORY  WRITE 4x1 fe:00:10952854 0 EOF\n",
                 std::nullopt},
        ListCase{"Empty", "", std::nullopt}));

// The machine's own list, for a lock this process holds.
TEST(LockHolder, IsThisProcessForItsOwnLock) {
  // mkstemp writes the final name over the X's, so this must be a writable array.
  char name[] = "/tmp/kinroll-holder-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  // Asked while fd is still open: closing the last descriptor releases the flock, and its line
  // leaves the list.
  std::optional<lock_holder::Holder> holder = lock_holder::holder_of(status.st_dev, status.st_ino);
  close(fd);
  unlink(name);
  ASSERT_TRUE(holder.has_value()) << "no line for the lock in /proc/locks";
  EXPECT_EQ(holder->pid, getpid());
  // The kernel keeps at most 15 characters of a process name, so a longer test program name is cut
  // to match.
  EXPECT_EQ(holder->program, std::string(program_invocation_short_name).substr(0, 15));
}

}  // namespace
}  // namespace kinroll::system
