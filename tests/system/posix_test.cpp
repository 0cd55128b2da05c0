// The owned descriptor and the write of all bytes, against real descriptors:
// pipes read slowly under a storm of signals, full pipes, pipes with no
// reader, the always-full /dev/full and closed descriptors.
#include "system/posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

using kinroll::system::posix::FileDescriptor;
using kinroll::system::posix::write_all;
using kinroll::system::posix::WriteResult;

// F_GETFD only reads the descriptor's flags, so the check changes nothing and fails on a number
// that is not open.
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// The extra flags apply to both ends, so O_NONBLOCK makes the read end non-blocking too.
Pipe make_pipe(int flags = 0) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | flags) != 0) ADD_FAILURE() << "pipe2: " << errno;
  return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// The i / 251 term shifts the sequence a little in each stretch, so a lost or repeated block shows
// up in the comparison. With i * 7 alone byte 256 would equal byte 0; here it is 1793, which is 1
// as a byte.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

volatile sig_atomic_t alarms = 0;
// A real handler is needed: an ignored SIGALRM would interrupt nothing, and the default action
// would end the process.
void count_alarm(int) { alarms = alarms + 1; }

// SIGALRM every 200 microseconds to this thread alone, with a handler that
// does not restart calls: a write blocked on a full pipe then comes back
// short, or with EINTR when it had taken nothing yet.
class Interruptions {
 public:
  Interruptions() {
    alarms = 0;
    struct sigaction action {};
    action.sa_handler = count_alarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    // The handler goes in before the timer starts, so that no alarm meets the default action.
    sigaction(SIGALRM, &action, &saved_);
    itimerval every{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    // A zero value stops the timer. This comes before the old action returns, or a late alarm
    // could end the process.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved_, nullptr);
  }
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

 private:
  struct sigaction saved_ {};
};

// Reads a pipe to its end in small slow reads, on a thread that never takes
// the alarms, so that the writer's writes block again and again.
class SlowReader {
 public:
  explicit SlowReader(FileDescriptor read_end) : read_end_(std::move(read_end)) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t old;
    // A new thread inherits the signal mask of its creator, so SIGALRM is blocked just while the
    // thread is made and the old mask comes back afterwards. Blocking it inside the thread would
    // leave a moment in which the thread could take an alarm.
    pthread_sigmask(SIG_BLOCK, &alarm, &old);
    thread_ = std::thread([this] { read_to_end(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  // The reader stops when the pipe ends, so every write end must be closed before this point or
  // the join waits forever.
  ~SlowReader() {
    if (thread_.joinable()) thread_.join();
  }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;

  const std::string& received() {
    thread_.join();
    return received_;
  }

 private:
  void read_to_end() {
    char buffer[4096];
    for (;;) {
      ssize_t got = read(read_end_.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // Zero is the end of the pipe. Another error ends the loop as well, and the missing bytes
      // then fail the comparison.
      if (got <= 0) return;
      received_.append(buffer, static_cast<std::size_t>(got));
      // 4 MiB in reads of at most 4096 bytes makes at least 1024 pauses, together over 51 ms, so
      // the writer stays blocked through many alarms.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  FileDescriptor read_end_;
  // The thread alone appends here until it is joined, and the test reads it after that, so no lock
  // is needed.
  std::string received_;
  std::thread thread_;
};

TEST(WriteAll, TakesEveryShortAndInterruptedWriteToTheEnd) {
  Pipe pipe = make_pipe();
  SlowReader reader(std::move(pipe.read_end));
  std::string bytes = pattern(4 << 20);
  WriteResult result;
  {
    // The alarms last just as long as the write; closing the pipe and checking run undisturbed.
    Interruptions interruptions;
    result = write_all(pipe.write_end.get(), bytes);
  }
  // Closing the write end is what lets the reader see the end of the pipe and finish.
  pipe.write_end.reset();
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.written, bytes.size());
  EXPECT_GT(alarms, 0) << "no write was interrupted, so the test proves nothing";
  EXPECT_TRUE(reader.received() == bytes) << "the reader got " << reader.received().size()
                                          << " bytes, not the " << bytes.size() << " written";
}

// A descriptor to write to, the other end kept open while it is written to
// (if it has one), and how many bytes it takes before it refuses.
struct Target {
  FileDescriptor fd;
  FileDescriptor other_end;
  std::size_t takes = 0;
};

// The pipe starts empty and the write itself fills it: of the 1 << 20 bytes it takes its capacity,
// then refuses. The read end is kept in the target, since closing it would turn EAGAIN into EPIPE.
Target full_non_blocking_pipe() {
  Pipe pipe = make_pipe(O_NONBLOCK);
  auto capacity = static_cast<std::size_t>(fcntl(pipe.read_end.get(), F_GETPIPE_SZ));
  return {std::move(pipe.write_end), std::move(pipe.read_end), capacity};
}

// The temporary pipe dies with this statement, which closes the read end left in it.
Target pipe_without_reader() { return {make_pipe().write_end, {}, 0}; }

Target full_disk() { return {FileDescriptor(open("/dev/full", O_WRONLY | O_CLOEXEC)), {}, 0}; }

// The number still looks valid to FileDescriptor but is no longer open. Nothing may open a
// descriptor before the write, or the number could be in use again.
Target closed_descriptor() {
  Pipe pipe = make_pipe();
  int number = pipe.write_end.get();
  pipe.write_end.reset();
  return {FileDescriptor(number), {}, 0};
}

struct StopCase {
  const char* name;
  // A function rather than a descriptor, so it is opened when the test runs and not when the cases
  // are registered.
  Target (*open)();
  std::size_t size;  // how much is written
  int error;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class WriteAllStops : public testing::TestWithParam<StopCase> {};

TEST_P(WriteAllStops, KeepsWhatWasTakenAndTheErrno) {
  const StopCase& c = GetParam();
  // Without this, the write to a pipe with no reader would end the process by SIGPIPE before it
  // could return EPIPE.
  signal(SIGPIPE, SIG_IGN);
  Target target = c.open();
  ASSERT_NE(target.fd.get(), -1) << "cannot open the descriptor: " << errno;
  errno = 0;
  WriteResult result = write_all(target.fd.get(), pattern(c.size));
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.error, c.error);
  EXPECT_EQ(result.written, target.takes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAllStops,
    testing::Values(StopCase{"AFullPipeKeepsTheShortWriteAndSaysEagain", full_non_blocking_pipe,
                             1 << 20, EAGAIN},
                    StopCase{"APipeWithNoReaderIsEpipe", pipe_without_reader, 100, EPIPE},
                    StopCase{"AFullDiskIsEnospc", full_disk, 4096, ENOSPC},
                    StopCase{"AClosedDescriptorIsEbadf", closed_descriptor, 1, EBADF}));

TEST(WriteAll, NothingToWriteIsCompleteWithoutAWrite) {
  // A write to descriptor -1 would fail with EBADF, so an error of 0 shows that none was made.
  WriteResult result = write_all(-1, "");
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.written, 0u);
}

TEST(FileDescriptor, ClosesWhatItHoldsWhenItGoes) {
  Pipe pipe = make_pipe();
  int number = pipe.read_end.get();
  { FileDescriptor moved = std::move(pipe.read_end); }
  EXPECT_FALSE(is_open(number));
  EXPECT_FALSE(pipe.read_end.valid());
  EXPECT_TRUE(is_open(pipe.write_end.get()));
}

TEST(FileDescriptor, AssignmentClosesTheOldOne) {
  Pipe first = make_pipe();
  Pipe second = make_pipe();
  int old = first.read_end.get();
  int taken = second.read_end.get();
  // The number moves over unchanged; no duplicate of the descriptor is made.
  first.read_end = std::move(second.read_end);
  EXPECT_FALSE(is_open(old));
  EXPECT_EQ(first.read_end.get(), taken);
  EXPECT_TRUE(is_open(taken));
}

TEST(FileDescriptor, ReleaseHandsItOverOpen) {
  Pipe pipe = make_pipe();
  int number = pipe.read_end.release();
  EXPECT_FALSE(pipe.read_end.valid());
  // After release() there is nothing left to close, so reset() must leave the number open. Closing
  // it is then up to the test.
  pipe.read_end.reset();
  EXPECT_TRUE(is_open(number));
  close(number);
}

TEST(FileDescriptor, CloseReportsItsErrno) {
  Pipe pipe = make_pipe();
  EXPECT_EQ(pipe.read_end.close(), 0);
  EXPECT_FALSE(pipe.read_end.valid());
  EXPECT_EQ(pipe.read_end.close(), 0) << "closing none is no failure";
  // Two owners share one number here; closing it through the first makes the second stale, so that
  // its close() has an error to return.
  FileDescriptor stale(pipe.write_end.get());
  ASSERT_EQ(close(pipe.write_end.release()), 0);
  EXPECT_EQ(stale.close(), EBADF);
}

TEST(RetryInterrupted, CallsAgainOnlyAfterEintr) {
  int calls = 0;
  auto interrupted_twice = [&] {
    ++calls;
    if (calls <= 2) {
      errno = EINTR;
      return -1;
    }
    return 5;
  };
  EXPECT_EQ(kinroll::system::posix::retry_interrupted(interrupted_twice), 5);
  EXPECT_EQ(calls, 3);

  // An error other than EINTR must come back after a single call, with errno left for the caller.
  calls = 0;
  auto refused = [&] {
    ++calls;
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(kinroll::system::posix::retry_interrupted(refused), -1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
