// Signals from outside the program: a stop and `fg` in a job-control shell
// give the terminal back and take it again with the whole screen, and typing
// goes on where it was; SIGPIPE changes nothing; a screen that would go
// nowhere (stdout redirected) is refused with one line and status 2.

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/harness/expected_screen.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

const Record kAnn = person("ANN", "1/1/1950");

class Signals : public testing::Test {
 protected:
  void SetUp() override { write_file(directory_ / "kinroll.fls", record_file({kAnn})); }

  Launch launch(std::string program, std::vector<std::string> arguments = {}) const {
    Launch launch;
    launch.program = std::move(program);
    launch.arguments = std::move(arguments);
    launch.directory = directory_.path();
    return launch;
  }

  // Mode 1 for ANN, its record, and the way back to the menu.
  static void recall_ann(PtySession& session) {
    EXPECT_TRUE(wait_for_anywhere(session, "INPUT THE NAME TO BE RECALLED? "));
    session.send("ANN\r");
    EXPECT_TRUE(session.wait_for_text(8, 20, "ANN"));
    session.send(" ");
    EXPECT_TRUE(wait_for_anywhere(session, "PRESS ANY KEY"));
    session.send(" ");
    EXPECT_TRUE(session.wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED"));
  }

  TempDirectory directory_;
};

// The stop signal goes to the job as the terminal's Ctrl-Z would send it.
struct StopCase {
  const char* name;
  int signal_number;
  bool terminal_given_back;  // SIGSTOP cannot be caught: only the way back is the program's
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// The kernel's word on the process: stopped by a signal.
bool stopped(pid_t pid) {
  std::string status = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t after_name = status.rfind(')');
  return after_name != std::string::npos && status.substr(after_name + 2, 1) == "T";
}

class StopAndForeground : public Signals, public testing::WithParamInterface<StopCase> {};

TEST_P(StopAndForeground, GivesTheTerminalBackAndTakesItAgainWithTheWholeScreen) {
  // A shell with job control, as the user's: the address book is its job.
  PtySession shell(launch("/bin/bash", {"-c",
                                        "set -m; \"$0\"; echo \"stopped: $?\"; read -r line; fg; "
                                        "echo \"ended: $?\"",
                                        KINROLL_BINARY}));
  kinroll_to_menu(shell);
  shell.send("1");
  ASSERT_TRUE(shell.wait_for_text(8, 52, "1"));
  ASSERT_TRUE(shell.wait_for_quiet());
  const std::string before = screen_text(shell.picture());
  const std::string raw = describe(shell.current_termios());
  pid_t job = shell.foreground_group();
  ASSERT_GT(job, 0);
  ASSERT_NE(job, shell.pid()) << "the program runs as a job of its own";

  kill(-job, GetParam().signal_number);
  ASSERT_TRUE(shell.wait_until([&] { return stopped(job); }, "the job stopped"));
  ASSERT_TRUE(shell.wait_for_quiet());
  if (GetParam().terminal_given_back) {
    EXPECT_FALSE(shell.alternate_screen());
    EXPECT_TRUE(shell.cursor_visible());
    EXPECT_EQ(describe(shell.current_termios()), describe(shell.initial_termios()));
  }

  shell.send("\n");  // the shell's read, then fg
  ASSERT_TRUE(shell.wait_until([&] { return shell.alternate_screen(); }, "the screen again"));
  ASSERT_TRUE(shell.wait_for_screen(before));
  EXPECT_EQ(describe(shell.current_termios()), raw);

  shell.send("\r");  // the "1" typed before the stop is still the answer
  recall_ann(shell);
  shell.send("9\r");
  ASSERT_TRUE(shell.wait_for_exit());
  EXPECT_EQ(shell.exit_status(), 0);
  EXPECT_FALSE(shell.alternate_screen());
  // After SIGSTOP the modes stayed raw; the shell's fg keeps the modes it
  // finds and puts them back itself once the job has ended.
  if (GetParam().terminal_given_back) {
    EXPECT_EQ(describe(shell.current_termios()), describe(shell.initial_termios()));
  }
  EXPECT_EQ(read_file(directory_ / "kinroll.buf"), record_file({kAnn}));
}

INSTANTIATE_TEST_SUITE_P(Stops, StopAndForeground,
                         testing::Values(StopCase{"Sigtstp", SIGTSTP, true},
                                         StopCase{"Sigstop", SIGSTOP, false}));

TEST_F(Signals, SigpipeEndsNothing) {
  PtySession session(launch(KINROLL_BINARY));
  kinroll_to_menu(session);
  session.signal(SIGPIPE);
  ASSERT_TRUE(session.wait_for_quiet());
  EXPECT_TRUE(session.running());
  session.send("1\r");
  recall_ann(session);
  session.send("9\r");
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 0);
}

// Keys from the terminal, the screen into a file: nothing would show.
TEST_F(Signals, OutputRedirectedAwayFromTheTerminalIsRefused) {
  for (const char* program : {KINROLL_BINARY, KINRANK_BINARY, OWNLABEL_BINARY}) {
    PtySession session(launch("/bin/sh", {"-c", "exec \"$0\" > screen.out", program}));
    ASSERT_TRUE(session.wait_for_exit()) << program;
    EXPECT_EQ(session.exit_status(), 2) << program;
    std::string line = session.row_text(1);
    EXPECT_NE(line.find("the output is not a terminal"), std::string::npos) << line;
    EXPECT_EQ(session.row_text(2), "") << "one line";
    EXPECT_EQ(read_file(directory_ / "screen.out"), "") << program;
    EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
    EXPECT_EQ(read_file(directory_ / "kinroll.fls"), record_file({kAnn}));
  }
}

}  // namespace
}  // namespace e2e
