/*
 * Drives ordinary system programs such as cat, stty and printf through the end-to-end harness and
 * compares what it reports with what those programs are known to do. A test fills a Launch and
 * hands it to PtySession for a run on a pseudo-terminal, or to run_command for a run with separate
 * output and error streams. Terminal output arrives in pieces, so checks on a session come after a
 * wait for text, quiet or exit. Further tests cover the matcher for one-line failure reports,
 * programs run as another user, the file helpers and the fixed screens.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <optional>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/e2e/harness/program_screens.h"
#include "tests/e2e/harness/pty_session.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

using testing::HasSubstr;
using testing_support::attribute_rows;
using testing_support::color_rows;
using testing_support::text_rows;

// GoogleTest builds a new fixture object for each test, so each one gets a temporary directory of
// its own.
class HarnessTest : public testing::Test {
 protected:
  // Sets program, arguments and working directory and leaves the other fields at their defaults.
  // Tests that need a window size, a fake time or extra environment change the returned copy
  // before they start it.
  Launch launch(std::string program, std::vector<std::string> arguments = {}) {
    Launch result;
    result.program = std::move(program);
    result.arguments = std::move(arguments);
    result.directory = directory_.path();
    return result;
  }

  // As a fixture member it outlives the sessions, which are locals of the test body, so a program
  // never loses its working directory while its session exists.
  TempDirectory directory_;
};

// The terminal is in line mode: it echoes the typed text on row 1, and cat gets the line after
// Enter and writes it again on row 2.
TEST_F(HarnessTest, CatEchoesWhatIsTypedAndEndsAtEndOfInput) {
  PtySession cat(launch("/bin/cat"));
  cat.send("hello");
  cat.send(key::enter);
  // Waits for row 2, cat's own output. Row 1 would prove too little, since the terminal fills it
  // by echo before cat has read anything.
  ASSERT_TRUE(cat.wait_for_text(2, 1, "hello"));
  EXPECT_EQ(cat.row_text(1), "hello");  // the pty's own echo
  // cat's line end may come in a read of its own, after its text.
  ASSERT_TRUE(cat.wait_until([&] { return cat.cursor_row() == 3; }, "the cursor on row 3"));
  EXPECT_EQ(cat.cursor_column(), 1);

  // Ctrl-D on an empty line gives cat a read of zero bytes, which it takes as end of file. After
  // unfinished text it would merely hand that text over, and cat would go on reading.
  cat.send("\x04");
  ASSERT_TRUE(cat.wait_for_exit());
  EXPECT_EQ(cat.exit_status(), 0);
  // One hello is the echo, the other cat's copy. The terminal turns each line feed on its way out
  // into CR LF, hence \r\n although cat writes a bare \n.
  EXPECT_EQ(cat.raw_output(), "hello\r\nhello\r\n");
}

TEST_F(HarnessTest, PictureDecodesColoursBlinkGlyphsAndTheCursor) {
  // The backslashes are doubled so that the printf program, not the compiler, decodes the escapes.
  // In order: alternate screen, cursor to 2,5, bright red on blue for AB, blink added for C, reset
  // to plain green for the block (the three octal bytes are its UTF-8 form), cursor hidden, cursor
  // to 4,1.
  PtySession printf(launch("/usr/bin/printf", {"\\033[?1049h\\033[2;5H\\033[91;44mAB\\033[5mC"
                                               "\\033[0;32m\\342\\226\\210\\033[?25l\\033[4;1H"}));
  ASSERT_TRUE(printf.wait_for_exit());
  testing_support::Picture picture = printf.picture();
  // An attribute is two hex digits, background then foreground. Bright red on blue is 1C; blink
  // adds 80, which makes 9C; after the reset, green on black is 02. Cells never written keep 07,
  // shown as a dot.
  EXPECT_EQ(text_rows(picture, 1, 4) + attribute_rows(picture, 1, 4), R"(01|
02|    ABC█
03|
04|
attributes: .=07 a=1C b=9C c=02
01|
02|....aabc
03|
04|
)");
  // This view gives one character of foreground colour per cell: c for A and B, 2 for the green
  // block. The blinking C reads s instead of c, so blink can be told here too, while the blue
  // background does not appear.
  EXPECT_EQ(color_rows(picture, 1, 4), "01|\n02|    ccs2\n03|\n04|\n");
  // The position is still tracked while the cursor is hidden.
  EXPECT_EQ(picture.cursor_row, 4);
  EXPECT_EQ(picture.cursor_column, 1);
  EXPECT_FALSE(picture.cursor_visible);
  // Still set after the exit, because printf never sends the sequence that leaves the alternate
  // screen.
  EXPECT_TRUE(printf.alternate_screen());
}

TEST_F(HarnessTest, PictureCanBeTakenFromAnOffsetInALargerWindow) {
  Launch wide = launch("/usr/bin/printf", {"\\033[3;11HX\\033[27;90HY"});
  // X and Y go to 3,11 and 27,90, so the window needs at least 27 rows and 90 columns. In a
  // smaller one the terminal would hold the cursor at its edge and Y would land elsewhere.
  wide.rows = 30;
  wide.columns = 100;
  PtySession printf(wide);
  ASSERT_TRUE(printf.wait_for_exit());
  // The arguments are the screen row and column, counted from 1, that become cells[0][0]. Y at
  // 27,90 therefore falls on cells[24][79], since 27 - 3 = 24 and 90 - 11 = 79, the far corner of
  // a 25 by 80 picture.
  testing_support::Picture picture = printf.picture(3, 11);
  EXPECT_EQ(picture.cells[0][0].glyph, U'X');
  EXPECT_EQ(picture.cells[24][79].glyph, U'Y');
  // The cursor counts from 1 relative to the offset. After Y it stands on screen column 91, and 91
  // - 11 + 1 = 81, one past the picture's last column: the position is not clamped to the picture.
  EXPECT_EQ(picture.cursor_row, 25);
  EXPECT_EQ(picture.cursor_column, 81);
}

TEST_F(HarnessTest, WindowSizeReachesTheProgramAndResizeChangesIt) {
  Launch tall = launch("/bin/stty", {"size"});
  tall.rows = 30;
  tall.columns = 100;
  PtySession stty(tall);
  // stty size asks its terminal for the dimensions and prints rows before columns, so this shows
  // that the size was in place when the program looked.
  ASSERT_TRUE(stty.wait_for_text(1, 1, "30 100"));

  PtySession cat(launch("/bin/cat"));
  cat.resize(26, 90);
  // window_size gives the size held by the terminal device. The long line below checks the other
  // half, that the emulated screen was widened as well.
  EXPECT_EQ(cat.window_size().ws_row, 26);
  EXPECT_EQ(cat.window_size().ws_col, 90);
  // Exactly as wide as the resized window. Had the screen stayed narrower, the tail would wrap and
  // row 2 would not be empty. No Enter follows, so the text on screen is the echo alone.
  std::string line(90, 'x');
  cat.send(line);
  ASSERT_TRUE(cat.wait_for_text(1, 1, line));
  EXPECT_EQ(cat.row_text(2), "");
}

TEST_F(HarnessTest, ProgramsRunInTheGivenDirectoryWithAFixedEnvironment) {
  PtySession pwd(launch("/bin/pwd"));
  ASSERT_TRUE(pwd.wait_for_exit());
  // An exact comparison, which also requires that the path of the temporary directory is the one
  // pwd prints, with no symbolic link left to resolve.
  EXPECT_EQ(pwd.raw_output(), directory_.path().string() + "\r\n");

  PtySession env(launch("/usr/bin/env"));
  ASSERT_TRUE(env.wait_for_exit());
  // Substring checks, because env lists the other variables too. TZ=UTC keeps the program's
  // calendar day equal to one a test computes with gmtime_r, as the birthday cases for hostile
  // record files do.
  EXPECT_THAT(env.raw_output(), HasSubstr("TERM=xterm-256color\r\n"));
  EXPECT_THAT(env.raw_output(), HasSubstr("TZ=UTC\r\n"));
}

TEST_F(HarnessTest, FakeTimeSetsTheProgramsDate) {
  Launch dated = launch("/bin/date", {"+%m-%d-%Y"});
  // Given as year-month-day and time, while date prints month-day-year. Only the day is compared,
  // so the seconds that pass during start-up do not matter.
  dated.fake_time = "2026-05-07 10:00:00";
  PtySession date(dated);
  ASSERT_TRUE(date.wait_for_exit());
  EXPECT_EQ(date.raw_output(), "05-07-2026\r\n");
}

TEST_F(HarnessTest, ExitBySignalIsReportedAboveOneHundredTwentyEight) {
  PtySession cat(launch("/bin/cat"));
  // Checked first so that the signal goes to a live cat; a program that had already ended would
  // give an exit status of its own.
  ASSERT_TRUE(cat.running());
  cat.signal(SIGTERM);
  ASSERT_TRUE(cat.wait_for_exit());
  // The shell's convention: SIGTERM is 15, so the status is 143. A normal exit gives the program's
  // own code, such as 0 for cat at end of input.
  EXPECT_EQ(cat.exit_status(), 128 + SIGTERM);
}

// Terminal settings belong to the terminal and not to the process, so what stty changes can still
// be read after it has exited. The initial set is the one from before the program changed
// anything.
TEST_F(HarnessTest, TerminalSettingsAreReadableBeforeAndAfter) {
  PtySession stty(launch("/bin/stty", {"raw", "-echo"}));
  ASSERT_TRUE(stty.wait_for_exit());
  EXPECT_TRUE(stty.initial_termios().c_lflag & ECHO);
  // ICANON is the line mode that the cat tests rely on for echo by line and for Ctrl-D.
  EXPECT_TRUE(stty.initial_termios().c_lflag & ICANON);
  EXPECT_FALSE(stty.current_termios().c_lflag & ECHO);
  // describe turns the settings into a comparable value. Tests that expect a program to restore
  // its terminal compare the same two values for equality.
  EXPECT_NE(describe(stty.initial_termios()), describe(stty.current_termios()));
}

TEST_F(HarnessTest, FailedWaitsNameWhatWasAwaitedAndShowTheScreen) {
  PtySession cat(launch("/bin/cat"));
  // No Enter is sent, so cat gets nothing and the echo stays the whole screen: shown on row 1,
  // with the cursor behind it.
  cat.send("shown");
  ASSERT_TRUE(cat.wait_for_text(1, 1, "shown"));

  // Nothing more will be written, so the wait has to run out. The short limit replaces the default
  // one, and the result carries the message instead of ending the test.
  testing::AssertionResult text = cat.wait_for_text(1, 1, "never", milliseconds{50});
  EXPECT_FALSE(text);
  // The message must hold three things: the awaited text with its place, whether the program still
  // runs, and the screen as it was when time ran out.
  EXPECT_THAT(text.message(), HasSubstr("\"never\" at row 1, column 1"));
  EXPECT_THAT(text.message(), HasSubstr("still running"));
  EXPECT_THAT(text.message(), HasSubstr("01|shown\n"));

  testing::AssertionResult screen = cat.wait_for_screen("text:\n01|other\n", milliseconds{50});
  EXPECT_FALSE(screen);
  // A wait for a whole screen reports the differing row as a pair, expected above shown.
  EXPECT_THAT(screen.message(), HasSubstr("  expected: 01|other\n  shown:    01|shown\n"));
  // Five letters from column 1 leave the cursor on column 6.
  EXPECT_THAT(screen.message(), HasSubstr("cursor 1,6 visible"));
}

TEST_F(HarnessTest, QuietWaitReturnsOnceOutputStops) {
  PtySession cat(launch("/bin/cat"));
  cat.send("x");
  // The argument is how long the output must stay silent, not how long to wait at most. The next
  // check holds only if the echo of x was taken in before the wait returned.
  EXPECT_TRUE(cat.wait_for_quiet(milliseconds{30}));
  EXPECT_EQ(cat.raw_output(), "x");
}

TEST_F(HarnessTest, CommandsGetTheInputAndKeepStdoutAndStderrApart) {
  // No terminal is involved here, so nothing is echoed and \n stays a bare \n. The shell's cat
  // ends when its input is closed, and only then do the echo to stderr and the exit with 3 follow,
  // so run_command has to close the input after the text.
  CommandResult result =
      run_command(launch("/bin/sh", {"-c", "cat; echo oops >&2; exit 3"}), "typed\n");
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.out, "typed\n");
  EXPECT_EQ(result.err, "oops\n");
}

// More than a pipe holds, to a program that never reads: the rest is dropped
// and the run ends with the program, not at the deadline.
TEST_F(HarnessTest, ACommandThatStopsReadingEndsTheInput) {
  // 1 << 20 is 1048576 bytes against the 65536 a Linux pipe holds by default, so the write cannot
  // finish on its own. Once the program is gone, writing to the pipe fails, and that must not
  // count as a failed run.
  CommandResult result = run_command(launch("/bin/true"), std::string(1 << 20, 'n'));
  EXPECT_EQ(result.exit_status, 0);
}

// A variable of whoever runs the tests never reaches the program: getenv
// takes the first entry of a name, so one passed on would beat the test's.
TEST_F(HarnessTest, CommandsGetTheHarnessEnvironmentAlone) {
  const char* lang = getenv("LANG");
  // Copied before setenv is called, because setenv may invalidate the pointer from getenv. The
  // optional keeps an unset LANG apart from an empty one, so that the restore below can tell them
  // apart.
  const std::optional<std::string> own_lang =
      lang ? std::optional<std::string>(lang) : std::nullopt;
  // These go into the test process itself, the parent of the programs started below; a harness
  // that passed its own environment on would hand over both.
  ASSERT_EQ(setenv("KINROLL_CODEPAGE", "852", 1), 0);
  ASSERT_EQ(setenv("LANG", "C", 1), 0);
  Launch env = launch("/usr/bin/env");
  // Differs from the parent's LANG=C, so the output shows which of the two reached the program.
  env.environment = {"LANG=C.UTF-8"};
  // The two runs differ in whether an input is given, and the environment must be the same for
  // both.
  CommandResult piped = run_command(env, "");
  CommandResult quiet = run_command(env);
  // The environment is shared by all tests in the process, so it is put back before the results
  // are judged, once both programs have run.
  unsetenv("KINROLL_CODEPAGE");
  if (own_lang) {
    setenv("LANG", own_lang->c_str(), 1);
  } else {
    unsetenv("LANG");
  }
  for (const CommandResult& result : {piped, quiet}) {
    EXPECT_THAT(result.out, testing::Not(HasSubstr("KINROLL_CODEPAGE")));
    // The newline matters: LANG=C alone is also the beginning of LANG=C.UTF-8 and would be found
    // in a correct result.
    EXPECT_THAT(result.out, testing::Not(HasSubstr("LANG=C\n")));
    EXPECT_THAT(result.out, HasSubstr("LANG=C.UTF-8\n"));
  }
}

// One input for the OneReport matcher and the verdict expected of it. The cases fill it by
// position, so the order of the fields has to stay.
struct ReportCase {
  const char* name;
  std::string err;
  // The message handed to OneReport; an empty one accepts any message.
  std::string message;
  bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase. Failures then print the case's name.
void PrintTo(const ReportCase& report, std::ostream* out) { *out << report.name; }

class OneReportMatch : public testing::TestWithParam<ReportCase> {};

TEST_P(OneReportMatch, TakesTheWholeLineAndNothingElse) {
  // Matches turns the matcher into a yes-or-no function, which lets one test body cover both the
  // texts that must match and those that must not.
  EXPECT_EQ(testing::Matches(OneReport(GetParam().message))(GetParam().err), GetParam().matches);
}

// The two blanks after KINROLL belong to the format, and so do the upper-case hex digits and the
// final newline.
const std::string kLine = "Disk full in module KINROLL  at address 0012:00A4\n";

// Each false case breaks one rule: the newline is required, nothing may precede or follow the
// line, hex digits are upper case and the module must be KINROLL. An empty message frees the
// message part but still allows just one line. In the last case a dot stands where the text has a
// slash; taken as a pattern it would match, taken literally it must not.
INSTANTIATE_TEST_SUITE_P(
    Lines, OneReportMatch,
    testing::Values(ReportCase{"TheLine", kLine, "Disk full", true},
                    ReportCase{"AnyMessage", kLine, "", true},
                    ReportCase{"OtherMessage", kLine, "File not found", false},
                    ReportCase{"NoNewline", kLine.substr(0, kLine.size() - 1), "Disk full", false},
                    ReportCase{"SecondLine", kLine + kLine, "Disk full", false},
                    ReportCase{"AnyMessageIsOneLine", kLine + kLine, "", false},
                    ReportCase{"TextBefore", "kinroll: " + kLine, "Disk full", false},
                    ReportCase{"LowerCaseAddress",
                               "Disk full in module KINROLL  at address 0012:00a4\n", "Disk full",
                               false},
                    ReportCase{"OtherModule", "Disk full in module KINRANK  at address 0012:00A4\n",
                               "Disk full", false},
                    ReportCase{"MessageTakenLiterally",
                               "Path/File access error in module KINROLL  at address 0012:00A4\n",
                               "Path.File access error", false}));

// A program under a folder closed to others, as a clone in /root (0700) is.
class ClosedFolder : public testing::Test {
 protected:
  // The script itself is open to everyone with 0755, so the 0700 on the top folder is what keeps
  // others out: without search permission there, nothing below it can be reached. The owner can
  // still read and write it.
  void SetUp() override {
    std::filesystem::create_directory(directory_ / "bin");
    // Prints the numeric id of the user it runs as, which tells a test who really ran it.
    write_file(program_, "#!/bin/sh\nid -u\n");
    std::filesystem::permissions(program_, std::filesystem::perms(0755));
    std::filesystem::permissions(directory_.path(), std::filesystem::perms(0700));
  }

  TempDirectory directory_;
  // Must be declared after directory_: members are initialised in the order of declaration, and
  // this path is built from the directory.
  std::string program_ = (directory_ / "bin" / "program").string();
};

TEST_F(ClosedFolder, EveryoneReachesTheProgramThroughACopyInAnOpenFolder) {
  std::string copy = reachable_by_all(program_);
  // Ends the test if the path came back unchanged, because the comparison of contents would then
  // compare the file with itself.
  ASSERT_NE(copy, program_);
  EXPECT_EQ(read_file(copy), read_file(program_));
  EXPECT_EQ(reachable_by_all(program_), copy) << "one copy for the process";
  // Walks from the copy up through its folders and stops at the root, whose parent is itself. For
  // a copy at /a/b/program it checks program, b and a. On the file the bit means others may run
  // it, on a folder that they may pass through.
  for (std::filesystem::path path = copy; path != path.parent_path(); path = path.parent_path()) {
    EXPECT_TRUE((std::filesystem::status(path).permissions() &
                 std::filesystem::perms::others_exec) != std::filesystem::perms::none)
        << path;
  }
  // A program that everyone can already reach comes back under its own path, without a copy.
  std::string open_program = "/bin/sh";
  EXPECT_EQ(reachable_by_all(open_program), open_program);
}

// Has to be neither root nor the owner of the files, since a 0700 folder does not shut those out.
constexpr uid_t kStranger = 4409;

TEST_F(ClosedFolder, AnotherUserRunsItAsThemselves) {
  // Switching to another user id takes root's rights, so without them the test is skipped.
  KINROLL_SKIP_UNLESS_ROOT("runs a program as another user");
  // Makes sure the plain path is closed to the other user. If they could run it directly, the
  // success below would say nothing about the way round the closed folder.
  EXPECT_FALSE(user_can_run({kStranger, {}}, program_)) << "the folder is not closed to them";
  Launch launch;
  launch.program = program_;
  // The other user has to be able to enter the working directory, and the temporary one is closed
  // to them.
  launch.directory = "/";
  CommandResult ran = run_command(as_user({kStranger, {}}, launch));
  EXPECT_EQ(ran.exit_status, 0) << ran.err;
  // The script's id -u must print 4409, which shows that the user was really switched and not
  // merely that the program ran.
  EXPECT_EQ(ran.out, std::to_string(kStranger) + "\n");
}

// Whatever folder the build lies in, each program under test runs as another user.
TEST(OtherUsers, RunEachProgramUnderTest) {
  KINROLL_SKIP_UNLESS_ROOT("runs the programs as another user");
  // The paths are fixed when the tests are built. EXPECT with the program's name in the message
  // lets the loop go on, so one run shows every program that fails.
  for (const char* program : {KINROLL_BINARY, KINRANK_BINARY, OWNLABEL_BINARY}) {
    Launch launch;
    launch.program = program;
    launch.arguments = {"--version"};
    launch.directory = "/";
    CommandResult ran = run_command(as_user({kStranger, {}}, launch));
    EXPECT_EQ(ran.exit_status, 0) << program << ": " << ran.err;
  }
}

// The count stands between blanks on the first line. The empty third field still gets its own CR
// LF; without it a reader that takes five lines per record would slip by one from there on.
TEST(FilesTest, RecordFileHasCountLineAndFiveCrLfLinesPerRecord) {
  EXPECT_EQ(record_file({}), " 0 \r\n");
  EXPECT_EQ(record_file({{"A", "B", "", "5/7", "P"}}), " 1 \r\nA\r\nB\r\n\r\n5/7\r\nP\r\n");
}

TEST(FilesTest, FilesAreWrittenAndReadBackByteForByte) {
  TempDirectory directory;
  // NUL, CR LF and Ctrl-Z are bytes that text handling tends to cut or change. The explicit length
  // of 5 is needed because the string would otherwise end at the NUL, after the a.
  write_file(directory / "data", std::string("a\0\r\n\x1a", 5));
  EXPECT_EQ(read_file(directory / "data"), std::string("a\0\r\n\x1a", 5));
  // An absent file gives this marker instead of an empty string, so a comparison can tell it from
  // an empty file.
  EXPECT_EQ(read_file(directory / "absent"), "<missing>");
}

// The fixed screens the end-to-end tests build on, as the pictures they are.
TEST(ExpectedScreens, AddressBookTitleScreen) {
  // The second grid gives the foreground colour of each glyph in the first and stays blank where
  // the cell is blank. The frame is green, 2, and the seven words alternate between f and b. The
  // frame ends on row 24, leaving row 25 empty.
  EXPECT_EQ(screen_text(kinroll::title_screen().picture()), R"(text:
01|████████████████████████████████████████████████████████████████████████████████
02|███████████████████████████████***   KINROLL   ***██████████████████████████████
03|████████████████████████████████████████████████████████████████████████████████
04|██                                                                            ██
05|██                                                                            ██
06|██                                                                            ██
07|██                                                                            ██
08|██                 Kinsfolk                                                   ██
09|██                 In                                                         ██
10|██                 Neat                                                       ██
11|██                 Rolls                                                      ██
12|██                 Of                                                         ██
13|██                 Lasting                                                    ██
14|██                 Letters                                                    ██
15|██                                                                            ██
16|██                                                                            ██
17|██                                                                            ██
18|██                                                                            ██
19|██                                                                            ██
20|██                                                                            ██
21|██                                                                            ██
22|██                                                                            ██
23|██                                                                            ██
24|████████████████████████████████████████████████████████████████████████████████
25|
colors:
01|22222222222222222222222222222222222222222222222222222222222222222222222222222222
02|2222222222222222222222222222222fff   fffffff   fff222222222222222222222222222222
03|22222222222222222222222222222222222222222222222222222222222222222222222222222222
04|22                                                                            22
05|22                                                                            22
06|22                                                                            22
07|22                                                                            22
08|22                 ffffffff                                                   22
09|22                 bb                                                         22
10|22                 ffff                                                       22
11|22                 bbbbb                                                      22
12|22                 ff                                                         22
13|22                 bbbbbbb                                                    22
14|22                 fffffff                                                    22
15|22                                                                            22
16|22                                                                            22
17|22                                                                            22
18|22                                                                            22
19|22                                                                            22
20|22                                                                            22
21|22                                                                            22
22|22                                                                            22
23|22                                                                            22
24|22222222222222222222222222222222222222222222222222222222222222222222222222222222
25|
cursor hidden
)");
}

TEST(ExpectedScreens, AddressBookMenuInCyan) {
  // The colour passed in applies to the prompt and the choices; frame and title keep 2 and f. The
  // prompt starts in column 20 and its question mark is the 31st character, in column 50; one
  // blank follows, so the cursor waits at 8,52. Tests that step back to the menu recognise it by
  // this prompt on row 8.
  EXPECT_EQ(screen_text(kinroll::menu(kinroll::kCyan).picture()), R"(text:
01|████████████████████████████████████████████████████████████████████████████████
02|███████████████████████████████***   KINROLL   ***██████████████████████████████
03|████████████████████████████████████████████████████████████████████████████████
04|██                                                                            ██
05|██                                                                            ██
06|██                                                                            ██
07|██                                                                            ██
08|██                 ENTER THE MODE NUMBER NEEDED  ?                            ██
09|██                                                                            ██
10|██                                                                            ██
11|██                      1 = RECALL BY NAME                                    ██
12|██                                                                            ██
13|██                      2 = RECALL BY DATE                                    ██
14|██                                                                            ██
15|██                      3 = INPUT NEW FILE                                    ██
16|██                                                                            ██
17|██                      4 = REVISE FILE                                       ██
18|██                                                                            ██
19|██                      5 = DELETE FILE                                       ██
20|██                                                                            ██
21|██                      6 = address envelope                                  ██
22|██                                                                            ██
23|██                      9 = Exit                                              ██
24|████████████████████████████████████████████████████████████████████████████████
25|
colors:
01|22222222222222222222222222222222222222222222222222222222222222222222222222222222
02|2222222222222222222222222222222fff   fffffff   fff222222222222222222222222222222
03|22222222222222222222222222222222222222222222222222222222222222222222222222222222
04|22                                                                            22
05|22                                                                            22
06|22                                                                            22
07|22                                                                            22
08|22                 bbbbb bbb bbbb bbbbbb bbbbbb  b                            22
09|22                                                                            22
10|22                                                                            22
11|22                      b b bbbbbb bb bbbb                                    22
12|22                                                                            22
13|22                      b b bbbbbb bb bbbb                                    22
14|22                                                                            22
15|22                      b b bbbbb bbb bbbb                                    22
16|22                                                                            22
17|22                      b b bbbbbb bbbb                                       22
18|22                                                                            22
19|22                      b b bbbbbb bbbb                                       22
20|22                                                                            22
21|22                      b b bbbbbbb bbbbbbbb                                  22
22|22                                                                            22
23|22                      b b bbbb                                              22
24|22222222222222222222222222222222222222222222222222222222222222222222222222222222
25|
cursor 8,52 visible
)");
}

TEST(ExpectedScreens, FrameOfTheSorterAndTheReturnAddressMaker) {
  // The same border as the address book's, but with row 2 filled, since no title is set into it.
  // Two columns on each side leave columns 3 to 78 of rows 4 to 23 free for a program's own text.
  EXPECT_EQ(screen_text(programs::frame().picture()), R"(text:
01|████████████████████████████████████████████████████████████████████████████████
02|████████████████████████████████████████████████████████████████████████████████
03|████████████████████████████████████████████████████████████████████████████████
04|██                                                                            ██
05|██                                                                            ██
06|██                                                                            ██
07|██                                                                            ██
08|██                                                                            ██
09|██                                                                            ██
10|██                                                                            ██
11|██                                                                            ██
12|██                                                                            ██
13|██                                                                            ██
14|██                                                                            ██
15|██                                                                            ██
16|██                                                                            ██
17|██                                                                            ██
18|██                                                                            ██
19|██                                                                            ██
20|██                                                                            ██
21|██                                                                            ██
22|██                                                                            ██
23|██                                                                            ██
24|████████████████████████████████████████████████████████████████████████████████
25|
colors:
01|22222222222222222222222222222222222222222222222222222222222222222222222222222222
02|22222222222222222222222222222222222222222222222222222222222222222222222222222222
03|22222222222222222222222222222222222222222222222222222222222222222222222222222222
04|22                                                                            22
05|22                                                                            22
06|22                                                                            22
07|22                                                                            22
08|22                                                                            22
09|22                                                                            22
10|22                                                                            22
11|22                                                                            22
12|22                                                                            22
13|22                                                                            22
14|22                                                                            22
15|22                                                                            22
16|22                                                                            22
17|22                                                                            22
18|22                                                                            22
19|22                                                                            22
20|22                                                                            22
21|22                                                                            22
22|22                                                                            22
23|22                                                                            22
24|22222222222222222222222222222222222222222222222222222222222222222222222222222222
25|
cursor hidden
)");
}

}  // namespace
}  // namespace e2e
