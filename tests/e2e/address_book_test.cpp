/*
 * Plays the whole program through a pseudo-terminal: a test types answers, compares the screen
 * with one built by put calls of row, column, text and colour, then often compares the bytes of
 * the record file and the exit copy. records_ is what the file should hold; the fixtures write it
 * before the program starts, and a test that wants other records must do the same, then change
 * records_ in step with what it types. Screens switch between white and cyan as the program goes
 * on, so an expected colour depends on the steps before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"

namespace e2e::kinroll {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
// 31 characters from column 20, so the answer starts at column 51.
const std::string kRecallPrompt = "INPUT THE NAME TO BE RECALLED? ";

class AddressBookTest : public KinrollTest {
 protected:
  void SetUp() override {
    records_ = {kSmithJohn, kJonesAmy, kSmithersAnn};
    write_records(records_);
  }

  // "NOTHING ON FILE FOR " or "NO MORE ON FILE FOR" with the searched text.
  static ExpectedScreen closing(bool found, std::string_view text, int color) {
    // The two messages put the searched text at different columns: "NOTHING ON FILE FOR " ends at
    // 39 and the text follows at 40, while after "NO MORE ON FILE FOR", which ends at 38, it
    // starts at 45.
    ExpectedScreen screen = frame().put(23, 20, "PRESS ANY KEY", color);
    if (found) return screen.put(20, 20, "NO MORE ON FILE FOR", color).put(20, 45, text, color);
    return screen.put(20, 20, "NOTHING ON FILE FOR ", color).put(20, 40, text, color);
  }

  // The file's bytes as they must stand after the run, and no exit copy yet.
  void expect_files(const std::vector<Record>& records) {
    // Cannot be used after leave, which makes the exit copy. After Ctrl-C or SIGTERM it shows that
    // such an end writes none.
    EXPECT_EQ(records_file(), record_file(records));
    EXPECT_EQ(exit_copy(), "<missing>");
  }

  // Leaves through mode 9; the exit copy then equals the record file.
  void leave() {
    answer("9");
    ASSERT_TRUE(exits_normally());
    EXPECT_EQ(exit_copy(), records_file());
  }

  std::vector<Record> records_;
};

TEST_F(AddressBookTest, MenuAnswerIsTypedFromColumn52) {
  PtySession& session = start_at_menu();
  session.send("12");
  EXPECT_TRUE(at_screen(menu(kWhite).put(8, 52, "12", kWhite).cursor_at(8, 54)));
}

TEST_F(AddressBookTest, AnswersOutsideOneToNineRedrawTheMenuInTheOtherColour) {
  start_at_menu();
  int color = kWhite;
  // The answer 0 comes twice to show that the colour changes with each redraw, even for the same
  // text. 9.5 is past nine and lands here, though 9X and 9.0 end the program.
  for (std::string_view text : {"0", "0", "", "-1", "ABC", "9.5", "10", "  0"}) {
    answer(text);
    color = other(color);
    ASSERT_TRUE(at_screen(menu(color))) << "after the answer \"" << text << "\"";
  }
  expect_files(records_);
}

TEST_F(AddressBookTest, AnswerWithACommaIsAskedAgainBelowRedoFromStart) {
  PtySession& session = start_at_menu();
  // The menu takes one item and the comma makes two. The new question stands in row 11, so its
  // answer starts at column 3, and a good answer then leads to a screen without any of this.
  answer("1,2");
  ASSERT_TRUE(at_screen(menu(kWhite)
                            .put(8, 52, "1,2", kWhite)
                            .put(10, 1, "Redo from start", kWhite)
                            .put(11, 1, "? ", kWhite)
                            .cursor_at(11, 3)));
  session.send("1");
  session.send(key::enter);
  EXPECT_TRUE(at_screen(frame().put(8, 20, kRecallPrompt, kCyan).cursor_at(8, 51)));
}

class ExitAnswerTest : public AddressBookTest, public testing::WithParamInterface<const char*> {};

TEST_P(ExitAnswerTest, WritesTheExitCopyByteForByteAndClearsTheScreen) {
  PtySession& session = start_at_menu();
  answer(GetParam());
  ASSERT_TRUE(exits_normally());
  EXPECT_EQ(exit_copy(), record_file(records_));
  EXPECT_EQ(records_file(), record_file(records_));
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_EQ(session.cursor_shape(), 1) << "the terminal's own cursor shape again";
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
}

// These read as the number nine: a leading zero, a decimal zero, a leading blank or a letter
// behind it do not matter.
INSTANTIATE_TEST_SUITE_P(Answers, ExitAnswerTest, testing::Values("9", "09", "9.0", " 9", "9X"));

TEST_F(AddressBookTest, ExitWithAnEmptyTableWritesOnlyTheCountLine) {
  records_ = {};
  write_records(records_);
  start_at_menu();
  answer("9");
  ASSERT_TRUE(exits_normally());
  EXPECT_EQ(exit_copy(), " 0 \r\n");
}

TEST_F(AddressBookTest, ThreeFollowedByTextStartsNewRecordEntry) {
  start_at_menu();
  answer("3X");
  EXPECT_TRUE(at_screen(frame()
                            .put(6, 10, "ENTER NEW FILE", kCyan)
                            .put(8, 15, "ENTER NAME? ", kCyan)
                            .cursor_at(8, 27)));
}

class RecallAnswerTest : public AddressBookTest, public testing::WithParamInterface<const char*> {};

TEST_P(RecallAnswerTest, AsksForTheNameToRecall) {
  start_at_menu();
  answer(GetParam());
  ASSERT_TRUE(at_screen(frame().put(8, 20, kRecallPrompt, kCyan).cursor_at(8, 51)));
  answer("NOBODY");
  ASSERT_TRUE(at_screen(closing(false, "NOBODY", kCyan)));
  session_->send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

// 2.5 does not count as mode 2, nor 8.9 as mode 9: like 6, 7 and 8, which have no mode of their
// own, they end up in the name recall.
INSTANTIATE_TEST_SUITE_P(Answers, RecallAnswerTest,
                         testing::Values("1", "6", "7", "8", "2.5", "1.0", "8.9"));

TEST_F(AddressBookTest, DateRecallAsksWithItsOwnPrompt) {
  start_at_menu();
  answer("2");
  ASSERT_TRUE(
      at_screen(frame().put(8, 20, "INPUT THE DATE TO BE RECALLED ? ", kCyan).cursor_at(8, 52)));
  answer("11/3");
  ASSERT_TRUE(at_screen(record_screen(kSmithersAnn, kCyan)));
  session_->send(" ");
  // The closing screen after a shown record takes the other colour; with no match at all it keeps
  // that of the prompt.
  ASSERT_TRUE(at_screen(closing(true, "11/3", kWhite)));
}

TEST_F(AddressBookTest, NameRecallShowsEveryMatchInTableOrderThenNoMore) {
  PtySession& session = start_at_menu();
  answer("1");
  session.send("SMITH");
  ASSERT_TRUE(at_screen(frame().put(8, 20, kRecallPrompt + "SMITH", kCyan).cursor_at(8, 56)));
  session.send(key::enter);
  ASSERT_TRUE(at_screen(record_screen(kSmithJohn, kCyan)));
  session.send(" ");
  ASSERT_TRUE(at_screen(record_screen(kSmithersAnn, kWhite)));
  session.send(" ");
  ASSERT_TRUE(at_screen(closing(true, "SMITH", kCyan)));
  session.send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
  expect_files(records_);
}

// The typed text goes to the terminal and the searched one is what the closing screen must show.
// For a quoted answer they differ, as the quotes go and the blank inside them stays.
struct Miss {
  const char* name;
  const char* typed;
  const char* searched;
};

void PrintTo(const Miss& miss, std::ostream* os) { *os << miss.name; }

class NameRecallMissTest : public AddressBookTest, public testing::WithParamInterface<Miss> {};

TEST_P(NameRecallMissTest, EndsWithNothingOnFile) {
  start_at_menu();
  answer("1");
  answer(GetParam().typed);
  ASSERT_TRUE(at_screen(closing(false, GetParam().searched, kCyan)));
  session_->send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

INSTANTIATE_TEST_SUITE_P(Texts, NameRecallMissTest,
                         testing::Values(Miss{"SmallLetters", "smith", "smith"},
                                         Miss{"LongerThanTheName", "SMITH JOHNNY", "SMITH JOHNNY"},
                                         Miss{"InsideTheName", "JOHN", "JOHN"},
                                         Miss{"QuotedLeadingBlank", "\" SMITH\"", " SMITH"}));

TEST_F(AddressBookTest, EmptyRecallShowsEveryRecord) {
  start_at_menu();
  answer("1");
  answer("");
  // Three records take cyan, white and cyan; the last switch leaves white for the closing screen.
  int color = kCyan;
  for (const Record& record : records_) {
    ASSERT_TRUE(at_screen(record_screen(record, color))) << record[0];
    session_->send(" ");
    color = other(color);
  }
  EXPECT_TRUE(at_screen(closing(true, "", color)));
}

TEST_F(AddressBookTest, FortyCharacterSearchLeavesNoStrayCharactersAndTheFrameWhole) {
  PtySession& session = start_at_menu();
  answer("1");
  const std::string text = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";
  session.send(text);
  // The answer runs from column 51 to column 80 of row 8 and goes on at row 9.
  ASSERT_TRUE(session.wait_for_text(9, 1, text.substr(30)));
  session.send(key::enter);
  // The searched text fills columns 40 to 79 of row 20; all else is blank.
  ASSERT_TRUE(at_screen(closing(false, text, kCyan)));
  session.send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

// The mode is the menu answer, 1 for a name or 2 for a date. The two prompts differ by one column,
// so the same length ends in another place.
struct LongSearch {
  const char* mode;
  std::size_t length;
};

void PrintTo(const LongSearch& search, std::ostream* os) {
  *os << (*search.mode == '1' ? "name" : "date") << " of " << search.length << " characters";
}

class LongSearchTest : public AddressBookTest, public testing::WithParamInterface<LongSearch> {};

// Answers that end next to, on or past the side frame of row 8.
TEST_P(LongSearchTest, BlankingLeavesTheFrameWhole) {
  PtySession& session = start_at_menu();
  answer(GetParam().mode);
  std::string text(GetParam().length, 'Q');
  session.send(text);
  session.send(key::enter);
  ASSERT_TRUE(at_screen(closing(false, text, kCyan)));
}

// An answer of n characters ends at column 50 + n for a name and 51 + n for a date. So 27 to 30
// letters of a name end at 77 to 80, 27 to 29 of a date at 78 to 80, and 38 run nine cells onto
// row 9.
INSTANTIATE_TEST_SUITE_P(NameAndDate, LongSearchTest,
                         testing::Values(LongSearch{"1", 27}, LongSearch{"1", 28},
                                         LongSearch{"1", 29}, LongSearch{"1", 30},
                                         LongSearch{"2", 27}, LongSearch{"2", 28},
                                         LongSearch{"2", 29}, LongSearch{"2", 38}));

// The entry screen with its five answers typed, waiting at the accept prompt.
ExpectedScreen entry_screen(const Record& typed, int color) {
  // Column and prompt length add up to 27 in each of the five field rows, as in 15 + 12 for the
  // name and 5 + 22 for the city, so the answers line up at column 27. The accept prompt, 10 + 28,
  // leaves the cursor at 38.
  ExpectedScreen screen = frame()
                              .put(6, 10, "ENTER NEW FILE", color)
                              .put(8, 15, "ENTER NAME? " + typed[0], color)
                              .put(9, 12, "ENTER ADDRESS? " + typed[1], color)
                              .put(10, 5, "enter city state zip? " + typed[2], color)
                              .put(11, 9, "ENTER BIRTH DATE? " + typed[3], color)
                              .put(12, 7, "ENTER PHONE NUMBER? " + typed[4], color)
                              .put(15, 10, "PRESS ENTER TO ACCEPT FILE? ", color);
  return screen.cursor_at(15, 38);
}

class NewRecordTest : public AddressBookTest {
 protected:
  void type_fields(const Record& record) {
    for (const std::string& field : record) answer(field);
  }
};

const Record kNewPerson = {"NEW PERSON", "9 OAK RD", "OGDENVILLE IL 62999", "5/7/1990", "555-0199"};

TEST_F(NewRecordTest, EnterAtTheAcceptPromptAppendsTheRecordAndSaves) {
  start_at_menu();
  answer("3");
  type_fields(kNewPerson);
  ASSERT_TRUE(at_screen(entry_screen(kNewPerson, kCyan)));
  // Five typed fields alone write nothing; the save comes with the accept answer.
  EXPECT_EQ(records_file(), record_file(records_));

  session_->send(key::enter);
  ASSERT_TRUE(at_screen(menu(kCyan)));
  records_.push_back(kNewPerson);
  expect_files(records_);
  leave();
}

TEST_F(NewRecordTest, SmallNRedoesTheEntryInTheOtherColourAndNoAccepts) {
  start_at_menu();
  answer("3");
  // The first try must leave no trace, neither on the fresh entry screen nor in the file.
  type_fields({"THROWN AWAY", "", "", "", ""});
  answer("n");
  ASSERT_TRUE(at_screen(frame()
                            .put(6, 10, "ENTER NEW FILE", kWhite)
                            .put(8, 15, "ENTER NAME? ", kWhite)
                            .cursor_at(8, 27)));
  expect_files(records_);

  type_fields(kNewPerson);
  ASSERT_TRUE(at_screen(entry_screen(kNewPerson, kWhite)));
  // Only the lone n redid the entry; NO accepts it, just as an empty answer does.
  answer("NO");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  records_.push_back(kNewPerson);
  expect_files(records_);
}

TEST_F(NewRecordTest, FiveEmptyFieldsStillAddARecordToAnEmptyTable) {
  records_ = {};
  write_records(records_);
  start_at_menu();
  answer("3");
  type_fields({"", "", "", "", ""});
  answer("");
  ASSERT_TRUE(at_screen(menu(kCyan)));
  EXPECT_EQ(records_file(), " 1 \r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(NewRecordTest, FullTableSaysNoRoomAndChangesNothing) {
  // 1111 records are a full table, so the answer 3 is refused before a name is asked for.
  records_.assign(1111, kJonesAmy);
  write_records(records_);
  start_at_menu();
  answer("3");
  ASSERT_TRUE(at_screen(
      frame().put(20, 20, "NO ROOM FOR A NEW FILE", kCyan).put(23, 20, "PRESS ANY KEY", kCyan)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  expect_files(records_);
  leave();
}

TEST_F(NewRecordTest, QuotedFieldWithCommaAndEdgeBlanksIsSavedQuotedAndReadBackWhole) {
  const Record quoted = {"  DOE, JANE  ", "1 \"THE\" LANE", "X", "1/2/2000", "555"};
  start_at_menu();
  answer("3");
  // The quotes typed around the name keep its comma and edge blanks together as one answer;
  // without them the comma would start a second item. Quotes inside the address are ordinary
  // characters, so that field goes to the file bare.
  type_fields({"\"  DOE, JANE  \"", quoted[1], quoted[2], quoted[3], quoted[4]});
  answer("");
  ASSERT_TRUE(at_screen(menu(kCyan)));
  std::string expected = record_file(records_);
  // Three records make the file begin with " 3 "; those three bytes are swapped for the new count,
  // and the new record is put behind the others.
  expected.replace(0, 3, " 4 ");
  expected += "\"  DOE, JANE  \"\r\n1 \"THE\" LANE\r\nX\r\n1/2/2000\r\n555\r\n";
  EXPECT_EQ(records_file(), expected);
  leave();

  // A second run reads the file again. The search text is quoted too, so that its two leading
  // blanks count.
  start_at_menu();
  answer("1");
  answer("\"  DOE\"");
  EXPECT_TRUE(at_screen(record_screen(quoted, kCyan)));
}

// The record offered at rows 8-12 with the question on row 23 and the cursor after it.
ExpectedScreen offer(const Record& record, std::string_view what, int color) {
  // The question is 43 characters long from column 20, which puts the cursor at 63. That holds for
  // REVISED and DELETED, both of seven letters; a word of another length would need another
  // column.
  ExpectedScreen screen = frame();
  for (int field = 0; field < 5; ++field) screen.put(8 + field, 20, record[field], color);
  return screen.put(23, 20, "ENTER Y IF THIS IS THE FILE TO BE " + std::string(what) + "? ", color)
      .cursor_at(23, 63);
}

class ReviseTest : public AddressBookTest {
 protected:
  void SetUp() override {
    records_ = {kSmithJohn, kSmithersAnn, kJonesAmy};
    write_records(records_);
  }
};

TEST_F(ReviseTest, YConfirmsAfterYesDeclinedAndEmptyAnswersKeepFields) {
  start_at_menu();
  answer("4");
  ASSERT_TRUE(
      at_screen(frame().put(8, 20, "INPUT THE FILE TO BE REVISED? ", kCyan).cursor_at(8, 50)));
  answer("SMITH");
  ASSERT_TRUE(at_screen(offer(kSmithJohn, "REVISED", kWhite)));
  // YES is not the single letter asked for and counts as a refusal, so the next match is offered,
  // in the other colour.
  answer("YES");
  ASSERT_TRUE(at_screen(offer(kSmithersAnn, "REVISED", kCyan)));
  answer("Y");
  // Blanking ends at column 61, so the Y typed at column 63 stays on the screen. It is put in by
  // hand because offer shows the question unanswered.
  ExpectedScreen asking = offer(kSmithersAnn, "REVISED", kCyan).blank(23, 18, 61);
  asking.put(23, 63, "Y", kCyan);
  ASSERT_TRUE(
      at_screen(ExpectedScreen(asking).put(13, 10, "REDO NAME? ", kCyan).cursor_at(13, 21)));

  answer("SMITHERS ANNE");
  answer("");
  answer("OGDENVILLE IL 62999");
  answer("");
  ASSERT_TRUE(at_screen(asking.put(13, 10, "REDO NAME? SMITHERS ANNE", kCyan)
                            .put(14, 7, "REDO ADDRESS? ", kCyan)
                            .put(15, 4, "redo city state zip? OGDENVILLE IL 62999", kCyan)
                            .put(16, 4, "REDO BIRTH DATE? ", kCyan)
                            .put(17, 7, "REDO PHONE #? ", kCyan)
                            .cursor_at(17, 21)));
  // Four of the five answers are in and the file is still the old one; it is saved after the last.
  EXPECT_EQ(records_file(), record_file(records_));
  answer("");
  ASSERT_TRUE(at_screen(menu(kCyan)));
  records_[1][0] = "SMITHERS ANNE";
  records_[1][2] = "OGDENVILLE IL 62999";
  expect_files(records_);
  leave();
}

TEST_F(ReviseTest, AllEmptyReplacementsStillRewriteTheFileUnchanged) {
  // Two days back, so that a rewrite with the same bytes still shows in the file's time.
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(directory_ / "kinroll.fls", long_ago);
  start_at_menu();
  answer("4");
  answer("JONES");
  ASSERT_TRUE(at_screen(offer(kJonesAmy, "REVISED", kWhite)));
  answer("y");
  for (int field = 0; field < 5; ++field) answer("");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  expect_files(records_);
  EXPECT_GT(std::filesystem::last_write_time(directory_ / "kinroll.fls"), long_ago);
}

TEST_F(ReviseTest, DecliningTheOnlyMatchEndsWithNothingOnFile) {
  start_at_menu();
  answer("4");
  answer("JONES");
  ASSERT_TRUE(at_screen(offer(kJonesAmy, "REVISED", kWhite)));
  // With its only match refused, the search closes with the words for no match, not with "NO
  // MORE".
  answer("N");
  ASSERT_TRUE(at_screen(closing(false, "JONES", kCyan)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  expect_files(records_);
}

TEST_F(ReviseTest, NoMatchEndsWithNothingOnFileAtOnce) {
  start_at_menu();
  answer("4");
  answer("ZED");
  // White, while the prompt was cyan: this mode has switched colour before the search ends, unlike
  // a recall without a match.
  ASSERT_TRUE(at_screen(closing(false, "ZED", kWhite)));
  expect_files(records_);
}

class DeleteTest : public AddressBookTest {
 protected:
  // Deletes the first record whose name begins with prefix, confirming with "y".
  void delete_one(std::string_view prefix, const Record& offered) {
    // Expects the prompt in cyan, so it must be called from a white menu such as the first one.
    answer("5");
    ASSERT_TRUE(at_screen(
        frame().put(8, 20, "ENTER THE NAME OF THE FILE TO BE DELETED? ", kCyan).cursor_at(8, 62)));
    answer(prefix);
    ASSERT_TRUE(at_screen(offer(offered, "DELETED", kCyan)));
    answer("y");
  }
};

TEST_F(DeleteTest, FirstRecordMovesTheOthersUp) {
  start_at_menu();
  delete_one("SMITH J", kSmithJohn);
  ASSERT_TRUE(at_screen(menu(kCyan)));
  expect_files({kJonesAmy, kSmithersAnn});
}

TEST_F(DeleteTest, LastRecordAndThenANewRecordTakesItsRow) {
  start_at_menu();
  delete_one("SMITHERS", kSmithersAnn);
  ASSERT_TRUE(at_screen(menu(kCyan)));
  expect_files({kSmithJohn, kJonesAmy});

  answer("3");
  for (const std::string& field : kNewPerson) answer(field);
  answer("");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  expect_files({kSmithJohn, kJonesAmy, kNewPerson});
}

TEST_F(DeleteTest, OnlyRecordLeavesTheCountLineAndLaterScansFindNothing) {
  records_ = {kJonesAmy};
  write_records(records_);
  start_at_menu();
  delete_one("", kJonesAmy);
  ASSERT_TRUE(at_screen(menu(kCyan)));
  expect_files({});
  answer("5");
  answer("");
  ASSERT_TRUE(at_screen(closing(false, "", kWhite)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kCyan)));
  leave();
  EXPECT_EQ(exit_copy(), " 0 \r\n");
}

TEST_F(DeleteTest, DeclinedOffersPrintOverEachOtherAndChangeNothing) {
  records_ = {{"AL LONGSTREET NAME", "1 A ST", "A CITY", "1/1/1901", "555-0001"},
              {"AL X", "2 B", "B", "2/2", "5"}};
  write_records(records_);
  start_at_menu();
  answer("5");
  answer("AL");
  ASSERT_TRUE(at_screen(offer(records_[0], "DELETED", kCyan)));
  // YES refuses here too, but the next offer keeps the colour, unlike in a revision.
  answer("YES");
  // Row 23 is blanked from column 19 and the work area is not cleared: the
  // shorter fields leave the ends of the longer ones visible.
  ExpectedScreen overprinted = offer(records_[0], "DELETED", kCyan);
  // "AL X" over "AL LONGSTREET NAME" leaves "AL XONGSTREET NAME", and "2/2" over "1/1/1901" leaves
  // "2/2/1901".
  for (int field = 0; field < 5; ++field) overprinted.put(8 + field, 20, records_[1][field], kCyan);
  ASSERT_TRUE(at_screen(overprinted));
  answer("n");
  ExpectedScreen after = overprinted.blank(23, 19, 78).put(20, 20, "NOTHING ON FILE FOR AL", kCyan);
  ASSERT_TRUE(at_screen(after.put(23, 20, "PRESS ANY KEY", kCyan).cursor_hidden()));
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  expect_files(records_);
}

// A delete search text typed past the side frame of row 8 leaves neither
// stray characters nor a broken frame once the prompt is blanked.
TEST_F(DeleteTest, LongSearchTextLeavesTheFrameWhole) {
  records_ = {{"AL LONGSTREET NAME PAST THE FRAME OF ROW EIGHT", "1 A ST", "A CITY", "1/1", "5"}};
  write_records(records_);
  start_at_menu();
  answer("5");
  // 33 characters from column 62 reach column 80 after 19 of them, and the other 14 go on in row
  // 9.
  answer("AL LONGSTREET NAME PAST THE FRAME");
  ASSERT_TRUE(at_screen(offer(records_[0], "DELETED", kCyan)));
}

// Code 7 rings the bell and takes no cell; every other byte is shown as its glyph.
TEST_F(AddressBookTest, ControlBytesOfAFieldAreShownAsGlyphsAndNeverReachTheTerminal) {
  // These bytes would set a window title and clear the screen if a terminal got them raw. Shown as
  // glyphs, both escape codes become arrows, code 7 leaves no cell and 0x82 appears as é.
  records_ = {{"EVIL\x1b]0;pwned\x07\x1b[2J\x82", "", "", "", ""}};
  write_records(records_);
  PtySession& session = start_at_menu();
  answer("1");
  answer("EVIL");
  EXPECT_TRUE(at_screen(record_screen({"EVIL←]0;pwned←[2Jé", "", "", "", ""}, kCyan)));
  EXPECT_EQ(session.bells(), 1);
  // A title sequence would change no cell, so the bytes sent to the terminal are searched as well
  // as the screen.
  EXPECT_THAT(session.raw_output(), testing::Not(testing::HasSubstr("\x1b]")));
  EXPECT_THAT(session.raw_output(), testing::Not(testing::HasSubstr("pwned\x07")));
}

TEST_F(AddressBookTest, CtrlCAtTheMenuBreaksBehindTheTypedTextAndTouchesNoFile) {
  PtySession& session = start_at_menu();
  session.send("12");
  // Waits for the echo, so that the break comes after both digits are in.
  ASSERT_TRUE(session.wait_for_text(8, 52, "12"));
  session.send(key::ctrl_c);
  ASSERT_TRUE(at_screen(
      menu(kWhite).put(8, 52, "12*Break*", kWhite).put(9, 1, kHitAnyKey, kWhite).cursor_hidden()));
  session.send(" ");
  // 130 is 128 plus the number of SIGINT, the usual status for a program ended by Ctrl-C.
  ASSERT_TRUE(exits_with(130));
  expect_files(records_);
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
}

TEST_F(AddressBookTest, TerminalSettingsAreTheSameAfterARun) {
  PtySession& session = start_at_menu();
  EXPECT_NE(describe(session.current_termios()), describe(session.initial_termios()))
      << "raw mode while the program runs";
  answer("1");
  answer("NOBODY");
  ASSERT_TRUE(at_screen(closing(false, "NOBODY", kCyan)));
  session.send(" ");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  leave();
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
}

TEST_F(AddressBookTest, SigtermAtTheMenuRestoresTheTerminal) {
  PtySession& session = start_at_menu();
  session.signal(SIGTERM);
  // No exit status is asserted, only that the program ends, puts the terminal back and leaves the
  // files alone.
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_EQ(session.cursor_shape(), 1);
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
  expect_files(records_);
}

}  // namespace
}  // namespace e2e::kinroll
