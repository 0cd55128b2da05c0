/*
 * Runs the sorter program in a pseudo-terminal and checks its screens, its beeps, its exit and the
 * bytes it leaves in kinroll.fls. A test usually writes a record file first and then goes through
 * SorterTest: sort() drives a whole successful run and fails_at() a run that ends in an error
 * report, both beginning with start_sorter(), which stops at the first key wait. The screens build
 * on start_screen(), since the program adds lines without clearing. Two parameterized fixtures
 * feed in damaged files and pairs of file contents before and after. The expected order goes by
 * month and day, not by year, and ties keep their file order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/program_screens.h"

namespace e2e::programs {
namespace {

ExpectedScreen start_screen() {
  return frame()
      .put(2, 26, " *** KINROLL File Sorter *** ", kWhite)
      .put(7, 4, "Press Any Key to Start the Sorting", kWhite);
}

ExpectedScreen finished_screen() {
  // Built on the start screen because its text stays in view while the phases are added below. A
  // failure report takes the row where the next phase line would have stood: row 11 after loading,
  // row 17 after printing.
  return start_screen()
      .put(9, 4, "Loading Files", kBlinkingWhite)
      .put(11, 4, "sorting Files", kBlinkingWhite)
      .put(13, 4, "Done", kWhite)
      .put(15, 4, "Printing Files", kBlinkingWhite)
      .put(17, 4, "Done", kWhite)
      .put(19, 4, "Press Any Key", kBlinkingWhite);
}

class SorterTest : public ProgramTest {
 protected:
  std::filesystem::path records_path() const { return directory_ / "kinroll.fls"; }
  std::string records_file() const { return read_file(records_path()); }

  // Starts the sorter and waits at its first key.
  PtySession& start_sorter() {
    PtySession& session = start(KINRANK_BINARY);
    // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void and this
    // one returns the session.
    EXPECT_TRUE(at_screen(start_screen()));
    return session;
  }

  // A whole run: the start key, the finished screen, the last key, the end.
  void sort() {
    PtySession& session = start_sorter();
    // The bell count adds up over the session, so zero here means that the four beeps checked
    // below fall between the start key and the finished screen.
    EXPECT_EQ(session.bells(), 0);
    session.send(" ");
    // A failed ASSERT leaves only this helper, not the calling test, which still goes on to
    // compare the file.
    ASSERT_TRUE(at_screen(finished_screen()));
    EXPECT_EQ(session.bells(), 4);
    session.send(key::enter);
    ASSERT_TRUE(ends_cleanly());
  }

  // The start key, then a failure reported below "Loading Files"; a key ends it.
  void fails_while_loading(std::string_view message) {
    // The expected zero beeps say that a loading failure comes before the first of the four beeps
    // of a good run.
    fails_at(start_screen().put(9, 4, "Loading Files", kBlinkingWhite), 11, message, 0);
  }

  // The start key, then a failure reported at row under the screen shown so
  // far, after bells beeps; a key ends the program, leaving the screen.
  void fails_at(ExpectedScreen shown, int row, std::string_view message, int bells) {
    // Launches its own sorter, so the record file must already be in the state under test when
    // this is called.
    PtySession& session = start_sorter();
    session.send(" ");
    // The module name carries a trailing blank because the report pads it: "in module KINRANK  at
    // address" has two blanks before "at".
    ASSERT_TRUE(shows_failure(row, "KINRANK ", message));
    // The report ends in an address that no test can know beforehand. It is read off the screen
    // and put back into the expected picture, so that the rest of the screen can still be compared
    // exactly.
    report_ = report_at(row);
    EXPECT_TRUE(at_screen(shown.put(row, 1, report_, kBlinkingWhite)
                              .put(row + 2, 1, "Hit any key to return to system", kBlinkingWhite)));
    EXPECT_EQ(session.bells(), bells);
    session.send("x");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 1);
    EXPECT_FALSE(session.alternate_screen());
    // The shell inherits whatever terminal modes the program leaves behind, so they must equal
    // those from before the start, on the failure path too.
    EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
  }

  // Empty until fails_at() stores the report here, after shows_failure() has passed; tests use it
  // for checks on the wording.
  std::string report_;  // the failure report that fails_while_loading saw
};

TEST_F(SorterTest, ShowsEveryPhaseBeepsFourTimesAndEndsOnACleanScreen) {
  // By full date B (1950) would stay ahead of A (1960). The swap expected below shows that the
  // month and day decide: 1/2 comes before 5/1.
  write_file(records_path(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  sort();
  EXPECT_EQ(records_file(), record_file({person("A", "1/2/1960"), person("B", "5/1/1950")}));
}

// The cleared screen of the end would be drawn just before the alternate
// screen goes, where no one sees it; a terminal without one keeps it in view.
TEST_F(SorterTest, TheClearedLastScreenIsDrawnOnlyWhereItStaysInView) {
  struct Case {
    std::string term;
    bool keeps_last_screen;
  };
  // Runs the program once for each terminal type within one test. The file is written anew each
  // time, so that every run starts from the same bytes.
  for (const Case& c :
       {Case{"xterm-256color", false}, Case{"linux", true}, Case{"linux-16color", true}}) {
    SCOPED_TRACE(c.term);
    write_file(records_path(), record_file({person("A", "1/2/1960")}));
    start(KINRANK_BINARY, {"TERM=" + c.term});
    ASSERT_TRUE(at_screen(start_screen()));
    session_->send(" ");
    ASSERT_TRUE(at_screen(finished_screen()));
    session_->send(" ");
    ASSERT_TRUE(ends_cleanly());
    std::string last = testing_support::text_rows(last_drawn_screen(session_->raw_output()));
    // With an alternate screen the last thing drawn is still the finished screen. Without one it
    // is an empty picture, the cleared screen that stays in view.
    EXPECT_EQ(last, testing_support::text_rows(c.keeps_last_screen ? ExpectedScreen().picture()
                                                                   : finished_screen().picture()));
  }
}

TEST_F(SorterTest, KeysTypedAheadAnswerBothWaits) {
  write_file(records_path(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  PtySession& session = start_sorter();
  // Both keys go out before the program has answered either: "a" starts the sort and "b" ends the
  // program. The finished screen is not waited for, as it may be gone before the test could look.
  session.send("ab");
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(session.bells(), 4);
  EXPECT_EQ(records_file(), record_file({person("A", "1/2/1960"), person("B", "5/1/1950")}));
}

TEST_F(SorterTest, CtrlCIsAKeyLikeAnyOtherAtTheKeyWaits) {
  write_file(records_path(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  PtySession& session = start_sorter();
  session.send(key::ctrl_c);
  ASSERT_TRUE(at_screen(finished_screen()));
  session.send(key::ctrl_c);
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(records_file(), record_file({person("A", "1/2/1960"), person("B", "5/1/1950")}));
}

TEST_F(SorterTest, WaitsForTheStartKeyBeforeItTouchesTheFile) {
  write_file(records_path(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  PtySession& session = start_sorter();
  // Gives the program time to do something wrong. Reading the file right after the start screen
  // could miss a write that comes a moment later.
  ASSERT_TRUE(session.wait_for_quiet());
  EXPECT_EQ(records_file(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  EXPECT_EQ(session.bells(), 0);
}

TEST_F(SorterTest, FileDeletedBeforeTheStartKeyIsNotFound) {
  write_file(records_path(), record_file({person("A", "1/2/1960")}));
  start_sorter();
  std::filesystem::remove(records_path());
  fails_while_loading("File not found");
  EXPECT_EQ(records_file(), "<missing>");
}

TEST_F(SorterTest, FileWrittenBeforeTheStartKeyIsSorted) {
  PtySession& session = start_sorter();
  // The file does not exist when the sorter starts, so the run can succeed only if the program
  // looks for it after the key.
  write_file(records_path(), record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  session.send(" ");
  ASSERT_TRUE(at_screen(finished_screen()));
  session.send(" ");
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(records_file(), record_file({person("A", "1/2/1960"), person("B", "5/1/1950")}));
}

TEST_F(SorterTest, MissingFileIsReportedAfterLoadingFilesAndNothingIsWritten) {
  fails_while_loading("File not found");
  EXPECT_EQ(records_file(), "<missing>");
  EXPECT_THAT(session_->raw_output(),
              testing::HasSubstr("File not found in module KINRANK  at address "));
}

TEST_F(SorterTest, ReadOnlyFileIsReportedAfterPrintingFilesAndLeftAsItWas) {
  const std::string bytes = record_file({person("B", "5/1/1950"), person("A", "1/2/1960")});
  write_file(records_path(), bytes);
  std::filesystem::permissions(records_path(), std::filesystem::perms::owner_read);
  // The failure comes at the writing phase: loading and sorting are done, two of the four beeps
  // have sounded, and the report stands on row 17 in place of the second "Done".
  fails_at(start_screen()
               .put(9, 4, "Loading Files", kBlinkingWhite)
               .put(11, 4, "sorting Files", kBlinkingWhite)
               .put(13, 4, "Done", kWhite)
               .put(15, 4, "Printing Files", kBlinkingWhite),
           17, "Path/File access error", 2);
  EXPECT_EQ(records_file(), bytes);
  EXPECT_EQ(std::filesystem::status(records_path()).permissions(),
            std::filesystem::perms::owner_read);
  // A directory iterator gives no fixed order. The set sorts the names, so the whole folder can be
  // compared at once and an unexpected extra file fails the test.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{".kinroll.fls.lock", "kinroll.fls"}))
      << "no temporary file is left behind, only the lock beside the file";
}

class BrokenRecordFileToSort : public SorterTest, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenRecordFileToSort, IsRefusedWithAReportAndLeftUntouched) {
  write_file(records_path(), GetParam().bytes);
  fails_while_loading(GetParam().message);
  EXPECT_EQ(records_file(), GetParam().bytes);
  // An empty message in the case means that shows_failure() was given no wording to compare, so
  // the report must at least speak of a record.
  if (*GetParam().message == '\0') {
    EXPECT_THAT(report_, testing::HasSubstr("record")) << "names the problem";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenRecordFileToSort, testing::ValuesIn(broken_record_files()));

struct SortCase {
  const char* name;
  std::string before;  // the file's bytes
  std::string after;
};

// gtest finds this overload by argument lookup and prints the case name in its messages; without
// it a failure would dump the raw bytes of the struct.
void PrintTo(const SortCase& sort, std::ostream* os) { *os << sort.name; }

class SortedFileTest : public SorterTest, public testing::WithParamInterface<SortCase> {};

TEST_P(SortedFileTest, IsRewrittenByteForByte) {
  write_file(records_path(), GetParam().before);
  sort();
  EXPECT_EQ(records_file(), GetParam().after);
}

// Listed in sorted order: 3/15, then 12/25, then "?", which comes after the numbered dates. The
// fields are in the order of the file's lines, with the birth date fourth.
const Record kAnna = {"ANNA", "1 ELM ST", "TOWN ST 12345", "3/15/1950", "555-0101"};
const Record kBert = {"BERT", "2 OAK AVE", "CITY ST 54321", "12/25/1950", "555-0102"};
const Record kCara = {"CARA", "", "", "?", ""};

// Sixteen dates out of order. Pairs such as 3/15/1950 and 3/15/1972, or "?" and "?/?/1950", tie
// and show whether file order is kept.
std::vector<Record> mixed_dates() {
  return {person("N/A 1", "N/A"),
          person("DAY 315 A", "3/15/1950"),
          person("OPEN 1", "?"),
          person("LOWER N/A", "n/a"),
          person("DAY 1225", "12/25/1950"),
          person("ZERO MONTH", "03/15/1960"),
          person("NOV 5", "Nov 5"),
          person("EMPTY", ""),
          person("DAY 315 B", "3/15/1972"),
          person("DAY 101", "1/1/50"),
          person("OPEN 2", "?/?/1950"),
          person("DAY 305", "3/5/60"),
          person("DAY 1005", "10/5"),
          person("DAY 930", "9/30/45"),
          person("NO NUMBER", "SOON"),
          person("DAY 1231", "12/31")};
}

// Three groups: "n/a", the empty date and "SOON" come first, then dates that begin with a digit,
// then those that begin with "?" and last with a capital N. "Nov 5" therefore sorts with "N/A" and
// not as a day in November. "03/15/1960" stands ahead of 3/5/60 and not beside the 3/15 records,
// so a leading zero changes the place.
std::vector<Record> mixed_dates_sorted() {
  return {person("LOWER N/A", "n/a"),
          person("EMPTY", ""),
          person("NO NUMBER", "SOON"),
          person("DAY 101", "1/1/50"),
          person("ZERO MONTH", "03/15/1960"),
          person("DAY 305", "3/5/60"),
          person("DAY 315 A", "3/15/1950"),
          person("DAY 315 B", "3/15/1972"),
          person("DAY 930", "9/30/45"),
          person("DAY 1005", "10/5"),
          person("DAY 1225", "12/25/1950"),
          person("DAY 1231", "12/31"),
          person("OPEN 1", "?"),
          person("OPEN 2", "?/?/1950"),
          person("N/A 1", "N/A"),
          person("NOV 5", "Nov 5")};
}

// Besides the order, these cases pin the form of the rewritten file. CountLineRewrittenInItsFormat
// drops the first three characters, " 3 ", and puts "3" there; the output must have the blanks
// again. FieldsAsTheyWereRead loses outer blanks, quotes and the tab, and gains the line end that
// its last line lacked. NoTrailerAfterTheLastLine must lose the extra line end. A file already in
// order has to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Files, SortedFileTest,
    testing::Values(SortCase{"NoRecords", " 0 \r\n", " 0 \r\n"},
                    SortCase{"OneRecord", record_file({kCara}), record_file({kCara})},
                    SortCase{"AlreadySorted", record_file({kAnna, kBert, kCara}),
                             record_file({kAnna, kBert, kCara})},
                    SortCase{"CountLineRewrittenInItsFormat",
                             "3" + record_file({kAnna, kBert, kCara}).substr(3),
                             record_file({kAnna, kBert, kCara})},
                    SortCase{"ReverseOrder", record_file({kCara, kBert, kAnna}),
                             record_file({kAnna, kBert, kCara})},
                    SortCase{"MixedDatesInStableOrder", record_file(mixed_dates()),
                             record_file(mixed_dates_sorted())},
                    SortCase{
                        "FieldsAsTheyWereRead",
                        " 1 \r\n  PADDED NAME  \r\n\"QUOTED\"\r\n\tTABBED\r\n3/15\r\n555-0101",
                        record_file({{"PADDED NAME", "QUOTED", "TABBED", "3/15", "555-0101"}})},
                    SortCase{"NoTrailerAfterTheLastLine", record_file({kBert, kAnna}) + "\r\n",
                             record_file({kAnna, kBert})}));

TEST_F(SorterTest, FullTableInReverseBirthdayOrderIsSortedStably) {
  struct Dated {
    Record record;
    int key;
  };
  std::vector<Dated> dated;
  for (int i = 0; i < 1111; ++i) {
    // Counts days in months of 31 each: i = 0 gives 371, so month 12 and day 31; i = 3 gives 370,
    // so 12/30. Dates like 2/31 occur as well, which is fine because the key is just month and
    // day.
    int date = 371 - i / 3;  // three records a day, 12/31 down to 1/1
    int month = date / 31 + 1, day = date % 31 + 1;
    std::string number = std::to_string(i);
    // Pads to four digits, so 7 becomes "PERSON 0007". The largest i is 1110, so the count of
    // zeros cannot go below zero.
    std::string name = "PERSON " + std::string(4 - number.size(), '0') + number;
    std::string birth_date =
        std::to_string(month) + "/" + std::to_string(day) + "/19" + std::to_string(10 + i % 90);
    dated.push_back({person(name, birth_date), month * 100 + day});
  }
  std::vector<Record> before;
  for (const Dated& entry : dated) before.push_back(entry.record);
  // The test's own model of the order: month * 100 + day, with ties left as they were. An unstable
  // sort here could put the three records of one day in another order than the program's.
  std::stable_sort(dated.begin(), dated.end(),
                   [](const Dated& a, const Dated& b) { return a.key < b.key; });
  std::vector<Record> after;
  for (const Dated& entry : dated) after.push_back(entry.record);

  write_file(records_path(), record_file(before));
  sort();
  EXPECT_EQ(records_file(), record_file(after));
}

}  // namespace
}  // namespace e2e::programs
