// The exit status of every way the three programs end, so that a shell can
// tell a failure from success: in the pty, and with the keys from a pipe.

#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The two people stand in name order here, unlike the BOB-first file of the piped test, as these
// cases check how a program ends and not what it writes.
const std::string kRecords = record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")});

// One row of the pty test: which program to start, whether it finds a data file, the keys that
// bring it to its end and the status it must then give.
struct Ending {
  std::string name;
  std::string program;
  bool with_records;
  std::function<void(PtySession&)> drive;  // up to the program's end
  int status;
};

// Waits before it sends, so that the key answers this prompt and not an earlier one. A missing
// text is recorded as a failure, but the key is still sent and the drive goes on.
void press_any_key_after(PtySession& session, std::string_view text) {
  EXPECT_TRUE(wait_for_anywhere(session, text));
  session.send(" ");
}

// A normal end is 0, a reported error 1 and a break 130, which is the shell's convention of 128
// plus the signal number, SIGINT being 2.
std::vector<Ending> endings() {
  // Stops with the last question unanswered, so that one case can finish the label and the other
  // break off at the same point. The cases capture it by value because their functions run after
  // endings() has returned.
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

// GoogleTest finds this by argument lookup and shows the name; without it a failure would print
// the struct as raw bytes.
void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class ExitStatus : public testing::TestWithParam<Ending> {};

TEST_P(ExitStatus, TellsHowTheProgramEnded) {
  TempDirectory directory;
  // The file must be there before the session starts; the not-found cases rely on its absence.
  if (GetParam().with_records) write_file(directory / "kinroll.fls", kRecords);
  Launch launch;
  launch.program = GetParam().program;
  launch.directory = directory.path();
  PtySession session(launch);
  GetParam().drive(session);
  // The status means something only once the program has ended, so a program that hangs stops the
  // test here.
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), GetParam().status);
  // However it ended, the program must hand the terminal back with the settings it found.
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
}

INSTANTIATE_TEST_SUITE_P(Endings, ExitStatus, testing::ValuesIn(endings()));

// Runs a program with the keys from a pipe that then ends, and no terminal at all.
CommandResult run_piped(const std::string& program, const fs::path& directory,
                        std::string_view keys) {
  Launch launch;
  launch.program = program;
  launch.directory = directory;
  return run_command(launch, keys);
}

struct PipedCase {
  std::string name;
  std::string program;
  std::string keys;
  int status;
  // Empty stands for the file unchanged, not for an empty file.
  std::string records_after;                 // what kinroll.fls holds afterwards
  // A plain string becomes an equality matcher, so "" demands that nothing was written and
  // "*Break*\n" is literal text, not a pattern.
  testing::Matcher<const std::string&> err;  // all it wrote on stderr
};

void PrintTo(const PipedCase& piped, std::ostream* os) { *os << piped.name; }

class PipedExitStatus : public testing::TestWithParam<PipedCase> {};

// Keys that run out before the program's end (`kinrank < /dev/null`) are a
// failure, and one line says that the program needs a terminal.
TEST_P(PipedExitStatus, EndOfTheKeysBeforeTheEndIsAFailure) {
  TempDirectory directory;
  // BOB comes before ANN so that a sort shows: a run that saved one leaves ANN first, any other
  // leaves these bytes.
  const std::string unsorted = record_file({person("BOB", "2/2/1960"), person("ANN", "1/1/1950")});
  write_file(directory / "kinroll.fls", unsorted);
  CommandResult finished = run_piped(GetParam().program, directory.path(), GetParam().keys);
  EXPECT_EQ(finished.exit_status, GetParam().status) << finished.err;
  EXPECT_THAT(finished.err, GetParam().err);
  EXPECT_EQ(read_file(directory / "kinroll.fls"),
            GetParam().records_after.empty() ? unsorted : GetParam().records_after);
}

const std::string kKinrankRanOut =
    "kinrank: the keys ran out before the end, as it needs a terminal\n";

// With one key kinrank has already saved the sorted file when it fails for want of the second, so
// status 1 goes with changed records. The byte \x03 is Ctrl-C, here read from the pipe.
INSTANTIATE_TEST_SUITE_P(
    Pipes, PipedExitStatus,
    testing::Values(
        PipedCase{"KinrankNoKeys", KINRANK_BINARY, "", 1, "", kKinrankRanOut},
        PipedCase{"KinrankOneKey", KINRANK_BINARY, " ", 1,
                  record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")}),
                  kKinrankRanOut},
        PipedCase{"KinrankBothKeys", KINRANK_BINARY, "  ", 0,
                  record_file({person("ANN", "1/1/1950"), person("BOB", "2/2/1960")}), ""},
        PipedCase{"KinrollNoKeys", KINROLL_BINARY, "", 1, "",
                  testing::AllOf(testing::StartsWith("kinroll: the keys ran out before the end, "
                                                     "as it needs a terminal; --upcoming, "),
                                 testing::HasSubstr(", --envelopes"),
                                 testing::EndsWith(" run without one\n"))},
        PipedCase{"KinrollMenuNine", KINROLL_BINARY, " 9\r", 0, "", ""},
        PipedCase{"KinrollBreak", KINROLL_BINARY, " \x03", 130, "", "*Break*\n"},
        PipedCase{"OwnlabelNoKeys", OWNLABEL_BINARY, "", 1, "",
                  "ownlabel: the keys ran out before the end, as it needs a terminal\n"}));

}  // namespace
}  // namespace e2e
