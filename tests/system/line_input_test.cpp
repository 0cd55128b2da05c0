/*
 * Feeds scripted keystrokes to input_line and checks the answer it returns, the 25-row screen it
 * leaves, and the bells and cursor shape of the terminal. The keys are queued before the call, so
 * a test runs without waiting: input_line reads them through the console until an Enter ends the
 * line, a Ctrl-C throws Break, or the queue runs dry and EndOfInput is thrown. A table of cases
 * covers the editing keys by their result alone, and the tests after it compare pictures of the
 * rows touched. The last test calls take_line_apart directly, without a terminal.
 */
#include "system/line_input.h"

#include <gtest/gtest.h>

#include "model/failure.h"
#include "model/take_line_apart.h"
#include "system/console.h"
#include "tests/support/picture.h"
#include "tests/support/scripted_terminal.h"

namespace {

using kinroll::system::Console;
using testing_support::ScriptedTerminal;

const std::string kEnter = "\r";
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kInsert = "\x1b[2~";
const std::string kDelete = "\x1b[3~";
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kCtrlEnd = "\x1b[1;5F";
// The first byte of the cursor and function key sequences here too, so the tests queue it as an
// entry of its own to mean the Esc key.
const std::string kEsc = "\x1b";
const std::string kF1 = "\x1bOP";
const std::string kUp = "\x1b[A";

class LineInput : public ::testing::Test {
 protected:
  // Types each key as a read of its own (a person typing), then asks at (row, column).
  std::string ask(int row, int column, std::string_view prompt, std::vector<std::string> keys) {
    // The terminal and the console live as long as the test, so a second ask in one test starts on
    // the screen the first one left.
    for (const std::string& key : keys) terminal_.type(key);
    console_.locate(row, column);
    return kinroll::system::input_line(console_, prompt);
  }
  std::string picture(int first_row, int last_row) {
    return testing_support::screen_picture(console_.screen(), first_row, last_row);
  }

  ScriptedTerminal terminal_;
  // Declared after terminal_, which has to exist before the console is built on it.
  Console console_{terminal_};
};

// One row of the editing table. Each string in `keys` is a separate read, so splitting or joining
// strings changes what is tested; the closing Enter is left out because the test adds it.
struct EditCase {
  const char* rule;
  std::vector<std::string> keys;
  const char* result;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.rule; }

// LineInput is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class LineEditing : public LineInput, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditing, GivesTheLineTakenApart) {
  std::vector<std::string> keys = GetParam().keys;
  keys.push_back(kEnter);
  EXPECT_EQ(ask(10, 10, "Q", keys), GetParam().result);
}

// Typing overwrites unless insert mode is on: "ab", Ins, Left puts the edit position on the b with
// insert mode ended, so X replaces it and gives "aX". In "one two.. three" the first Ctrl-Left
// stops at position 10 and the second at 4, the dots being no part of a word. A hex escape takes
// in every hex digit after it, so a new case with a letter from a to f behind one must split the
// literal.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        EditCase{"plain text", {"Smith"}, "Smith"},
        EditCase{"Enter with the edit position inside returns the whole line",
                 {"Smith", kLeft, kLeft},
                 "Smith"},
        EditCase{"Home then typing overwrites", {"Smith", kHome, "Bl"}, "Blith"},
        EditCase{"Ins then typing inserts", {"Smith", kHome, kInsert, "Mr "}, "Mr Smith"},
        EditCase{"Left ends insert mode", {"ab", kInsert, kLeft, "X"}, "aX"},
        EditCase{"Backspace deletes before the edit position", {"abc", "\x7f"}, "ab"},
        EditCase{
            "Backspace at position 0 deletes the character there", {"abc", kHome, "\x08"}, "bc"},
        EditCase{"Del deletes at the edit position", {"abc", kHome, kDelete}, "bc"},
        EditCase{"Del at the end does nothing", {"abc", kDelete}, "abc"},
        EditCase{"Esc erases the line", {"abc", kEsc, "x"}, "x"},
        EditCase{"Ctrl-U erases like Esc", {"abc", "\x15", "y"}, "y"},
        EditCase{"Ctrl-End deletes to the end", {"abcdef", kLeft, kLeft, kLeft, kCtrlEnd}, "abc"},
        EditCase{"Ctrl-E deletes to the end", {"abcdef", kHome, "\x05", "z"}, "z"},
        EditCase{"End goes behind the last character", {"abc", kHome, kEnd, "d"}, "abcd"},
        EditCase{"Right at the end adds a blank as typed", {"ab", kRight, "c"}, "ab c"},
        EditCase{"Ctrl-Left goes to the start of the word before",
                 {"one two.. three", kCtrlLeft, kCtrlLeft, "X"},
                 "one Xwo.. three"},
        EditCase{"Ctrl-Right goes to the start of the next word",
                 {"one two", kHome, kCtrlRight, "X"},
                 "one Xwo"},
        EditCase{"Ctrl-B and Ctrl-F move by words", {"ab cd", "\x02", "\x06", "!"}, "ab cd!"},
        EditCase{"Tab fills blanks to the next multiple of 8", {"abc\tX"}, "abc     X"},
        EditCase{"Ctrl-K goes home, Ctrl-N to the end", {"ab", "\x0b", "X", "\x0e", "Y"}, "XbY"},
        EditCase{
            "Ctrl-] and Ctrl-\\ move left and right", {"abc", "\x1d", "\x1d", "\x1c", "X"}, "abX"},
        EditCase{"Ctrl-R switches insert mode", {"ab", kHome, "\x12", "X"}, "Xab"},
        EditCase{"function keys do nothing", {"ab", kF1, "c"}, "abc"},
        EditCase{"refused keys leave the line", {"ab", kUp, "\x07", "c"}, "abc"},
        EditCase{"Ctrl-Z is refused", {"a\x1a", "b"}, "ab"},
        EditCase{"allowed control codes go in", {"\x01\x04\x0f"}, "\x01\x04\x0f"},
        EditCase{"blanks around the answer are dropped", {"  Smith  "}, "Smith"},
        EditCase{"quotes keep blanks and commas", {"\"  Smith, J  \""}, "  Smith, J  "},
        EditCase{"UTF-8 characters become their code", {"M\xc3\xbcller"}, "M\x81ller"},
        EditCase{
            "a mark typed after its letter makes one letter", {"Jos", "e", "\xcc\x81"}, "Jos\x82"},
        EditCase{"so does a mark pasted with its letter", {"Jose\xcc\x81 Lee"}, "Jos\x82 Lee"},
        EditCase{"a mark that makes no letter of the page is refused",
                 {"x", "\xcc\x81", "o\xcc\x8b"},
                 "xo"}));

// A prompt of 10 characters from column 20 ends in column 29, so the question mark is in 30, a
// blank in 31 and the answer in 32.
TEST_F(LineInput, AnswerStartsTwoColumnsAfterThePrompt) {
  ask(9, 20, "1234567890", {"X", kEnter});
  EXPECT_EQ(picture(8, 10), R"(text:
08|
09|                   1234567890? X
10|
attributes: all 07
cursor 10,1
)");
  // An empty prompt still gets its question mark, at column 50, and the answer goes to 52. Row 9
  // keeps the earlier question.
  ask(8, 50, "", {"Y", kEnter});
  EXPECT_EQ(picture(8, 10), R"(text:
08|                                                 ? Y
09|                   1234567890? X
10|
attributes: all 07
cursor 9,1
)");
}

// The edit position is on the b when Enter comes, yet "bc" stays on the screen.
TEST_F(LineInput, EnterMovesToColumnOneOfTheNextRow) {
  ask(10, 5, "Q", {"abc", kLeft, kLeft, kEnter});
  EXPECT_EQ(picture(10, 11), R"(text:
10|    Q? abc
11|
attributes: all 07
cursor 11,1
)");
}

// "Q? " takes 3 columns, so 77 of the 90 characters fill row 5 and 13 go on to row 6. The answer
// is still one line.
TEST_F(LineInput, TypingPastColumn80ContinuesOnTheNextRow) {
  std::string text(90, 'a');
  EXPECT_EQ(ask(5, 1, "Q", {text, kEnter}), text);
  EXPECT_EQ(picture(5, 7), R"(text:
05|Q? aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
06|aaaaaaaaaaaaa
07|
attributes: all 07
cursor 7,1
)");
}

// Rows 1 to 24 scroll: "top" leaves the screen while "bottom" on row 25 stays. Of the 85
// characters 77 fit beside the prompt and 8 wrap.
TEST_F(LineInput, TypingPastRow24ScrollsTheWindowOnly) {
  console_.locate(25, 1);
  console_.print_inline("bottom");
  console_.locate(1, 1);
  console_.print_inline("top");
  std::string text(85, 'b');
  ask(24, 1, "Q", {text, kEnter});
  // Once for the wrap, once more for the newline of Enter on row 24.
  EXPECT_EQ(picture(1, 25), R"(text:
01|
02|
03|
04|
05|
06|
07|
08|
09|
10|
11|
12|
13|
14|
15|
16|
17|
18|
19|
20|
21|
22|Q? bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
23|bbbbbbbb
24|
25|bottom
attributes: all 07
cursor 24,1
)");
}

// 3 columns of prompt and 77 characters fill the row exactly. Enter must lead to row 6, not to row
// 7 as it would if the full row had already cost a line of its own.
TEST_F(LineInput, LineEndingInColumn80AdvancesOneRowOnEnter) {
  ask(5, 1, "Q", {std::string(77, 'c'), kEnter});
  EXPECT_EQ(picture(5, 7), R"(text:
05|Q? ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
06|
07|
attributes: all 07
cursor 6,1
)");
}

// Four keys beep: y, z, Tab, and Right, which counts because at the end of the line it would add a
// blank. Enter is still taken at the limit of 255.
TEST_F(LineInput, LineLimitRefusesEveryFurtherCharacterWithABeep) {
  std::vector<std::string> keys(255, "x");
  keys.insert(keys.end(), {"y", "z", "\t", kRight, kEnter});
  EXPECT_EQ(ask(2, 1, "Q", keys), std::string(255, 'x'));
  EXPECT_EQ(terminal_.bells(), 4);
}

// 250 and 16 make 266, past 255, so that group is dropped with a single bell; 250 and 4 make 254,
// so the last group goes in.
TEST_F(LineInput, TypedAheadGroupThatWouldPassTheLimitIsRefusedWhole) {
  std::vector<std::string> keys(250, "x");
  keys.push_back(std::string(20, 'y'));  // arrives at once: a group of 16, then one of 4
  keys.push_back(kEnter);
  EXPECT_EQ(ask(2, 1, "Q", keys), std::string(250, 'x') + "yyyy");
  EXPECT_EQ(terminal_.bells(), 1);
}

// The comma outside quotes makes the answer invalid. Three scrolls lift the first question from
// row 23 to row 20, and the prompt is repeated from column 1, not from column 10 where it was
// first asked.
TEST_F(LineInput, InvalidAnswerOnRow23IsAskedAgainAtRow24) {
  EXPECT_EQ(ask(23, 10, "NAME", {"Smith, John", kEnter, "Smith", kEnter}), "Smith");
  // Enter went to row 24; each further newline scrolled the window.
  EXPECT_EQ(picture(19, 25), R"(text:
19|
20|         NAME? Smith, John
21|
22|Redo from start
23|NAME? Smith
24|
25|
attributes: all 07
cursor 24,1
)");
}

TEST_F(LineInput, EscErasesTheTypedTextFromTheScreen) {
  terminal_.type("abc");
  terminal_.type(kEsc);
  terminal_.type(kEnter);
  console_.locate(4, 1);
  kinroll::system::input_line(console_, "Q");
  EXPECT_EQ(picture(4, 5), R"(text:
04|Q?
05|
attributes: all 07
cursor 5,1
)");
}

// No Enter is queued, so EndOfInput stops the call in the middle of the line and leaves the cursor
// as a waiting user would see it: an underline for overwriting, a block for inserting. Column 5 is
// the one behind "Q? a".
TEST_F(LineInput, CursorShowsTheModeWhileWaiting) {
  terminal_.type("a");
  console_.locate(3, 1);
  EXPECT_THROW(kinroll::system::input_line(console_, "Q"), kinroll::model::EndOfInput);
  EXPECT_EQ(terminal_.cursor(), kinroll::model::CursorShape::underline);
  EXPECT_EQ(terminal_.shown().column(), 5);

  ScriptedTerminal inserting;
  Console console(inserting);
  inserting.type(kInsert);
  EXPECT_THROW(kinroll::system::input_line(console, "Q"), kinroll::model::EndOfInput);
  EXPECT_EQ(inserting.cursor(), kinroll::model::CursorShape::block);
}

// The key acts in the middle of an answer without ending it, and the line on row 25 outlasts the
// call that turned it on.
TEST_F(LineInput, CtrlTTogglesTheFunctionKeyLine) {
  terminal_.type("\x14");
  terminal_.type(kEnter);
  console_.locate(3, 1);
  kinroll::system::input_line(console_, "Q");
  EXPECT_EQ(picture(24, 25), R"(text:
24|
25|1       2       3       4       5       6       7       8       9       10
attributes: all 07
cursor 4,1
)");
  // No locate here: this question starts at 4,1, where the last Enter left the cursor.
  terminal_.type("\x14");
  terminal_.type(kEnter);
  kinroll::system::input_line(console_, "Q");
  EXPECT_EQ(picture(24, 25), R"(text:
24|
25|
attributes: all 07
cursor 5,1
)");
}

// Home puts the edit position on the a in column 52, but *Break* goes behind the whole line, in
// columns 55 to 61, so it overwrites nothing. The text queued after Ctrl-C doesn't reach the
// screen.
TEST_F(LineInput, CtrlCWritesBreakBehindTheLineAndEnds) {
  terminal_.type("abc");
  terminal_.type(kHome);
  terminal_.type("\x03");
  terminal_.type("queued");
  console_.locate(8, 50);
  EXPECT_THROW(kinroll::system::input_line(console_, ""), kinroll::model::Break);
  EXPECT_EQ(picture(8, 9), R"(text:
08|                                                 ? abc*Break*
09|
attributes: all 07
cursor 8,62
)");
}

// No item means that the line can't be taken as one answer: a comma outside quotes, or text behind
// a closing quote. A missing closing quote is accepted, and a quote that isn't first is an
// ordinary character. Tabs and newlines are dropped in front, but a tab at the end stays.
TEST(TakeLineApart, FollowsTheItemRules) {
  struct Case {
    std::string typed;
    std::optional<std::string> item;
  };
  const Case cases[] = {
      {"Smith", "Smith"},
      {"  Smith  ", "Smith"},
      {"", ""},
      {"    ", ""},
      {"Smith, John", std::nullopt},
      {"\"Smith, John\"", "Smith, John"},
      {"\"  Smith  \"", "  Smith  "},
      {"\"Smith", "Smith"},
      {"\"Bud\" Smith", std::nullopt},
      {"O\"Neil", "O\"Neil"},
      {"\"\"", ""},
      {"\t\nSmith\t", "Smith\t"},
      {"\"Bud\"   ", "Bud"},
      {",", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kinroll::model::take_line_apart(c.typed), c.item) << c.typed;
}

}  // namespace
