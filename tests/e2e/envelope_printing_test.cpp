/*
 * Runs the KINROLL binary in a pseudo-terminal and checks its mode 6, which prints envelopes: the
 * screens it shows, the bytes it hands to lp, and how it ends when printing fails. The fixture
 * first writes the records and a three-line return address, then starts the program with a chosen
 * PATH, so that lp is a small recording, refusing or hanging script, absent, or the real command
 * talking to a private CUPS scheduler. A test recalls a name, confirms the record and answers the
 * free-matter question; only then does a job exist to be read back. Expected jobs are composed by
 * envelope() and its two wrappers, so the layout is stated in one place for the scripted and the
 * spooled tests. The spooled tests compare the same bytes at a raw queue and their rendering as a
 * page behind a driver.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"
#include "tests/support/office_scheduler_suite.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/private_scheduler.h"
#include "tests/support/privileges.h"

namespace e2e::kinroll {
namespace {

// The return address file is three lines, each ended by CR LF;
// ShortReturnAddressFileEndsTheProgram shows that two lines are not enough.
const std::string kOwnAddress = "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n";
// On an 80-column line the 26 blanks leave 54 columns for an addressee field, the limit that the
// edge cases probe.
const std::string kIndent(26, ' ');
// This text is 32 characters long, so from column 20 it puts the answer at column 52. kFreeMatter
// has 33 and puts it at column 53. The screens below place cursor and echoed answers by these
// numbers, so a changed text must change them too.
const std::string kConfirm = "enter Y if this is the address? ";
const std::string kFreeMatter = "INPUT F for free matter        ? ";

// Takes each job on stdin into printed/jobN and its arguments into printed/argsN;
// refuses any arguments but the raw job's.
constexpr std::string_view kRecordingLp = R"(#!/bin/sh
n=1
while [ -e "$PRINTED/job$n" ]; do n=$((n+1)); done
printf '%s\n' "$@" > "$PRINTED/args$n"
if [ "$#" != 3 ] || [ "$1" != -s ] || [ "$2" != -o ] || [ "$3" != raw ]; then
  echo "lp: unexpected arguments: $*" >&2
  exit 2
fi
exec /bin/cat > "$PRINTED/job$n"
)";

// Answers as lp does for a destination that has stopped taking jobs.
constexpr std::string_view kRefusingLp = R"(#!/bin/sh
echo 'lp: Error - Destination "x" is not accepting jobs.' >&2
exit 1
)";

// The ten printed lines: return address, four empty lines, the addressee indented.
std::string envelope(const std::string& name_line, const std::string& street_line,
                     const std::string& city_line, const Record& to) {
  // The caller pads the name and street lines itself when it wants markings; nothing is wrapped
  // here, so the edge cases splice in the extra line breaks.
  std::string bytes = name_line + "\r\n" + street_line + "\r\n" + city_line + "\r\n";
  bytes += "\r\n\r\n\r\n\r\n";
  // Only fields 0 to 2 are printed, although the screens show five. An empty field still gives a
  // line of 26 blanks.
  for (int field = 0; field < 3; ++field) bytes += kIndent + to[field] + "\r\n";
  return bytes;
}

std::string plain_envelope(const Record& to) {
  return envelope("ANN OWNER", "7 HOME ST", "MYTOWN ST 11111", to);
}

// The name is 9 characters, so 57 blanks start FREE MATTER at column 67 and end it at 77. 56
// blanks start FOR THE BLIND at column 66 and end it at 78. Both are thus centred on column 72.
std::string marked_envelope(const Record& to) {
  return envelope("ANN OWNER" + std::string(57, ' ') + "FREE MATTER",
                  "7 HOME ST" + std::string(56, ' ') + "FOR THE BLIND", "MYTOWN ST 11111", to);
}

class EnvelopeTest : public KinrollTest {
 protected:
  // Both directories must exist before the program runs, because install_lp writes into bin and
  // the scripts write into printed without creating it. Tests that need other records or another
  // address overwrite these files before starting the program.
  void SetUp() override {
    write_records({kSmithJohn, kJonesAmy, kSmithersAnn});
    write_file(directory_ / "kinroll.fl2", kOwnAddress);
    std::filesystem::create_directory(directory_ / "bin");
    std::filesystem::create_directory(printed());
  }

  std::filesystem::path printed() const { return directory_ / "printed"; }

  void install_lp(std::string_view script) {
    std::filesystem::path lp = directory_ / "bin" / "lp";
    write_file(lp, script);
    ::chmod(lp.c_str(), 0755);
  }

  // Every job the stand-in lp took, in order.
  std::vector<std::string> jobs() const {
    // The recording script takes the first free number, so jobs are numbered from 1 without gaps
    // and the first missing file ends the list.
    std::vector<std::string> taken;
    for (int n = 1; std::filesystem::exists(printed() / ("job" + std::to_string(n))); ++n) {
      taken.push_back(read_file(printed() / ("job" + std::to_string(n))));
    }
    return taken;
  }

  // The menu reached with PATH set to path alone, and the more variables.
  PtySession& start_at_menu_with_path(const std::string& path,
                                      const std::vector<std::string>& more = {}) {
    Launch launch;
    launch.program = KINROLL_BINARY;
    // PRINTED reaches the lp script through the environment of the program that runs it; without
    // it the script would not know where to put its jobs.
    launch.environment = {"PATH=" + path, "PRINTED=" + printed().string()};
    launch.environment.insert(launch.environment.end(), more.begin(), more.end());
    launch.directory = directory_.path();
    launch.fake_time = kPlainDay;
    session_ = std::make_unique<PtySession>(launch);
    // EXPECT is used here because ASSERT returns without a value and cannot stand in a function
    // that returns a reference. A failure is recorded and the test goes on.
    EXPECT_TRUE(session_->wait_for_text(23, 20, "Press Any Key"));
    session_->send(" ");
    EXPECT_TRUE(at_screen(menu(kWhite)));
    return *session_;
  }

  PtySession& start_at_menu_with_lp(std::string_view script) {
    install_lp(script);
    // The test's bin directory comes first so that its lp is found before a system one; the system
    // directories still supply commands such as the hanging script's sleep.
    return start_at_menu_with_path((directory_ / "bin").string() + ":/usr/bin:/bin");
  }

  // Mode 6 for a name, up to the question about the first record shown.
  void recall_for_envelope(std::string_view name, const Record& first) {
    // A failing ASSERT in this helper leaves only the helper, and the calling test continues with
    // its next statement.
    answer("6");
    ASSERT_TRUE(
        at_screen(frame().put(8, 20, "INPUT THE NAME TO BE RECALLED? ", kCyan).cursor_at(8, 51)));
    answer(name);
    ASSERT_TRUE(at_screen(question(first, kCyan)));
  }

  // A record with the confirmation question at row 23.
  static ExpectedScreen question(const Record& record, int color) {
    ExpectedScreen screen = frame();
    // The five fields take rows 8 to 12, one below the other. shows_failure() expects them two
    // rows higher, at 6 to 10.
    for (int field = 0; field < 5; ++field) screen.put(8 + field, 20, record[field], color);
    return screen.put(23, 20, kConfirm, color).cursor_at(23, 52);
  }

  static ExpectedScreen free_matter_question(const Record& record, int color) {
    ExpectedScreen screen = frame();
    for (int field = 0; field < 5; ++field) screen.put(8 + field, 20, record[field], color);
    return screen.put(23, 20, kFreeMatter, color).cursor_at(23, 53);
  }

  // Confirms the shown record, answers the free-matter question, and waits
  // for "PRESS ANY KEY" over the question's beginning.
  void print_shown(const Record& record, int color, std::string_view free_matter) {
    // The first answer only confirms the address. The job is sent after the second, so a caller
    // may read jobs() once this has returned successfully.
    answer("Y");
    ASSERT_TRUE(at_screen(free_matter_question(record, color)));
    answer(free_matter);
    // The order of the puts matters: the 13 characters of PRESS ANY KEY replace "INPUT F for f" in
    // columns 20 to 32, while the rest of the question and the echoed answer stay.
    ASSERT_TRUE(at_screen(free_matter_question(record, color)
                              .put(23, 53, free_matter, color)
                              .put(23, 20, "PRESS ANY KEY", color)
                              .cursor_hidden()));
  }

  static ExpectedScreen no_more_for(std::string_view name, int color) {
    return frame()
        .put(20, 20, "NO MORE ON FILE FOR", color)
        .put(20, 45, name, color)
        .put(23, 20, "PRESS ANY KEY", color);
  }

  // The report and the key request at the screen's foot: the report lines are
  // written below row 24 and the screen moves up two rows under them, so the
  // shown record stands at rows 6-10 and row 23 at row 21, where row 23's
  // text from column is left as it was.
  testing::AssertionResult shows_failure(std::string_view message, const Record& record, int column,
                                         std::string_view text) {
    testing::AssertionResult shown =
        session_->wait_for_text(25, 1, "Hit any key to return to system");
    // Waiting for the last line first makes sure the report above it is complete before it is
    // read.
    if (!shown) return shown;
    static const std::regex report("(.+) in module KINROLL  at address [0-9A-F]{4}:[0-9A-F]{4}");
    // The line needs a name of its own because match keeps iterators into it, and they are used
    // after the call.
    std::string line = cells_text(session_->picture(), 23, 1, 80);
    std::smatch match;
    // The address in the report differs from run to run, so only its form is checked. The line as
    // read then goes into the expected screen, which lets the remaining cells be compared exactly.
    if (!std::regex_match(line, match, report)) {
      return testing::AssertionFailure() << "report line: " << line;
    }
    if (match[1].str() != message) {
      return testing::AssertionFailure() << "message: " << match[1] << ", expected " << message;
    }
    ExpectedScreen expected;
    std::string band;
    for (int i = 0; i < 80; ++i) band += kBlock;
    // After the two-row move the lower border stands at row 22, with the side borders in columns
    // 1, 2, 79 and 80 between the two bands.
    expected.put(1, 1, band, kGreen).put(22, 1, band, kGreen);
    for (int row = 2; row <= 21; ++row)
      expected.put(row, 1, "██", kGreen).put(row, 79, "██", kGreen);
    for (int field = 0; field < 5; ++field) expected.put(6 + field, 20, record[field], kCyan);
    expected.put(21, column, text, kCyan)
        .put(23, 1, line, kCyan)
        .put(25, 1, "Hit any key to return to system", kCyan)
        .cursor_hidden();
    return at_screen(expected);
  }

  testing::AssertionResult ends_after_failure() {
    session_->send(" ");
    return exits_with(1);
  }

  // What the shell shows once the program has left the alternate screen: the
  // report repeated, and the line below it.
  testing::AssertionResult shell_shows(std::string_view message, std::string_view next_line) {
    // The search stops at row 24 so that the row below a match is still on the 25-row screen.
    for (int row = 1; row < 25; ++row) {
      std::string line = session_->row_text(row);
      if (!line.starts_with(std::string(message) + " in module KINROLL  at address ")) continue;
      if (session_->row_text(row + 1) == next_line) return testing::AssertionSuccess();
      return testing::AssertionFailure() << "below the report: " << session_->row_text(row + 1);
    }
    return testing::AssertionFailure() << "no report in the shell:\n"
                                       << screen_text(session_->picture());
  }
};

TEST_F(EnvelopeTest, ConfirmedRecordIsPrintedAsOneRawJobThenTheScanGoesOn) {
  PtySession& session = start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("SMITH", kSmithJohn);
  // Y and Enter are sent apart to see the echo in between: the letter alone moves the cursor to
  // column 53 and does not yet go on to the next question.
  session.send("Y");
  ASSERT_TRUE(at_screen(question(kSmithJohn, kCyan).put(23, 52, "Y", kCyan).cursor_at(23, 53)));
  session.send(key::enter);
  ASSERT_TRUE(at_screen(free_matter_question(kSmithJohn, kCyan)));
  // Confirming the address must not print by itself; the free-matter answer is still to come.
  EXPECT_THAT(jobs(), testing::IsEmpty());
  answer("");
  ASSERT_TRUE(at_screen(
      free_matter_question(kSmithJohn, kCyan).put(23, 20, "PRESS ANY KEY", kCyan).cursor_hidden()));
  // The job is complete by the time PRESS ANY KEY shows, which is why the tests read jobs() right
  // after that screen without waiting.
  EXPECT_THAT(jobs(), testing::ElementsAre(plain_envelope(kSmithJohn)));
  EXPECT_EQ(read_file(printed() / "args1"), "-s\n-o\nraw\n");

  session.send(" ");
  // The scan passes over kJonesAmy to the next match for SMITH. From here the colour changes with
  // each new screen: white question, cyan after N, white end of the scan, cyan menu.
  ASSERT_TRUE(at_screen(question(kSmithersAnn, kWhite)));
  answer("N");
  ASSERT_TRUE(at_screen(frame().put(23, 20, "PRESS ANY KEY", kCyan)));
  session.send(" ");
  ASSERT_TRUE(at_screen(no_more_for("SMITH", kWhite)));
  session.send(" ");
  ASSERT_TRUE(at_screen(menu(kCyan)));
  EXPECT_EQ(jobs().size(), 1u) << "a declined record prints nothing";
  // Printing leaves the records file as it was, in content and order.
  EXPECT_EQ(records_file(), record_file({kSmithJohn, kJonesAmy, kSmithersAnn}));
}

// One answer to the free-matter question and whether it brings the two marking lines.
struct Marking {
  const char* name;
  const char* answer;
  bool marked;
};

// GoogleTest finds this by argument type and prints the short name for the parameter instead of
// its raw bytes.
void PrintTo(const Marking& marking, std::ostream* os) { *os << marking.name; }

class MarkingTest : public EnvelopeTest, public testing::WithParamInterface<Marking> {};

TEST_P(MarkingTest, OnlyFOrSmallFAsksForTheMarking) {
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("JONES", kJonesAmy);
  print_shown(kJonesAmy, kCyan, GetParam().answer);
  std::string expected = GetParam().marked ? marked_envelope(kJonesAmy) : plain_envelope(kJonesAmy);
  EXPECT_THAT(jobs(), testing::ElementsAre(expected));
}

// Only the single letter counts, in either case: FREE begins with F and still prints a plain
// envelope.
INSTANTIATE_TEST_SUITE_P(Answers, MarkingTest,
                         testing::Values(Marking{"F", "F", true}, Marking{"SmallF", "f", true},
                                         Marking{"Empty", "", false},
                                         Marking{"Word", "FREE", false},
                                         Marking{"Other", "N", false}));

// Checks the columns with literal numbers instead of marked_envelope(), so that a wrong count of
// blanks in that helper cannot hide here.
TEST_F(EnvelopeTest, MarkingsStandOneUnderTheOtherAroundPosition72) {
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("JONES", kJonesAmy);
  print_shown(kJonesAmy, kCyan, "F");
  ASSERT_EQ(jobs().size(), 1u);
  std::string job = jobs()[0];
  // The first line ends before the first CR LF; the second starts two characters after that end,
  // past the break, and runs to the next one.
  std::string first = job.substr(0, job.find("\r\n"));
  std::string second =
      job.substr(first.size() + 2, job.find("\r\n", first.size() + 2) - first.size() - 2);
  EXPECT_EQ(first.size(), 77u);
  EXPECT_EQ(first.substr(66), "FREE MATTER");
  EXPECT_EQ(second.size(), 78u);
  EXPECT_EQ(second.substr(65), "FOR THE BLIND");
}

class DeclineTest : public EnvelopeTest, public testing::WithParamInterface<const char*> {};

// A declined record goes straight to PRESS ANY KEY without the free-matter question, and the scan
// then ends with the same NO MORE screen as after a printed one.
TEST_P(DeclineTest, ClearsTheWorkAreaPrintsNothingAndCountsAsFound) {
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("JONES", kJonesAmy);
  answer(GetParam());
  ASSERT_TRUE(at_screen(frame().put(23, 20, "PRESS ANY KEY", kWhite)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(no_more_for("JONES", kCyan)));
  EXPECT_THAT(jobs(), testing::IsEmpty());
}

// Anything but a lone Y or y declines, including an empty answer, the word YES and a quoted blank.
INSTANTIATE_TEST_SUITE_P(Answers, DeclineTest, testing::Values("N", "", "YES", "\" \"", "n"));

TEST_F(EnvelopeTest, SmallYConfirmsAndEveryEnvelopeIsItsOwnJobWithTheAddressReadAnew) {
  PtySession& session = start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("SMITH", kSmithJohn);
  answer("y");
  ASSERT_TRUE(at_screen(free_matter_question(kSmithJohn, kCyan)));
  answer("f");
  // The file may be rewritten only after this text, when the first job is already out; the first
  // envelope then has the old address and the second the new one.
  ASSERT_TRUE(session.wait_for_text(23, 20, "PRESS ANY KEY"));
  // The quotes are dropped but protect what they enclose: the outer blanks and the comma reach the
  // envelope. The empty second line stays an empty printed line.
  write_file(directory_ / "kinroll.fl2", "\"  OWNER, ANN  \"\r\n\r\nNEWTOWN\r\n");
  session.send(" ");
  ASSERT_TRUE(at_screen(question(kSmithersAnn, kWhite)));
  print_shown(kSmithersAnn, kWhite, "");
  EXPECT_THAT(jobs(),
              testing::ElementsAre(marked_envelope(kSmithJohn),
                                   envelope("  OWNER, ANN  ", "", "NEWTOWN", kSmithersAnn)));
}

// One envelope given by its inputs and the complete bytes expected in its job.
struct EdgeCase {
  const char* name;
  std::string return_address;  // kinroll.fl2
  Record addressee;
  const char* free_matter;
  std::string job;
};

void PrintTo(const EdgeCase& edge, std::ostream* os) { *os << edge.name; }

class EdgeCaseTest : public EnvelopeTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeCaseTest, PrintsTheEnvelopeByteForByte) {
  // This replaces the three records from SetUp with a single one, so the empty name recalled below
  // arrives at the addressee even when its own name field is empty.
  write_records({GetParam().addressee});
  write_file(directory_ / "kinroll.fl2", GetParam().return_address);
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("", GetParam().addressee);
  answer("Y");
  answer(GetParam().free_matter);
  ASSERT_TRUE(session_->wait_for_text(23, 20, "PRESS ANY KEY"));
  EXPECT_THAT(jobs(), testing::ElementsAre(GetParam().job));
}

const Record kEmptyFields = {"", "", "", "", ""};
// With the indent, 26 + 54 = 80 fills the line exactly. The printer breaks there, and the field's
// own CR LF then adds an empty line.
const std::string k54(54, 'A');
// 26 + 60 = 86 passes column 80. The field is not split: its line keeps only the 26 blanks, and
// the whole text starts at column 1 of the next.
const std::string k60(60, 'B');
// 65 characters and one blank are 66, so FREE MATTER still starts in its usual column 67.
const std::string k65(65, 'N');
// 70 characters and one blank leave 9 columns, so the marking breaks after "FREE MATT" and "ER"
// begins the next line. This is the break that the expected job inserts at offset 80.
const std::string k70(70, 'L');

// The last case builds its job with an empty second field and inserts a line break and the 60
// letters behind that field's indent. The offset counts the header, the first indent, the 3 bytes
// of "N" with its CR LF, and the second indent.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, EdgeCaseTest,
    testing::Values(
        EdgeCase{"EmptyLinesAndFields", "\r\n\r\n\r\n", kEmptyFields, "",
                 "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kIndent + "\r\n" + kIndent + "\r\n" + kIndent +
                     "\r\n"},
        EdgeCase{"EmptyLinesMarked", "\r\n\r\n\r\n", kEmptyFields, "F",
                 std::string(66, ' ') + "FREE MATTER\r\n" + std::string(65, ' ') +
                     "FOR THE BLIND\r\n\r\n\r\n\r\n\r\n\r\n" + kIndent + "\r\n" + kIndent + "\r\n" +
                     kIndent + "\r\n"},
        EdgeCase{"NameLineOf65GetsOneBlank", k65 + "\r\nS\r\nC\r\n", kSmithJohn, "F",
                 envelope(k65 + " FREE MATTER", "S" + std::string(64, ' ') + "FOR THE BLIND", "C",
                          kSmithJohn)},
        // A line already past its target keeps its text; one blank, then the
        // marking, and the printer goes on at position 1 of the next line.
        EdgeCase{"LongNameLineWrapsAt80", k70 + "\r\nS\r\nC\r\n", kSmithJohn, "F",
                 envelope(k70 + " FREE MATTER" + "", "S" + std::string(64, ' ') + "FOR THE BLIND",
                          "C", kSmithJohn)
                     .replace(80, 0, "\r\n")},
        EdgeCase{"FieldOf54FillsTheLineAndAddsAnEmptyOne", kOwnAddress,
                 Record{k54, "S", "C", "", ""}, "",
                 plain_envelope(Record{k54 + "\r\n", "S", "C", "", ""})},
        EdgeCase{"FieldOf60GoesToTheNextLine", kOwnAddress, Record{"N", k60, "C", "", ""}, "",
                 envelope("ANN OWNER", "7 HOME ST", "MYTOWN ST 11111", {"N", "", "C", "", ""})
                     .replace(std::string_view("ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n"
                                               "\r\n\r\n\r\n\r\n")
                                      .size() +
                                  26 + 3 + 26,
                              0, "\r\n" + k60)}));

TEST_F(EnvelopeTest, MissingReturnAddressFileEndsTheProgramAfterY) {
  std::filesystem::remove(directory_ / "kinroll.fl2");
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("JONES", kJonesAmy);
  answer("Y");
  // The address file is read after the confirmation and before the free-matter question, so the
  // row still holds the Y at column 52 and no second question.
  ASSERT_TRUE(shows_failure("File not found", kJonesAmy, 52, "Y"));
  ASSERT_TRUE(ends_after_failure());
  EXPECT_THAT(jobs(), testing::IsEmpty());
}

TEST_F(EnvelopeTest, ShortReturnAddressFileEndsTheProgram) {
  write_file(directory_ / "kinroll.fl2", "ANN OWNER\r\n7 HOME ST\r\n");
  start_at_menu_with_lp(kRecordingLp);
  recall_for_envelope("JONES", kJonesAmy);
  answer("Y");
  // The missing third line stops the program at the same point as a missing file, only with
  // another message.
  ASSERT_TRUE(shows_failure("Input past end of file", kJonesAmy, 52, "Y"));
  ASSERT_TRUE(ends_after_failure());
  EXPECT_THAT(jobs(), testing::IsEmpty());
}

TEST_F(EnvelopeTest, DestinationNotAcceptingJobsIsADeviceTimeoutAndLpsWordsFollowInTheShell) {
  start_at_menu_with_lp(kRefusingLp);
  recall_for_envelope("JONES", kJonesAmy);
  answer("Y");
  answer("");
  // An lp that exits with an error counts as a device timeout. This comes after the free-matter
  // answer, so that question is still on the screen.
  ASSERT_TRUE(shows_failure("Device timeout", kJonesAmy, 20, kFreeMatter));
  ASSERT_TRUE(ends_after_failure());
  EXPECT_TRUE(
      shell_shows("Device timeout", "lp: Error - Destination \"x\" is not accepting jobs."));
  EXPECT_EQ(records_file(), record_file({kSmithJohn, kJonesAmy, kSmithersAnn}));
}

TEST_F(EnvelopeTest, NoSpoolerAndNoPrinterDeviceIsDeviceUnavailable) {
  // The expected error needs both ways of printing to be absent, so a machine that has one of
  // these device nodes skips the test.
  for (const char* device : {"/dev/usb/lp0", "/dev/lp0"}) {
    if (::access(device, F_OK) == 0) GTEST_SKIP() << testing_support::needs_machine_without(device);
  }
  // The bin directory is empty here and is the whole PATH, so no lp can be found.
  start_at_menu_with_path((directory_ / "bin").string());
  recall_for_envelope("JONES", kJonesAmy);
  answer("Y");
  answer("F");
  ASSERT_TRUE(shows_failure("Device unavailable", kJonesAmy, 20, kFreeMatter + "F"));
  ASSERT_TRUE(ends_after_failure());
}

// An lp that never answers: it notes its process and waits.
constexpr std::string_view kHangingLp = R"(#!/bin/sh
echo $$ > "$PRINTED/lp-pid"
exec sleep 60
)";

// A signal to send while lp is still running, with the name shown for the parameter.
struct Ending {
  int signal_number;
  const char* name;
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class HangingSpoolerTest : public EnvelopeTest, public testing::WithParamInterface<Ending> {};

TEST_P(HangingSpoolerTest, ASignalEndsTheProgramAtOnceAndLpWithIt) {
  start_at_menu_with_lp(kHangingLp);
  recall_for_envelope("SMITH", kSmithJohn);
  answer("Y");
  ASSERT_TRUE(at_screen(free_matter_question(kSmithJohn, kCyan)));
  answer("");
  std::filesystem::path noted = printed() / "lp-pid";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits for the newline and not just for the file, because the script may have created it
  // without having written the whole number. After ten seconds the loop gives up.
  while (!read_file(noted).ends_with("\n") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The leading 0 turns an empty note into 0 instead of making stoi throw, and the next line then
  // reports that lp never started. A noted 1234 still reads as 1234.
  pid_t lp = std::stoi("0" + read_file(noted));
  ASSERT_GT(lp, 0) << "lp never started";
  auto sent = std::chrono::steady_clock::now();
  session_->signal(GetParam().signal_number);
  ASSERT_TRUE(session_->wait_for_exit());
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3));
  // This is the shell's convention for death by signal: 143 for SIGTERM, 129 for SIGHUP, 130 for
  // SIGINT.
  EXPECT_EQ(session_->exit_status(), 128 + GetParam().signal_number);
  // Signal 0 delivers nothing and only tests whether the process exists. The script replaced
  // itself with sleep by exec, so the noted number is that of the sleeping process.
  EXPECT_NE(::kill(lp, 0), 0) << "lp outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Signals, HangingSpoolerTest,
                         testing::Values(Ending{SIGTERM, "SIGTERM"}, Ending{SIGHUP, "SIGHUP"},
                                         Ending{SIGINT, "SIGINT"}));

// A private scheduler with the raw default queue "envelopes" and the queue
// "office" of the generic PDF driver; the program finds them as a user's
// programs do, through lp and lpoptions on the PATH.
class SpooledEnvelopeTest : public testing_support::OfficeSchedulerSuite<EnvelopeTest> {
 protected:
  void SetUp() override {
    OfficeSchedulerSuite::SetUp();
    // A skip in the base SetUp returns only from that function, so it must be checked here before
    // the scheduler is used.
    if (IsSkipped()) return;
    // Umlauts, a sharp s and a half show each glyph as on the screen.
    write_records({kMueller});
    // Opens the queue before each test, because RejectingQueueIsADeviceTimeoutAndTheSpoolerSaysWhy
    // closes it and does not open it again.
    ASSERT_TRUE(scheduler_->admin("cupsaccept", {"envelopes"}));
  }

  // The spooler's settings for the program: this scheduler unless server
  // names another, the destination lp chooses unless destination names one.
  std::vector<std::string> spooler(const std::string& destination = "",
                                   const std::string& server = "") const {
    std::vector<std::string> environment = {
        "CUPS_SERVER=" + (server.empty() ? scheduler_->server() : server),
        "CUPS_SERVERROOT=" + scheduler_->client_root().string(),
        "PAPERSIZE=a4",
    };
    // LPDEST is set only for a named destination; an empty value is not passed on.
    if (!destination.empty()) environment.push_back("LPDEST=" + destination);
    return environment;
  }

  // Starts the program and asks mode 6 for an envelope to the one record,
  // with the free-matter answer given.
  testing::AssertionResult ask_for_envelope(const std::vector<std::string>& environment,
                                            std::string_view free_matter) {
    start_at_menu_with_path("/usr/bin:/bin", environment);
    answer("6");
    if (auto asked = session_->wait_for_text(8, 20, "INPUT THE NAME TO BE RECALLED? "); !asked) {
      return asked;
    }
    answer("M");
    if (auto shown = session_->wait_for_text(23, 20, kConfirm); !shown) return shown;
    answer("Y");
    if (auto asked = session_->wait_for_text(23, 20, kFreeMatter); !asked) return asked;
    // Returns without waiting for the outcome, since some callers expect PRESS ANY KEY and others
    // a failure report.
    answer(free_matter);
    return testing::AssertionSuccess();
  }

  testing::AssertionResult print_marked_envelope(const std::string& destination) {
    if (auto asked = ask_for_envelope(spooler(destination), "F"); !asked) return asked;
    return session_->wait_for_text(23, 20, "PRESS ANY KEY");
  }

  // The bytes are code page 437: 9A is a capital U umlaut, E1 a sharp s, AB a half. The street is
  // split into two literals because the E after the sharp s would otherwise be read as a further
  // hex digit of the escape.
  static inline const Record kMueller = {"M\x9aLLER J\x9aRGEN",
                                         "GRO\xE1"
                                         "E BLEICHEN 5\xAB",
                                         "20354 HAMBURG", "3/1/1960", "555-0100"};
};

TEST_F(SpooledEnvelopeTest, RawQueueGetsTheEnvelopesBytes) {
  // Jobs are counted from what the scheduler has already captured, so the test looks only at the
  // one it adds, the last in the list.
  std::size_t before = scheduler_->captured();
  ASSERT_TRUE(print_marked_envelope(""));
  std::vector<std::string> jobs = scheduler_->jobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << scheduler_->logs();
  EXPECT_EQ(jobs.back(), marked_envelope(kMueller));
}

// The picture of docs/ and the README is this envelope as the printer got it.
TEST_F(SpooledEnvelopeTest, QueueWithADriverGetsTheEnvelopeAsADLPage) {
  std::size_t before = scheduler_->captured();
  ASSERT_TRUE(print_marked_envelope("office"));
  std::vector<std::string> jobs = scheduler_->jobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << scheduler_->logs();
  std::string pdf = testing_support::pdf_in(jobs.back());
  testing_support::PrintedPage page = testing_support::read_printed_page(pdf);
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_EQ(page.pages, 1);
  // 110 by 220 mm, the DL size, is 311.8 by 623.6 points; a point of rounding either way is
  // accepted.
  EXPECT_NEAR(page.width, 311.8, 1);
  EXPECT_NEAR(page.height, 623.6, 1);
  // It arrives as the program drew it: portrait, the text already turned.
  EXPECT_EQ(page.rotation, 0);
  // The driver's page must carry the same text lines as the raw bytes would give.
  EXPECT_EQ(page.lines, testing_support::expected_lines(marked_envelope(kMueller)));

  // The page as the printer gets it, as it goes into an envelope fed short edge first.
  std::string picture = testing_support::png_of(pdf, 72);
  ASSERT_FALSE(picture.empty()) << "pdftoppm (Debian poppler-utils) cannot draw it";
  // With this variable set the test writes the picture instead of comparing it, and ends there.
  if (const char* target = std::getenv("KINROLL_WRITE_SCREENSHOTS")) {
    write_file(std::filesystem::path(target) / "envelope.png", picture);
    return;
  }
  // Three steps up from tests/e2e/envelope_printing_test.cpp lead to the directory that holds
  // docs.
  std::filesystem::path docs =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs";
  // Comparing inside EXPECT_TRUE keeps the PNG bytes out of the failure message.
  EXPECT_TRUE(read_file(docs / "envelope.png") == picture)
      << "docs/envelope.png differs from the printed page: make screenshots draws it again";
}

TEST_F(SpooledEnvelopeTest, RejectingQueueIsADeviceTimeoutAndTheSpoolerSaysWhy) {
  ASSERT_TRUE(scheduler_->admin("cupsreject", {"-r", "Envelopes run out", "envelopes"}));
  std::size_t before = scheduler_->captured();
  ASSERT_TRUE(ask_for_envelope(spooler(), ""));
  ASSERT_TRUE(session_->wait_for_text(25, 1, "Hit any key to return to system"));
  ASSERT_TRUE(ends_after_failure());
  // The spooler's words, as they wrap at the edge of the shell's window.
  std::string shell;
  // The rows are joined without a separator, so a phrase that wraps at the window's edge can still
  // be found whole.
  for (int row = 1; row <= 24; ++row) shell += session_->row_text(row);
  EXPECT_NE(shell.find("Device timeout in module KINROLL"), std::string::npos) << shell;
  EXPECT_NE(shell.find("lpstat: envelopes not accepting requests since"), std::string::npos)
      << shell;
  EXPECT_NE(shell.find("Envelopes run out"), std::string::npos) << shell;
  EXPECT_EQ(scheduler_->captured(), before);
}

TEST_F(SpooledEnvelopeTest, SchedulerNotRunningIsADeviceTimeoutAndLpstatSaysSo) {
  // CUPS_SERVER points to a port other than the private scheduler's, so lp gets no answer and
  // knows no default destination.
  ASSERT_TRUE(ask_for_envelope(spooler("", "127.0.0.1:1"), ""));
  ASSERT_TRUE(session_->wait_for_text(25, 1, "Hit any key to return to system"));
  ASSERT_TRUE(ends_after_failure());
  EXPECT_TRUE(shell_shows("Device timeout", "lp: Error - No default destination."));
  // Only lp's message has a fixed place, right below the report; the lpstat line may stand
  // anywhere on the screen.
  EXPECT_NE(screen_text(session_->picture()).find("lpstat -r: scheduler is not running"),
            std::string::npos)
      << screen_text(session_->picture());
}

}  // namespace
}  // namespace e2e::kinroll
