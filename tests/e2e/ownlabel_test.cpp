/*
 * Drives the return address program through a pseudo-terminal and checks both what it shows and
 * the bytes it leaves in kinroll.fl2. asking() and written() build the expected screens from the
 * answers given so far, and at_screen() holds them against the running program. A test has to call
 * start_maker() before type_line(), which types into the session opened there. The file is read
 * before the last answer as well as after it, because it may change only once the third answer is
 * entered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/program_screens.h"

namespace e2e::programs {
namespace {

// The first prompt is 18 characters long and starts in column 9, the other two are 23 long and
// start in column 4, so the three answers begin in column 27.
const std::string kNamePrompt = "Enter Your Name ? ";
const std::string kStreetPrompt = "Enter Street Address ? ";
const std::string kCityPrompt = "Enter City State Zip ? ";

ExpectedScreen titled() { return frame().put(3, 26, " *** Return Address Maker *** ", kWhite); }

// The prompts answered so far and the cursor where the next answer begins.
ExpectedScreen asking(const std::vector<std::string>& answers) {
  ExpectedScreen screen = titled().put(11, 9, kNamePrompt, kWhite);
  if (answers.size() >= 1) screen.put(11, 27, answers[0], kWhite).put(12, 4, kStreetPrompt, kWhite);
  if (answers.size() >= 2) screen.put(12, 27, answers[1], kWhite).put(13, 4, kCityPrompt, kWhite);
  // The next answer goes one row down for each answer given: row 11 with none, row 13 with two.
  return screen.cursor_at(11 + static_cast<int>(answers.size()), 27);
}

ExpectedScreen written(const std::vector<std::string>& answers) {
  ExpectedScreen screen = asking({answers[0], answers[1]});
  return screen.put(13, 27, answers[2], kWhite)
      .put(15, 4, "Printing File", kWhite)
      .put(17, 4, "Done", kWhite)
      .put(19, 4, "Press Any Key", kWhite)
      .cursor_hidden();
}

class OwnlabelTest : public ProgramTest {
 protected:
  std::string return_address() const { return read_file(directory_ / "kinroll.fl2"); }

  PtySession& start_maker() {
    PtySession& session = start(OWNLABEL_BINARY);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the session.
    EXPECT_TRUE(at_screen(asking({})));
    return session;
  }

  void type_line(std::string_view text) {
    session_->send(text);
    session_->send(key::enter);
  }
};

TEST_F(OwnlabelTest, AsksThreeLinesAnsweredFromColumn27WritesTheFileAndEndsAfterAKey) {
  PtySession& session = start_maker();
  session.send("ANN OWNER");
  // The nine typed characters move the cursor from column 27 to 36.
  ASSERT_TRUE(at_screen(titled().put(11, 9, kNamePrompt + "ANN OWNER", kWhite).cursor_at(11, 36)));
  session.send(key::enter);
  ASSERT_TRUE(at_screen(asking({"ANN OWNER"})));
  type_line("7 HOME ST");
  ASSERT_TRUE(at_screen(asking({"ANN OWNER", "7 HOME ST"})));
  EXPECT_EQ(return_address(), "<missing>");
  type_line("MYTOWN ST 11111");
  ASSERT_TRUE(at_screen(written({"ANN OWNER", "7 HOME ST", "MYTOWN ST 11111"})));
  EXPECT_EQ(return_address(), "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
  EXPECT_EQ(session.bells(), 0);
  session.send(key::f1);
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(return_address(), "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
}

struct Answers {
  const char* name;
  std::vector<std::string> typed;
  std::vector<std::string> shown;  // the answers as they stand on the screen
  std::string file;
};

// Googletest finds this overload by argument type and prints the case's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const Answers& answers, std::ostream* os) { *os << answers.name; }

class AnswersTest : public OwnlabelTest, public testing::WithParamInterface<Answers> {};

TEST_P(AnswersTest, AreWrittenAsThreeLines) {
  // The old file is longer than any of the new ones and has a fourth line, so a write that did not
  // cut it off would leave a visible rest.
  write_file(directory_ / "kinroll.fl2",
             "OLD NAME LONGER THAN THE NEW\r\nOLD STREET\r\nOLD CITY\r\n"
             "A FOURTH LINE\r\n");
  start_maker();
  for (const std::string& line : GetParam().typed) type_line(line);
  ASSERT_TRUE(at_screen(written(GetParam().shown)));
  EXPECT_EQ(return_address(), GetParam().file);
  session_->send(" ");
  ASSERT_TRUE(ends_cleanly());
}

// Blanks at the edges are dropped unless quotes hold them. Quotes stay in the file where a comma
// or edge blanks need them, and also inside O"BRIEN. They go where they do no work: "" gives an
// empty line, and "X without a closing quote gives X.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnswersTest,
    testing::Values(
        Answers{"ReplaceTheOldFileWhole", {"A", "B", "C"}, {"A", "B", "C"}, "A\r\nB\r\nC\r\n"},
        Answers{"EmptyAnswersGiveEmptyLines", {"", "", ""}, {"", "", ""}, "\r\n\r\n\r\n"},
        Answers{"EdgeBlanksAreDropped",
                {"  ANN  ", " 7 HOME ST", "X "},
                {"  ANN", " 7 HOME ST", "X"},
                "ANN\r\n7 HOME ST\r\nX\r\n"},
        Answers{"QuotedCommaAndBlanksAreWrittenQuoted",
                {"\"  OWNER, ANN  \"", "\"7 HOME ST, APT 2\"", "O\"BRIEN"},
                {"\"  OWNER, ANN  \"", "\"7 HOME ST, APT 2\"", "O\"BRIEN"},
                "\"  OWNER, ANN  \"\r\n\"7 HOME ST, APT 2\"\r\nO\"BRIEN\r\n"},
        Answers{"QuotesAloneGiveAnEmptyLine",
                {"\"\"", "\"X", "Y"},
                {"\"\"", "\"X", "Y"},
                "\r\nX\r\nY\r\n"}));

TEST_F(OwnlabelTest, CommaAnswerIsAskedAgainBelowAfterRedoFromStart) {
  PtySession& session = start_maker();
  type_line("OWNER, ANN");
  // Enter moves to row 12; "Redo from start" goes on row 13 and the prompt on row 14.
  ExpectedScreen redo = titled()
                            .put(11, 9, kNamePrompt + "OWNER, ANN", kWhite)
                            .put(13, 1, "Redo from start", kWhite)
                            .put(14, 1, kNamePrompt, kWhite)
                            .cursor_at(14, 19);
  ASSERT_TRUE(at_screen(redo));
  type_line("ANN OWNER");
  // The street prompt has its fixed place on row 12, so it appears above the name that was just
  // answered on row 14.
  ASSERT_TRUE(at_screen(
      redo.put(14, 19, "ANN OWNER", kWhite).put(12, 4, kStreetPrompt, kWhite).cursor_at(12, 27)));
  type_line("7 HOME ST");
  type_line("MYTOWN");
  ASSERT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
  EXPECT_EQ(return_address(), "ANN OWNER\r\n7 HOME ST\r\nMYTOWN\r\n");
  session.send(" ");
  ASSERT_TRUE(ends_cleanly());
}

TEST_F(OwnlabelTest, ReadOnlyFileIsReportedBetweenPrintingFileAndDone) {
  std::filesystem::path path = directory_ / "kinroll.fl2";
  write_file(path, "OLD\r\nOLD\r\nOLD\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  PtySession& session = start_maker();
  type_line("A");
  type_line("B");
  type_line("C");
  // The report takes row 17, where Done would stand, and the file keeps its old lines.
  ASSERT_TRUE(shows_failure(17, "OWNLABEL", "Path/File access error"));
  ExpectedScreen expected = asking({"A", "B"})
                                .put(13, 27, "C", kWhite)
                                .put(15, 4, "Printing File", kWhite)
                                .put(17, 1, report_at(17), kWhite)
                                .put(19, 1, "Hit any key to return to system", kWhite)
                                .cursor_hidden();
  EXPECT_TRUE(at_screen(expected));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 1);
  EXPECT_EQ(return_address(), "OLD\r\nOLD\r\nOLD\r\n");
}

TEST_F(OwnlabelTest, NothingIsWrittenBeforeTheLastAnswer) {
  write_file(directory_ / "kinroll.fl2", "OLD\r\nOLD\r\nOLD\r\n");
  PtySession& session = start_maker();
  type_line("A");
  type_line("B");
  session.send("C");
  // Waiting for the C on the screen makes sure the program has taken the key before the file is
  // read. Enter has not been sent, so the answer is still open.
  ASSERT_TRUE(session.wait_for_text(13, 27, "C"));
  EXPECT_EQ(return_address(), "OLD\r\nOLD\r\nOLD\r\n");
  session.send(key::ctrl_c);
  ASSERT_TRUE(session.wait_for_text(14, 1, "Hit any key to return to system"));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_exit());
  // 130 is 128 plus 2, the number of SIGINT, as a shell reports a program ended by Ctrl-C.
  EXPECT_EQ(session.exit_status(), 130);
  EXPECT_EQ(return_address(), "OLD\r\nOLD\r\nOLD\r\n");
}

}  // namespace
}  // namespace e2e::programs
