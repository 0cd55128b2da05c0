// A shell command ended by a signal: the files it named go with it, the
// others stay, and the shell sees the signal's own status.

#include "system/signal_endings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/scratch_files.h"

namespace kinroll::system {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// Runs `body` in a child process and gives how it ended: 128 + n for signal n.
int ending_of(const std::function<void()>& body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

struct EndingCase {
  const char* name;
  int signal_number;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class SignalEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(SignalEnding, RemovesTheFilesBeingWrittenAndEndsAsTheSignalDoes) {
  ScratchDirectory directory;
  std::string written = (directory / ".out.vcf.1.AbCdEf").string();
  std::string saved = (directory / ".out.vcf.1.GhIjKl").string();
  std::string other = (directory / "other").string();
  for (const std::string& path : {written, saved, other}) write_file(path, "x");
  int status = ending_of([&] {
    signal_endings::end_commands_cleanly();
    signal_endings::remove_on_signal(written);
    signal_endings::remove_on_signal(saved);
    signal_endings::forget(saved);  // renamed into place meanwhile
    raise(GetParam().signal_number);
    _exit(0);
  });
  EXPECT_EQ(status, 128 + GetParam().signal_number);
  EXPECT_FALSE(fs::exists(written));
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_TRUE(fs::exists(other));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnding,
                         testing::Values(EndingCase{"Term", SIGTERM}, EndingCase{"Int", SIGINT},
                                         EndingCase{"Hup", SIGHUP}, EndingCase{"Quit", SIGQUIT}));

// A write beyond the file-size limit fails with EFBIG instead of killing the command.
TEST(SignalEndings, AFileSizeLimitIsAWritesError) {
  ScratchDirectory directory;
  std::string path = (directory / "big").string();
  int status = ending_of([&] {
    signal_endings::end_commands_cleanly();
    rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    char bytes[20] = {};
    ssize_t written = write(fd, bytes, sizeof bytes);
    ssize_t beyond = write(fd, bytes, sizeof bytes);
    _exit(written == 10 && beyond < 0 && errno == EFBIG ? 0 : 1);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace kinroll::system
