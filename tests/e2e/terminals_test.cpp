/*
 * Runs kinroll, and at the end its two companion programs, in terminals of differing size, type,
 * locale and code page, and checks what the user sees. The address book tests write the record
 * file, set any environment, start the program, then send keys and wait for an expected screen
 * before the next step; anything set after the start would come too late for the program. Expected
 * colours follow the screen clearings, so a changed key sequence also changes the colours further
 * down. Refusals and help texts are read from a 300-column terminal, where long lines stay whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"

namespace e2e::kinroll {
namespace {

// Sent twice in the whole-run test: the first brings the function-key line up on row 25, the
// second takes it away. The byte is 20, the same code that the glyph ¶ is stored under.
constexpr std::string_view kCtrlT = "\x14";
// One line with single blanks, because notice_text() joins the wrapped rows in that form before
// comparing.
constexpr std::string_view kNotice =
    "Please make the terminal at least 80 columns wide and 24 rows high.";

// The function-key line: the numbers 1 to 10 at the start of 8-column slots of row 25.
ExpectedScreen& with_function_keys(ExpectedScreen& screen, int color) {
  // Key 1 goes to column 1, key 2 to column 9 and key 10 to column 73, so its two digits end at
  // column 74. The screen passed in is changed, not a copy.
  for (int key = 1; key <= 10; ++key) screen.put(25, 1 + 8 * (key - 1), std::to_string(key), color);
  return screen;
}

// The same run on 25 rows and on 24: the 24-row terminal shows rows 1-24 of
// the expected screen, or rows 2-25 while row 25 holds something.
class TwentyFourRowsTest : public KinrollTest, public testing::WithParamInterface<int> {
 protected:
  // Takes the expected screen by value because it blanks a row of it; the caller goes on using its
  // own.
  testing::AssertionResult shows(ExpectedScreen expected, bool row_25_in_use = false) {
    int rows = GetParam();
    if (rows == 25) return at_screen(expected);
    // With row 25 in use the window starts at screen row 2, so screen row 1 falls on terminal row
    // 2 - 2 + 1, or 1 - 2 + 1 = 0 for the row itself, just above the terminal. Otherwise screen
    // row 1 is terminal row 1.
    int first_row = row_25_in_use ? 2 : 1;
    // The one row a 24-row terminal cannot show is emptied in the expectation too; otherwise its
    // text would keep the two from ever being equal.
    expected.blank(row_25_in_use ? 1 : 25, 1, 80);
    // Screen row r stands on terminal row r - first_row + 1.
    return session_->wait_until(
        [&] { return screen_text(session_->picture(2 - first_row)) == expected.text(); },
        "rows " + std::to_string(first_row) + "-" + std::to_string(first_row + 23) + " of\n" +
            expected.text());
  }
};

// One session passes through both placements of the 24-row window, there and back. Every step
// waits for its screen before the next key, so a failure stops at the screen that went wrong.
TEST_P(TwentyFourRowsTest, AWholeRunShowsEveryScreenAsOnTwentyFiveRows) {
  write_records({kSmithJohn, kJonesAmy});
  start("2026-03-14 10:00:00", GetParam(), 80);
  ASSERT_TRUE(shows(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session_->send(" ");
  ASSERT_TRUE(shows(record_screen(kSmithJohn, kWhite)));  // the birthday reminder
  session_->send(" ");
  ASSERT_TRUE(shows(menu(kCyan)));
  answer("1");
  // The prompt is 31 characters long from column 20, so the answer starts at column 51.
  ExpectedScreen asking =
      frame().put(8, 20, "INPUT THE NAME TO BE RECALLED? ", kWhite).cursor_at(8, 51);
  ASSERT_TRUE(shows(asking));
  session_->send(kCtrlT);
  // A copy, since with_function_keys() writes into its argument and the plain screen is needed
  // again once the line is gone.
  ExpectedScreen with_keys = asking;
  ASSERT_TRUE(shows(with_function_keys(with_keys, kWhite), true));
  session_->send("SM");
  ASSERT_TRUE(shows(with_keys.put(8, 51, "SM", kWhite).cursor_at(8, 53), true));
  session_->send(kCtrlT);
  // The two letters typed while the key line was up are still there after it goes, with the cursor
  // behind them at 53.
  ASSERT_TRUE(shows(asking.put(8, 51, "SM", kWhite).cursor_at(8, 53)));
  // Completes the SM already typed, so the search is for SMITH, as the closing message confirms.
  answer("ITH");
  // The first record found keeps the white of the question before it. The closing message comes in
  // cyan and the menu after it in white.
  ASSERT_TRUE(shows(record_screen(kSmithJohn, kWhite)));
  session_->send(" ");
  ASSERT_TRUE(shows(frame()
                        .put(20, 20, "NO MORE ON FILE FOR", kCyan)
                        .put(20, 45, "SMITH", kCyan)
                        .put(23, 20, "PRESS ANY KEY", kCyan)));
  session_->send(" ");
  ASSERT_TRUE(shows(menu(kWhite)));
  answer("9");
  EXPECT_TRUE(exits_normally());
}

// 25 rows is the plain case, compared through at_screen(); 24 goes through the shifted or cut
// window of shows().
INSTANTIATE_TEST_SUITE_P(Rows, TwentyFourRowsTest, testing::Values(25, 24));

class SmallTerminalTest : public KinrollTest {
 protected:
  // The notice's lines, trailing blanks dropped, joined by blanks.
  std::string notice_text(int rows) {
    // The wrap replaces a blank by a row end, so putting one blank between rows restores the
    // sentence. Empty rows are skipped, which makes the result independent of the height the
    // notice stands at. Other text left on the screen would be joined in and spoil the match.
    std::string joined;
    for (int row = 1; row <= rows; ++row) {
      std::string line = session_->row_text(row);
      if (line.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    return joined;
  }
};

TEST_F(SmallTerminalTest, TheNoticeIsWrappedToTheWidth) {
  write_records({});
  start(kPlainDay, 24, 30);
  ASSERT_TRUE(session_->wait_until([&] { return notice_text(24) == kNotice; }, "the notice"));
  // These words take 27 columns; a blank and "least" would make 33, over the 30 available. The 24
  // rows are enough, so the width alone brings the notice here.
  EXPECT_EQ(session_->row_text(1), "Please make the terminal at");
}

TEST_F(SmallTerminalTest, KeysTypedWhileTheNoticeShowsAreRefusedWithABeep) {
  write_records({kSmithJohn});
  // One row short of the 24 required, with the width sufficient.
  start("2026-03-14 10:00:00", 23, 80);
  ASSERT_TRUE(session_->wait_until([&] { return notice_text(23) == kNotice; }, "the notice"));
  session_->send(" ");
  // Waiting for the beep proves the key was handled while the notice showed. Without the wait, the
  // resize below could overtake it and the key might pass the title screen.
  ASSERT_TRUE(session_->wait_until([&] { return session_->bells() == 1; }, "a beep"));
  session_->send(key::enter);
  ASSERT_TRUE(session_->wait_until([&] { return session_->bells() == 2; }, "a second beep"));
  session_->resize(25, 80);
  // Still the title screen: neither key passed it.
  ASSERT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(record_screen(kSmithJohn, kWhite)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kCyan)));

  // At a question too: nothing typed unseen reaches the answer.
  session_->resize(20, 60);
  ASSERT_TRUE(session_->wait_until([&] { return notice_text(20) == kNotice; }, "the notice"));
  session_->send("9");
  session_->send(key::enter);
  // The count runs over the whole session: two beeps from the title screen and two from here.
  ASSERT_TRUE(session_->wait_until([&] { return session_->bells() == 4; }, "two more beeps"));
  session_->resize(25, 80);
  // Still cyan with an empty answer: going to the notice and back does not count as a change of
  // screen for the colours.
  ASSERT_TRUE(at_screen(menu(kCyan)));
  // Had the 9 and Enter been taken as an answer, mode 9 would have ended the program.
  EXPECT_TRUE(session_->running());
}

// A VT terminal's entry declares no column move (hpa) and no row move (vpa):
// a whole session reaches every cell by the moves it does declare.
struct MovesCase {
  const char* type;
  bool column_and_row_moves;  // the entry declares hpa and vpa
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it
// must stay in the namespace of the type.
void PrintTo(const MovesCase& c, std::ostream* os) { *os << c.type; }

class CursorMovesTest : public KinrollTest, public testing::WithParamInterface<MovesCase> {};

TEST_P(CursorMovesTest, ASessionSendsOnlyTheMovesTheTypeDeclares) {
  // Must come before start_at_menu(), as the program's environment is fixed when it starts.
  environment_ = {std::string("TERM=") + GetParam().type};
  write_records({kSmithJohn, kSmithersAnn, kJonesAmy});
  start_at_menu();
  answer("1");
  answer("SMITH");
  ASSERT_TRUE(at_screen(record_screen(kSmithJohn, kCyan)));
  session_->send(" ");
  ASSERT_TRUE(at_screen(record_screen(kSmithersAnn, kWhite)));
  // Two keys in a row: the first leaves the second record for the closing message, the next leaves
  // that message for the menu.
  session_->send(" ");
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kWhite)));
  answer("9");
  // The program has to end first, so that the search below covers the output of the whole session.
  ASSERT_TRUE(exits_normally());
  // Matches ESC [ with an optional number and a final G (column) or d (row). The combined
  // row-and-column move ends in H and is not matched, as each of the types may use it.
  std::regex column_or_row_move("\x1b\\[[0-9]*[Gd]");
  // Checked in both directions: the VT types must send no such move, and xterm-256color must send
  // at least one, which shows the pattern can match at all.
  EXPECT_EQ(std::regex_search(session_->raw_output(), column_or_row_move),
            GetParam().column_and_row_moves);
}

INSTANTIATE_TEST_SUITE_P(Types, CursorMovesTest,
                         testing::Values(MovesCase{"vt100", false}, MovesCase{"vt220", false},
                                         MovesCase{"xterm-256color", true}));

// The same name in two encodings: UTF-8 between terminal and program, one byte per letter in the
// record file.
struct CodePageCase {
  const char* code_page;
  std::string name;   // as typed and shown, UTF-8
  std::string bytes;  // as the record file holds it
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << "code page " << c.code_page; }

class CodePageTest : public KinrollTest, public testing::WithParamInterface<CodePageCase> {};

// The name is stored in the page's bytes, shown in its letters and found by them.
TEST_P(CodePageTest, ANameInItsOwnLettersIsShownTypedAndStored) {
  const CodePageCase& c = GetParam();
  environment_ = {std::string("KINROLL_CODEPAGE=") + c.code_page};
  write_records({{c.bytes, "1 A ST", "", "1/1/1901", ""}});
  start_at_menu();
  answer("1");
  // The first two letters, typed as the terminal sends them.
  std::size_t second = 1;
  while ((static_cast<unsigned char>(c.name[second]) & 0xC0) == 0x80) ++second;
  // The loop above stops at the second letter's first byte; this steps over it, and the next loop
  // over its continuation bytes, those of the form 10xxxxxx. For "Łódź" the index goes 1, 2, 3, 4,
  // so four bytes are typed; for "€uro" it goes 1, 2, 3, 4, the three bytes of € and the u.
  ++second;
  // The size check comes first so that a name of only two letters does not read past its end.
  while (second < c.name.size() && (static_cast<unsigned char>(c.name[second]) & 0xC0) == 0x80) {
    ++second;
  }
  answer(c.name.substr(0, second));
  ASSERT_TRUE(at_screen(record_screen({c.name, "1 A ST", "", "1/1/1901", ""}, kCyan)));
  session_->send(" ");
  session_->send(" ");
  ASSERT_TRUE(at_screen(menu(kCyan)));

  answer("3");
  // Five fields make a record, in the order of the file; the last three are left empty here.
  for (const std::string& field :
       {c.name, std::string("2 B ST"), std::string(""), std::string(""), std::string("")}) {
    answer(field);
  }
  ASSERT_TRUE(session_->wait_for_text(8, 15, "ENTER NAME? " + c.name));
  // After the fifth field the entry is still on the screen, and one more Enter is needed to get
  // back to the menu.
  session_->send(key::enter);
  ASSERT_TRUE(at_screen(menu(kWhite)));
  // The new record follows the old one, and both hold the same page bytes: typing gives exactly
  // what the file already had for that name.
  EXPECT_EQ(records_file(), record_file({{c.bytes, "1 A ST", "", "1/1/1901", ""},
                                         {c.bytes, "2 B ST", "", "", ""}}));
  EXPECT_EQ(session_->bells(), 0);
}

// Some byte strings are split because a hex escape takes in every hex digit that follows: "\x9bb"
// would be read as one escape, so the b of "bing" and the d after \xa2 start a new literal.
INSTANTIATE_TEST_SUITE_P(Pages, CodePageTest,
                         testing::Values(CodePageCase{"865", "Ærøskøbing",
                                                      "\x92r\x9bsk\x9b"
                                                      "bing"},
                                         CodePageCase{"852", "Łódź",
                                                      "\x9d\xa2"
                                                      "d\xab"},
                                         CodePageCase{"866", "Москва", "\x8c\xae\xe1\xaa\xa2\xa0"},
                                         CodePageCase{"858", "€uro", "\xd5uro"}));

// A plain TEST_F on the parameterised fixture has no parameter, so GetParam() must not be called
// in it.
TEST_F(CodePageTest, ALetterThePageLacksIsRefusedWithABeep) {
  environment_ = {"KINROLL_CODEPAGE=866"};
  write_records({});
  start_at_menu();
  session_->send("\xc3\xb8");  // ø
  ASSERT_TRUE(session_->wait_until([&] { return session_->bells() == 1; }, "a beep"));
  session_->send("1");
  // The digit stands in the first cell of the answer, so the refused letter left nothing behind
  // and moved no cursor.
  EXPECT_TRUE(at_screen(menu(kWhite).put(8, 52, "1", kWhite).cursor_at(8, 53)));
}

TEST_F(CodePageTest, TypedGlyphsAreStoredAsTheirCodesNeverActingAsCtrlKeys) {
  write_records({});
  start_at_menu();
  answer("3");
  answer("\xc2\xa7\xc2\xb6\xe2\x99\xa5");  // § ¶ ♥: codes 21, 20 and 3
  ASSERT_TRUE(session_->wait_for_text(9, 12, "ENTER ADDRESS? "));
  EXPECT_TRUE(session_->wait_for_text(8, 15, "ENTER NAME? §¶♥"));
  EXPECT_EQ(session_->row_text(25), "") << "¶ is no Ctrl-T: no function-key line";
  // Leaves address and the three fields after it empty; the Enter below then accepts the entry.
  for (int field = 0; field < 4; ++field) answer("");
  session_->send(key::enter);
  ASSERT_TRUE(at_screen(menu(kCyan)));
  // Codes 21, 20 and 3 in the order typed, each as a single byte.
  EXPECT_EQ(records_file(), record_file({{"\x15\x14\x03", "", "", "", ""}}));
  EXPECT_EQ(session_->bells(), 0);
}

TEST_F(CodePageTest, ALatinOneByteIsRefusedWithABeep) {
  write_records({});
  start_at_menu();
  session_->send("\xe9");  // é from a terminal set to Latin-1
  // In UTF-8 this byte would open a three-byte letter. The beep must come although no further byte
  // is sent, so the program cannot wait endlessly for the rest.
  ASSERT_TRUE(session_->wait_until([&] { return session_->bells() == 1; }, "a beep"));
  session_->send("1");
  EXPECT_TRUE(at_screen(menu(kWhite).put(8, 52, "1", kWhite).cursor_at(8, 53)));
}

// Each ends before the terminal is touched: one line, exit status 2.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  // Compared with the whole first row, so it must match to the last character.
  std::string line;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, OneLineAndExitStatusTwo) {
  const RefusalCase& c = GetParam();
  TempDirectory directory;
  // A valid file with no records, so that a missing file cannot be the cause of the refusal.
  write_file(directory / "kinroll.fls", " 0 \r\n");
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = c.arguments;
  launch.directory = directory.path();
  launch.environment = c.environment;
  launch.columns = 300;  // the line unwrapped
  PtySession session(launch);
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 2);
  EXPECT_EQ(session.row_text(1), c.line);
  EXPECT_EQ(session.row_text(2), "");
  EXPECT_FALSE(session.alternate_screen());
  // Stricter than the check on the alternate screen: not one escape character may have been
  // written.
  EXPECT_THAT(session.raw_output(), testing::Not(testing::HasSubstr("\x1b")))
      << "nothing sent to the terminal";
}

// The common start of the terminal refusals; each case adds what TERM was.
constexpr const char* kNeedsCursor =
    "kinroll: this program needs a terminal that can position the cursor, such as xterm, tmux or "
    "the Linux console";

// An empty TERM is reported as not set, and the locale messages name the variable that decided,
// LANG or LC_CTYPE, along with its character set.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(
        RefusalCase{"TermDumb", {}, {"TERM=dumb"}, std::string(kNeedsCursor) + " (TERM is dumb)"},
        RefusalCase{"TermEmpty", {}, {"TERM="}, std::string(kNeedsCursor) + " (TERM is not set)"},
        RefusalCase{"TermWithoutCursorAddressing",
                    {},
                    {"TERM=lpr"},
                    std::string(kNeedsCursor) + " (TERM is lpr)"},
        RefusalCase{"TermWithCursorMovesOfItsOwn",
                    {},
                    {"TERM=vt52"},
                    std::string(kNeedsCursor) +
                        " (TERM is vt52, whose cursor moves are no ANSI sequences)"},
        RefusalCase{"LatinOneLocale",
                    {},
                    {"LANG=de_DE.ISO-8859-1"},
                    "kinroll: this program draws in UTF-8, but LANG=de_DE.ISO-8859-1 means a "
                    "terminal that shows ISO-8859-1; start it in a UTF-8 locale (such as C.UTF-8) "
                    "on a UTF-8 terminal"},
        RefusalCase{"KoiLocaleForTheCharacters",
                    {},
                    {"LC_CTYPE=ru_RU.KOI8-R"},
                    "kinroll: this program draws in UTF-8, but LC_CTYPE=ru_RU.KOI8-R means a "
                    "terminal that shows KOI8-R; start it in a UTF-8 locale (such as C.UTF-8) on "
                    "a UTF-8 terminal"},
        RefusalCase{"UnknownCodePage",
                    {},
                    {"KINROLL_CODEPAGE=1252"},
                    "kinroll: KINROLL_CODEPAGE=1252 names no code page; use 437, 850, 852, 858, "
                    "865 or 866"},
        RefusalCase{
            "UnknownArgument",
            {"--bogus"},
            {},
            "kinroll: unknown argument '--bogus'; usage: kinroll [--help | --version | "
            "--init | --upcoming [DAYS] | --calendar [FILE] | --export [FILE|DIR/] | "
            "--import FILE|DIR/ | --labels [OPTION]... | --return-labels [OPTION]... | --envelopes "
            "[OPTION]... | --sheet list]"},
        RefusalCase{"ArgumentThatIsNoOption",
                    {"kinroll.fls"},
                    {},
                    "kinroll: unknown argument 'kinroll.fls'; usage: kinroll [--help | "
                    "--version | --init | --upcoming [DAYS] | --calendar [FILE] | --export "
                    "[FILE|DIR/] | --import FILE|DIR/ | --labels [OPTION]... | --return-labels "
                    "[OPTION]... | "
                    "--envelopes [OPTION]... | --sheet list]"}));

// A type the programs know by name starts without its terminfo entry (a
// terminal of another machine, reached over ssh); any other type starts when
// its entry has cursor addressing. The C and POSIX locales say nothing of the
// terminal (over ssh it is the other machine's): the screen is drawn in UTF-8
// there too.
struct AcceptedCase {
  const char* name;
  const char* variable;  // NAME=value
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedTest, StartsAtTheTitleScreenInUtf8) {
  TempDirectory directory;
  write_file(directory / "kinroll.fls", " 0 \r\n");
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.directory = directory.path();
  launch.environment = {GetParam().variable};
  PtySession session(launch);
  EXPECT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  EXPECT_TRUE(session.alternate_screen());
  // Looks for the bytes E2 96 88 in the raw output, so the block must be sent as UTF-8 even when
  // the locale is C or POSIX.
  EXPECT_THAT(session.raw_output(), testing::HasSubstr("\u2588")) << "the block as UTF-8";
}

// The first type has a made-up ending, so only the start of its name can be recognised.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedTest,
    testing::Values(AcceptedCase{"KnownFamily", "TERM=kitty-of-another-machine"},
                    AcceptedCase{"FromTerminfo", "TERM=ansi"}, AcceptedCase{"CLocale", "LANG=C"},
                    AcceptedCase{"PosixLocale", "LANG=POSIX"},
                    AcceptedCase{"Utf8Locale", "LANG=en_US.UTF-8"}));

struct ProgramCase {
  const char* binary;
  const char* name;
  const char* file;     // a file its help names
  const char* options;  // of its usage line
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class HelpTest : public testing::TestWithParam<ProgramCase> {
 protected:
  // The program's output in a wide terminal, and its exit status.
  std::pair<std::string, int> run(const std::vector<std::string>& arguments) {
    // A new folder for each run, with no record file in it: help, version and a bad argument must
    // be answered without one.
    TempDirectory directory;
    Launch launch;
    launch.program = GetParam().binary;
    launch.arguments = arguments;
    launch.directory = directory.path();
    launch.columns = 300;  // a usage line unwrapped
    launch.rows = 60;      // the whole help, unscrolled
    PtySession session(launch);
    // An EXPECT, as GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(session.wait_for_exit());
    std::string text;
    // Every row adds a line feed, blank ones too, so the text always ends in a run of them, which
    // the callers allow for.
    for (int row = 1; row <= launch.rows; ++row) text += session.row_text(row) + "\n";
    return {text, session.exit_status()};
  }
};

TEST_P(HelpTest, HelpNamesTheFilesTheEnvironmentAndTheManualPage) {
  auto [text, status] = run({"--help"});
  EXPECT_EQ(status, 0);
  std::string name = GetParam().name;
  EXPECT_THAT(text, testing::StartsWith("Usage: " + name + " [OPTION]\n"));
  EXPECT_THAT(text, testing::HasSubstr(GetParam().file));
  EXPECT_THAT(text, testing::HasSubstr("KINROLL_CODEPAGE"));
  EXPECT_THAT(text, testing::HasSubstr("  --version"));
  EXPECT_THAT(text, testing::HasSubstr("See man " + name + " for more."));
  EXPECT_EQ(run({"-h"}), std::make_pair(text, 0)) << "-h is --help";
}

TEST_P(HelpTest, EveryHelpLineFitsAnEightyColumnTerminal) {
  auto [text, status] = run({"--help"});
  EXPECT_EQ(status, 0);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // On a blank line find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_P(HelpTest, VersionIsOneLine) {
  auto [text, status] = run({"--version"});
  EXPECT_EQ(status, 0);
  // The pattern must match the entire text; the closing line feeds are those of the blank rows,
  // and any second line of output would fail it.
  EXPECT_THAT(text, testing::MatchesRegex(std::string(GetParam().name) + " [0-9]+\\.[0-9]+\n+"));
}

TEST_P(HelpTest, ABadArgumentIsAUsageLineAndStatusTwo) {
  auto [text, status] = run({"-x"});
  EXPECT_EQ(status, 2);
  std::string name = GetParam().name;
  // Only the first row is compared, without the line feeds of the blank rows after it.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            name + ": unknown argument '-x'; usage: " + name + " " + GetParam().options);
}

// The last member is the exact option list of the refusal line; the help's own first line says
// just [OPTION]. A new option of a program has to be added here, and for kinroll in the refusal
// cases too.
INSTANTIATE_TEST_SUITE_P(
    Programs, HelpTest,
    testing::Values(
        ProgramCase{KINROLL_BINARY, "kinroll", "kinroll.fl2",
                    "[--help | --version | --init | --upcoming [DAYS] | "
                    "--calendar [FILE] | --export [FILE|DIR/] | --import FILE|DIR/ | "
                    "--labels [OPTION]... | --return-labels [OPTION]... | "
                    "--envelopes [OPTION]... | --sheet list]"},
        ProgramCase{KINRANK_BINARY, "kinrank", "kinroll.fls", "[--help | --version | --init]"},
        ProgramCase{OWNLABEL_BINARY, "ownlabel", "kinroll.fl2", "[--help | --version]"}));

}  // namespace
}  // namespace e2e::kinroll
