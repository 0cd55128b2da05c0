// The exit status of every way the three programs end, so that a shell can
// tell a failure from success: in the pty, and with the keys from a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kRecords = record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")});

struct Ending {
  std::string name;
  std::string program;
  bool with_records;
  std::function<void(PtySession&)> drive;  // up to the program's end
  int status;
};

void press_any_key_after(PtySession& session, std::string_view text) {
  EXPECT_TRUE(wait_for_anywhere(session, text));
  session.send(" ");
}

std::vector<Ending> endings() {
  auto ownlabel_to_last_prompt = [](PtySession& session) {
    EXPECT_TRUE(session.wait_for_text(11, 9, "Enter Your Name ? "));
    session.send("ME\r2 ROAD\r");
    EXPECT_TRUE(session.wait_for_text(13, 4, "Enter City State Zip ? "));
  };
  return {
      {"KinrollMenuNine", KINROLL_BINARY, true,
       [](PtySession& session) {
         kinroll_to_menu(session);
         session.send("9\r");
       },
       0},
      {"KinrollFileNotFound", KINROLL_BINARY, false,
       [](PtySession& session) { press_any_key_after(session, "Hit any key to return to system"); },
       1},
      {"KinrollBreak", KINROLL_BINARY, true,
       [](PtySession& session) {
         kinroll_to_menu(session);
         session.send(key::ctrl_c);
         press_any_key_after(session, "Hit any key to return to system");
       },
       130},
      {"KinrankSorted", KINRANK_BINARY, true,
       [](PtySession& session) {
         press_any_key_after(session, "Press Any Key to Start the Sorting");
         EXPECT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
         session.send(" ");
       },
       0},
      {"KinrankFileNotFound", KINRANK_BINARY, false,
       [](PtySession& session) {
         press_any_key_after(session, "Press Any Key to Start the Sorting");
         press_any_key_after(session, "Hit any key to return to system");
       },
       1},
      {"OwnlabelWritten", OWNLABEL_BINARY, false,
       [ownlabel_to_last_prompt](PtySession& session) {
         ownlabel_to_last_prompt(session);
         session.send("TOWN\r");
         EXPECT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
         session.send(" ");
       },
       0},
      {"OwnlabelBreak", OWNLABEL_BINARY, false,
       [ownlabel_to_last_prompt](PtySession& session) {
         ownlabel_to_last_prompt(session);
         session.send(key::ctrl_c);
         press_any_key_after(session, "Hit any key to return to system");
       },
       130},
  };
}

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class ExitStatus : public testing::TestWithParam<Ending> {};

TEST_P(ExitStatus, TellsHowTheProgramEnded) {
  TempDirectory directory;
  if (GetParam().with_records) write_file(directory / "kinroll.fls", kRecords);
  Launch launch;
  launch.program = GetParam().program;
  launch.directory = directory.path();
  PtySession session(launch);
  GetParam().drive(session);
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), GetParam().status);
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitStatus, testing::ValuesIn(endings()));

struct Finished {
  int status = -1;
  std::string errors;  // what the program wrote on stderr
};

// Runs a program with the keys from a pipe that then ends, and no terminal at all.
Finished run_piped(const std::string& program, const fs::path& directory, std::string_view keys) {
  int keys_pipe[2];
  int errors_pipe[2];
  if (pipe2(keys_pipe, O_CLOEXEC) != 0 || pipe2(errors_pipe, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(keys_pipe[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(errors_pipe[1], 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys_pipe[0]);
  close(errors_pipe[1]);
  EXPECT_EQ(write(keys_pipe[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  close(keys_pipe[1]);
  Finished finished;
  char buffer[4096];
  for (ssize_t got; (got = read(errors_pipe[0], buffer, sizeof buffer)) > 0;) {
    finished.errors.append(buffer, static_cast<std::size_t>(got));
  }
  close(errors_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

struct PipedCase {
  std::string name;
  std::string program;
  std::string keys;
  int status;
  std::string records_after;  // what kinroll.fls holds afterwards
};

void PrintTo(const PipedCase& piped, std::ostream* os) { *os << piped.name; }

class PipedExitStatus : public testing::TestWithParam<PipedCase> {};

// Keys that run out before the program's end (`kinrank < /dev/null`) are a failure.
TEST_P(PipedExitStatus, EndOfTheKeysBeforeTheEndIsAFailure) {
  TempDirectory directory;
  const std::string unsorted = record_file({person("BOB", "2/2/1960"), person("ANN", "1/1/1950")});
  write_file(directory / "kinroll.fls", unsorted);
  Finished finished = run_piped(GetParam().program, directory.path(), GetParam().keys);
  EXPECT_EQ(finished.status, GetParam().status) << finished.errors;
  EXPECT_EQ(read_file(directory / "kinroll.fls"),
            GetParam().records_after.empty() ? unsorted : GetParam().records_after);
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, PipedExitStatus,
    testing::Values(PipedCase{"KinrankNoKeys", KINRANK_BINARY, "", 1, ""},
                    PipedCase{"KinrankOneKey", KINRANK_BINARY, " ", 1,
                              record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")})},
                    PipedCase{"KinrankBothKeys", KINRANK_BINARY, "  ", 0,
                              record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")})},
                    PipedCase{"KinrollNoKeys", KINROLL_BINARY, "", 1, ""},
                    PipedCase{"KinrollMenuNine", KINROLL_BINARY, " 9\r", 0, ""},
                    PipedCase{"KinrollBreak", KINROLL_BINARY, " \x03", 130, ""},
                    PipedCase{"OwnlabelNoKeys", OWNLABEL_BINARY, "", 1, ""}));

}  // namespace
}  // namespace e2e
