#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"
#include "tests/e2e/harness/other_users.h"
#include "tests/support/privileges.h"

namespace e2e::kinroll {
namespace {

bool holds_open(pid_t pid, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error) == file) return true;
  }
  return false;
}

// Group 1 catches the message. The address is checked for its form only, two groups of four
// capital hex digits, as its value is not known to the tests.
const std::regex kReportLine("(.+) in module KINROLL  at address [0-9A-F]{4}:[0-9A-F]{4}");

class StartupTest : public KinrollTest {
 protected:
  // After the title words the cursor stands at row 15: the report goes on row
  // 16, an empty row, then the key request on row 18.
  testing::AssertionResult shows_failure(std::string_view message) {
    // Waits for the key request on the lower row first, so that the report above it is not read
    // before it has been drawn.
    testing::AssertionResult shown = session_->wait_for_text(18, 1, kHitAnyKey);
    if (!shown) return shown;
    std::string report = cells_text(session_->picture(), 16, 1, 78);
    std::smatch match;
    if (!std::regex_match(report, match, kReportLine)) {
      return testing::AssertionFailure() << "report line: " << report;
    }
    // An empty message accepts whatever wording the report has; the broken-file cases use this.
    if (!message.empty() && match[1].str() != message) {
      return testing::AssertionFailure() << "message: " << match[1] << ", expected " << message;
    }
    // The report just read goes into the expected screen, so its address compares equal to itself
    // while every other cell is still checked.
    ExpectedScreen expected =
        title_screen().put(16, 1, report, kWhite).put(18, 1, kHitAnyKey, kWhite);
    return at_screen(expected);
  }

  static constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
};

TEST_F(StartupTest, TitleScreenWithFrameAndWordsWaitsForAKeyThenShowsTheMenu) {
  // The birthday, 3/3, must not fall on the default start day, or the reminder would come between
  // the title and the menu.
  write_records({person("ANNA FIRST", "3/3/1950")});
  PtySession& session = start();
  EXPECT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  EXPECT_TRUE(session.alternate_screen());

  session.send("x");
  EXPECT_TRUE(at_screen(menu(kWhite)));
  EXPECT_EQ(session.cursor_shape(), 2) << "an underline cursor in overwrite mode";
}

TEST_F(StartupTest, EmptyRecordFileGoesFromTheTitleToTheMenu) {
  write_records({});
  PtySession& session = start();
  ASSERT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session.send(key::enter);
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

// Typed while the shell starts the program, the keys sit in the terminal's
// queue as its cooked settings took them: Enter there has become a line feed,
// which must still end the menu's answer.
TEST_F(StartupTest, KeysTypedBeforeTheStartArriveAsTyped) {
  write_records({person("ANNA FIRST", "3/3/1950")});
  for (std::string_view enter : {"\r", "\n"}) {
    std::filesystem::remove(directory_ / "kinroll.buf");
    typed_ahead_ = "x9" + std::string(enter);
    start();
    EXPECT_TRUE(exits_normally()) << "Enter typed as " << (enter == "\r" ? "CR" : "LF");
    EXPECT_EQ(exit_copy(), records_file()) << "mode 9 wrote its copy";
  }
}

// Only the keys queued before the program took the terminal were cooked: a
// Ctrl-J typed once it runs does nothing, so the answer goes on.
TEST_F(StartupTest, ACtrlJTypedOnceTheProgramRunsStaysCtrlJ) {
  write_records({});
  PtySession& session = start_at_menu();
  session.send("9\n\b3\r");  // 9, Ctrl-J, Backspace, 3: mode 3, not mode 9
  EXPECT_TRUE(session.wait_for_text(8, 15, "ENTER NAME"));
}

TEST_F(StartupTest, BirthdayReminderShowsEachOfTodaysBirthdaysInTurnAlternatingColours) {
  // On 5/7 the reminder compares text, not dates: "05/07/1950" and "5-7-1950" mean the same day
  // but do not begin with "5/7". Records 0, 3 and 5 do.
  std::vector<Record> records = {
      person("ANNA FIRST", "5/7/1950"),  person("BERT ZEROS", "05/07/1950"),
      person("CARL DASH", "5-7-1950"),   person("DORA SHORT", "5/7"),
      person("EMIL OTHER", "5/17/1960"), person("FRAN TWO DIGITS", "5/7/50"),
      person("GUS NOT YET", "5/8/1950"),
  };
  write_records(records);
  PtySession& session = start("2026-05-07 10:00:00");
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");

  EXPECT_TRUE(at_screen(record_screen(records[0], kWhite)));
  session.send(" ");
  EXPECT_TRUE(at_screen(record_screen(records[3], kCyan)));
  session.send(" ");
  EXPECT_TRUE(at_screen(record_screen(records[5], kWhite)));
  session.send(" ");
  // No closing message: the menu follows at once, in the colour after three clearings.
  EXPECT_TRUE(at_screen(menu(kCyan)));
  // Going through the reminder must leave the record file as it was, down to the byte.
  EXPECT_EQ(records_file(), record_file(records));
}

struct ReminderCase {
  const char* day;
  std::vector<const char*> birth_dates;
  std::vector<int> shown;  // indexes into birth_dates, in the order shown
};

void PrintTo(const ReminderCase& reminder, std::ostream* out) { *out << reminder.day; }

class ReminderDateTest : public StartupTest, public testing::WithParamInterface<ReminderCase> {};

// Each shown record costs one key and flips the colour, and the menu takes the next colour in
// turn. A record too many or too few therefore fails at the next screen compared.
TEST_P(ReminderDateTest, ShowsTheRecordsWhoseBirthDateBeginsWithTodaysDateText) {
  std::vector<Record> records;
  for (std::size_t i = 0; i < GetParam().birth_dates.size(); ++i) {
    records.push_back(person("PERSON " + std::to_string(i), GetParam().birth_dates[i]));
  }
  write_records(records);
  PtySession& session = start(GetParam().day);
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");
  int color = kWhite;
  for (int index : GetParam().shown) {
    ASSERT_TRUE(at_screen(record_screen(records[index], color))) << "record " << index;
    session.send(" ");
    color = other(color);
  }
  EXPECT_TRUE(at_screen(menu(color)));
}

// The rule is a plain prefix match, so more than today's birthdays can show. On 5/1 the text "5/1"
// also fits "5/10" and "5/19/1960", while "05/01" and "15/1" fail at the first character. On 1/5
// even "1/50" is shown.
INSTANTIATE_TEST_SUITE_P(
    DateTexts, ReminderDateTest,
    testing::Values(
        ReminderCase{"2026-12-25 08:00:00", {"12/25/1940", "12/2", "1/25/1960", "12/25"}, {0, 3}},
        ReminderCase{"2026-10-10 08:00:00", {"10/1", "10/10/1970", "1/10", "10/10"}, {1, 3}},
        ReminderCase{"2026-05-01 08:00:00",
                     {"5/1/1950", "5/10", "5/2/1950", "5/19/1960", "05/01", "15/1", "5/1"},
                     {0, 1, 3, 6}},
        ReminderCase{"2026-12-03 08:00:00", {"12/03/1950", "12/3", "12/30/1999", "1/3"}, {1, 2}},
        ReminderCase{"2026-01-05 08:00:00", {"10/5", "1/5/1990", "11/5", "1/50", "1/15"}, {1, 3}}));

TEST_F(StartupTest, MissingRecordFileIsReportedBelowTheTitleAndEndsAfterAKey) {
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("File not found"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  // The report is repeated where it stays visible once the alternate screen is gone.
  bool repeated = false;
  // Where the line lands on the normal screen depends on what the shell's screen held, so all 25
  // rows are searched.
  for (int row = 1; row <= 25; ++row) {
    repeated |= session.row_text(row).starts_with("File not found in module KINROLL  at address ");
  }
  EXPECT_TRUE(repeated) << screen_text(session.picture());
  EXPECT_EQ(records_file(), "<missing>");
  EXPECT_EQ(exit_copy(), "<missing>");
}

TEST_F(StartupTest, MissingRecordFileIsNamedWithItsFolderAndTheWayOutOnceTheTerminalIsBack) {
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("File not found"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  // The message is expected to name the resolved path, so symbolic links in the temporary folder's
  // own path are followed here as well.
  std::string folder = std::filesystem::canonical(directory_.path()).string();
  // In this regex dialect a dot matches no line break, so the report must follow on the same line
  // as the leaving sequence, and the hint must be the very next line.
  std::regex shell_lines(
      "\\x1b\\[\\?1049l.*File not found in module KINROLL  at address "
      "[0-9A-F]{4}:[0-9A-F]{4}\r\n"
      "kinroll: there is no record file kinroll.fls in " +
      folder + "; 'kinroll --init' makes an empty one there\r\n");
  EXPECT_TRUE(std::regex_search(after_the_alternate_screen(session), shell_lines))
      << after_the_alternate_screen(session);
}

TEST_F(StartupTest, ARecordFileThatExistsIsNeverNamedAsMissing) {
  // The count line promises one record and the file ends there. That is a damaged file, not a
  // missing one, so the hint about --init would mislead.
  write_file(directory_ / "kinroll.fls", " 1 \r\n");
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("Input past end of file"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_THAT(after_the_alternate_screen(session), testing::Not(testing::HasSubstr("--init")));
}

// An old program let a Ctrl-Z into the last phone number: what follows it
// would be lost at the next save, so the file is refused and the shell told where.
TEST_F(StartupTest, TextHiddenAfterACtrlZIsRefusedAndItsLineNamedOnceTheTerminalIsBack) {
  std::string bytes = " 1 \r\nANN\r\n1 MAIN ST\r\nTOWN\r\n5/7\r\n555\x1a-0142\r\n";
  write_file(directory_ / "kinroll.fls", bytes);
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("Input past end of file"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_THAT(after_the_alternate_screen(session),
              testing::HasSubstr("\r\nkinroll.fls: a Ctrl-Z in line 6 ends the file, and more "
                                 "follows it; delete that byte to read the rest\r\n"));
  EXPECT_EQ(records_file(), bytes);
}

// The title is on the terminal while the records are still on their way: a
// FIFO whose writer holds back its bytes until the test has seen the screen.
TEST_F(StartupTest, TheTitleScreenShowsBeforeTheRecordFileHasArrived) {
  std::string fifo = (directory_ / "kinroll.fls").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read and write: a writer is there from the start, so the program's read waits.
  int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  PtySession& session = start();
  EXPECT_TRUE(at_screen(title_screen()));
  // The title may be drawn before the program opens the file; a FIFO whose
  // last writer closed before then would have dropped the bytes.
  ASSERT_TRUE(session.wait_until([&] { return holds_open(session.pid(), fifo); },
                                 "the program opening kinroll.fls"));
  std::string_view records = " 0 \r\n";
  EXPECT_EQ(write(writer, records.data(), records.size()), 5);
  close(writer);
  EXPECT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session.send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

class InitTest : public KinrollTest {
 protected:
  // Takes the binary as an argument because the sorter has the same --init. The keys are input for
  // a program that asks for one.
  CommandResult run(const char* binary, std::vector<std::string> arguments,
                    std::string_view keys = "") {
    Launch launch;
    launch.program = binary;
    launch.arguments = std::move(arguments);
    launch.directory = directory_.path();
    return run_command(launch, keys);
  }
  std::string folder() const { return std::filesystem::canonical(directory_.path()).string(); }
};

TEST_F(InitTest, InitMakesTheEmptyRecordFileOnceAndThenRefusesToTouchIt) {
  CommandResult first = run(KINROLL_BINARY, {"--init"});
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.out, "kinroll: made kinroll.fls, an empty record file, in " + folder() + "\n");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(records_file(), " 0 \r\n");

  // A real record is put in place first, so that a second --init that overwrote the file would be
  // seen in its bytes.
  write_records({kSmithJohn});
  CommandResult second = run(KINROLL_BINARY, {"--init"});
  EXPECT_EQ(second.exit_status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "kinroll: kinroll.fls already exists in " + folder() + "; nothing was changed\n");
  EXPECT_EQ(records_file(), record_file({kSmithJohn}));
}

TEST_F(InitTest, TheMadeFileStartsTheAddressBook) {
  ASSERT_EQ(run(KINROLL_BINARY, {"--init"}).exit_status, 0);
  start_at_menu();
  answer("9");
  EXPECT_TRUE(exits_normally());
  EXPECT_EQ(exit_copy(), " 0 \r\n");
}

TEST_F(InitTest, ANameTakenByALinkOrAFolderIsLeftAlone) {
  // The link points to a folder that does not exist, so a check that follows links would find
  // nothing there. The name is taken all the same and must be refused.
  std::filesystem::create_symlink("elsewhere/kinroll.fls", directory_ / "kinroll.fls");
  CommandResult linked = run(KINROLL_BINARY, {"--init"});
  EXPECT_EQ(linked.exit_status, 1);
  EXPECT_TRUE(std::filesystem::is_symlink(directory_ / "kinroll.fls"));
  std::filesystem::remove(directory_ / "kinroll.fls");
  std::filesystem::create_directory(directory_ / "kinroll.fls");
  EXPECT_EQ(run(KINROLL_BINARY, {"--init"}).exit_status, 1);
  EXPECT_TRUE(std::filesystem::is_directory(directory_ / "kinroll.fls"));
}

// Root writes into any folder: as root, the one refused is a user of no rights.
TEST_F(InitTest, AFolderThatTakesNoFileGetsTheReport) {
  std::filesystem::permissions(directory_.path(), std::filesystem::perms(0555));
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = {"--init"};
  launch.directory = directory_.path();
  constexpr uid_t kStranger = 4409;
  CommandResult refused =
      run_command(testing_support::running_as_root() ? as_user({kStranger, {}}, launch) : launch);
  std::filesystem::permissions(directory_.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_THAT(refused.err, OneReport(""));
  EXPECT_EQ(records_file(), "<missing>");
}

// Durability rule 10 (system/README.md).
// A file-size limit below the first line: a full disk as for every other
// writer, never the limit's signal, and no temporary file left behind.
TEST_F(InitTest, UnderAFileSizeLimitInitIsDiskFullAndLeavesNothing) {
  for (const char* binary : {KINROLL_BINARY, KINRANK_BINARY}) {
    CommandResult limited = run("/usr/bin/prlimit", {"--fsize=3", binary, "--init"});
    EXPECT_EQ(limited.exit_status, 1) << binary;
    EXPECT_THAT(limited.err, testing::HasSubstr("Disk full in module ")) << binary;
    EXPECT_EQ(limited.out, "") << binary;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      std::string name = entry.path().filename().string();
      if (!name.ends_with(".lock")) left.push_back(name);
    }
    EXPECT_THAT(left, testing::IsEmpty()) << binary;
  }
}

// The sorter waits for its first key before it reads the record file, and
// holds the lock from its start.
TEST_F(InitTest, WhileAnotherProgramHoldsTheFolderNothingIsMade) {
  Launch sorter;
  sorter.program = KINRANK_BINARY;
  sorter.directory = directory_.path();
  PtySession sorting(sorter);
  ASSERT_TRUE(sorting.wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
  CommandResult refused = run(KINROLL_BINARY, {"--init"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_THAT(refused.err, ReportThenLine("Permission denied",
                                          "kinroll: kinroll.fls is in use by kinrank (pid " +
                                              std::to_string(sorting.pid()) + ")"));
  EXPECT_EQ(records_file(), "<missing>");
}

TEST_F(InitTest, TheSorterMakesTheSameFileAndNamesItWhenMissing) {
  CommandResult missing = run(KINRANK_BINARY, {}, " ");  // the key that starts the sort
  EXPECT_EQ(missing.exit_status, 1);
  // The leading line break in the expected ending makes sure that the hint stands on a line of its
  // own, after the report.
  EXPECT_THAT(missing.err,
              testing::EndsWith("\nkinrank: there is no record file kinroll.fls in " + folder() +
                                "; 'kinrank --init' makes an empty one there\n"));
  CommandResult made = run(KINRANK_BINARY, {"--init"});
  EXPECT_EQ(made.exit_status, 0);
  EXPECT_EQ(records_file(), " 0 \r\n");
}

// A disk that cannot be read: the read fails with EIO, as reading this
// process's own memory from address 0 through /proc does.
TEST_F(StartupTest, ARecordFileThatCannotBeReadIsADiskMediaError) {
  // The link is resolved when it is opened, so "self" is then the program under test and not this
  // test.
  std::filesystem::create_symlink("/proc/self/mem", directory_ / "kinroll.fls");
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("Disk-media error"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_EQ(exit_copy(), "<missing>");
}

class BrokenRecordFileAtStartUp : public StartupTest,
                                  public testing::WithParamInterface<BrokenFile> {};

// Runs the same list of damaged files as the sorter's test, so both programs have to refuse each
// of them. The file must keep its bytes and no exit copy may be made.
TEST_P(BrokenRecordFileAtStartUp, IsRefusedWithAReportAndLeftUntouched) {
  write_file(directory_ / "kinroll.fls", GetParam().bytes);
  PtySession& session = start();
  ASSERT_TRUE(shows_failure(GetParam().message));
  session.send(key::enter);
  ASSERT_TRUE(exits_with(1));
  EXPECT_EQ(records_file(), GetParam().bytes);
  EXPECT_EQ(exit_copy(), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenRecordFileAtStartUp,
                         testing::ValuesIn(broken_record_files()));

TEST_F(StartupTest, CountOfExactlyTheCapacityLoads) {
  // The count line says 1111 and that many records follow. This is the upper edge, so a capacity
  // check that refused an equal count would fail here.
  write_file(directory_ / "kinroll.fls", records_with_count("1111", 1111));
  PtySession& session = start();
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

}  // namespace
}  // namespace e2e::kinroll
