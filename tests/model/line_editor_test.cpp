// The line editor's rules on the screen model alone: keys in; the line, the
// edit position, the mode and the effects out; and what the echo area shows.
#include "model/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/picture.h"

namespace {

using kinroll::model::EditAction;
using kinroll::model::EditEffect;
using kinroll::model::extended_key;
using kinroll::model::Key;
using kinroll::model::LineEditor;
namespace scan = kinroll::model::scan;

// These keys are strings like typed text, so both can stand in one list, as in {"abc", kHome,
// "X"}.
const Key kLeft = extended_key(scan::left);
const Key kRight = extended_key(scan::right);
const Key kHome = extended_key(scan::home);
const Key kEnd = extended_key(scan::end);
const Key kCtrlLeft = extended_key(scan::ctrl_left);
const Key kCtrlRight = extended_key(scan::ctrl_right);
const Key kCtrlEnd = extended_key(scan::ctrl_end);
const Key kInsert = extended_key(scan::insert);
const Key kDelete = extended_key(scan::del);
const Key kUp = extended_key(scan::up);
const Key kF1 = extended_key(scan::f1);
const Key kF12 = extended_key(scan::f12);
const Key kShiftF1 = extended_key(scan::shift_f1);

// Keys as typed: an extended key or a typed glyph is one key, any other text
// one key per byte.
std::vector<Key> keys_of(const std::vector<std::string>& typed) {
  std::vector<Key> keys;
  for (const std::string& text : typed) {
    // Asked of the whole element before it is split, since such a key must reach the editor in one
    // piece. {"ab", kLeft} therefore gives three keys: a, b and Left.
    if (kinroll::model::is_extended(text) || kinroll::model::is_typed_glyph(text) ||
        kinroll::model::is_composed(text)) {
      keys.push_back(text);
      continue;
    }
    // A byte here is a code of the code page and not UTF-8, so \x82 is one key.
    for (char byte : text) keys.push_back(Key(1, byte));
  }
  return keys;
}

// Presses the keys one by one; the effects other than none, in order.
std::vector<EditEffect> press_all(LineEditor& editor, const std::vector<std::string>& typed) {
  std::vector<EditEffect> effects;
  for (const Key& key : keys_of(typed)) {
    // Called before each key but not after the last one, so a test can still see where that key
    // itself left the cursor, for instance on a pending wrap.
    editor.show_cursor();
    EditEffect effect = editor.press(key);
    // An empty result means that no key was refused and none ended the input. The loop doesn't
    // stop at done or interrupted; keys listed after them would still be pressed.
    if (effect != EditEffect::none) effects.push_back(effect);
  }
  return effects;
}

// One row of the table: the keys pressed on an empty line in overwrite mode, and the state
// expected after the last of them.
struct KeyCase {
  const char* rule;
  std::vector<std::string> keys;
  std::string line;
  // Counted from 0, and equal to the length of the line when the cursor is behind the last
  // character: 3 after typing abc.
  std::size_t position;
  // The mode after the last key. Left, End, Esc, erasing to the end and Ctrl-J switch insert mode
  // off; Backspace, Del, Tab, the function keys and a refused key leave it on.
  bool insert;
  std::vector<EditEffect> effects;
};

// Without this GoogleTest would print the raw bytes of the struct; the rule says which case
// failed.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.rule; }

class EditorKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeys, GiveThisLinePositionModeAndEffects) {
  const KeyCase& c = GetParam();
  kinroll::model::Screen screen;
  // Leaves room for the longest case: 255 characters from column 10 take 71, 80, 80 and 24 columns
  // and end in row 13, so no scrolling comes into these rules.
  screen.locate(10, 10);
  LineEditor editor(screen);
  std::vector<EditEffect> effects = press_all(editor, c.keys);
  EXPECT_EQ(editor.line(), c.line);
  EXPECT_EQ(editor.position(), c.position);
  EXPECT_EQ(editor.insert_mode(), c.insert);
  EXPECT_EQ(effects, c.effects);
}

constexpr EditEffect kBeep = EditEffect::beep;
// A line at its limit: one more character at its end is refused, while overwriting inside it still
// works because the length stays 255.
const std::string k255(255, 'x');

// In "ab, cd" the c is at 4: Ctrl-Left from 6 goes back over cd to 4, and again over the blank,
// the comma and ab to 0. Tab from 3 adds 5 blanks to reach 8; after the d it adds 7 to go from 9
// to 16. A composed key names the letter it replaces, so after "ab" the one for e is refused.
// Right at the end adds a blank, which is why a full line refuses it. The prefix Rules keeps these
// tests apart from the plain EditorKeys tests below.
INSTANTIATE_TEST_SUITE_P(
    Rules, EditorKeys,
    testing::Values(
        KeyCase{"overwrite replaces, then extends", {"abc", kHome, "XYZW"}, "XYZW", 4, false, {}},
        KeyCase{"typed glyphs go in as their codes, never as the Ctrl keys of them",
                {"a", kinroll::model::typed_glyph_key(3), kinroll::model::typed_glyph_key(20),
                 kinroll::model::typed_glyph_key(21), kinroll::model::typed_glyph_key(14),
                 kinroll::model::typed_glyph_key(1)},
                "a\x03\x14\x15\x0e\x01",
                6,
                false,
                {}},
        KeyCase{"a mark typed after a letter makes one letter of the two",
                {"ae", kinroll::model::composed_key('e', 0x82)},
                "a\x82",
                2,
                false,
                {}},
        KeyCase{"in insert mode in the middle of the line too",
                {"ac", kLeft, kInsert, "e", kinroll::model::composed_key('e', 0x82)},
                "a\x82"
                "c",
                2,
                true,
                {}},
        KeyCase{"the letter before the cursor is no longer the one typed: refused",
                {"ab", kinroll::model::composed_key('e', 0x82)},
                "ab",
                2,
                false,
                {kBeep}},
        KeyCase{"at the start of the line there is no letter: refused",
                {kinroll::model::composed_key('e', 0x82)},
                "",
                0,
                false,
                {kBeep}},
        KeyCase{"insert moves the rest right", {"abc", kHome, kInsert, "XY"}, "XYabc", 2, true, {}},
        KeyCase{"Ctrl-R switches the mode like Ins", {"\x12", "\x12", "\x12"}, "", 0, true, {}},
        KeyCase{
            "Left moves back and ends insert mode", {"abc", kInsert, kLeft}, "abc", 2, false, {}},
        KeyCase{"Left at position 0 stays", {"a", kHome, kLeft}, "a", 0, false, {}},
        KeyCase{"Ctrl-] is Left", {"abc", "\x1d\x1d"}, "abc", 1, false, {}},
        KeyCase{"Right at the end adds a blank",
                {"ab", kHome, kRight, kRight, kRight},
                "ab ",
                3,
                false,
                {}},
        KeyCase{"Ctrl-\\ is Right", {"ab", kHome, "\x1c"}, "ab", 1, false, {}},
        KeyCase{"Home and End", {"abc", kHome, "X", kEnd, "Y"}, "XbcY", 4, false, {}},
        KeyCase{
            "Ctrl-K is Home, Ctrl-N is End", {"abc", "\x0b", kInsert, "\x0e"}, "abc", 3, false, {}},
        KeyCase{"Backspace deletes before the edit position",
                {"abc", kLeft, "\x08"},
                "ac",
                1,
                false,
                {}},
        KeyCase{"Backspace at position 0 deletes the character there",
                {"abc", kHome, kInsert, "\x08"},
                "bc",
                0,
                true,
                {}},
        KeyCase{"Backspace on an empty line does nothing", {"\x08"}, "", 0, false, {}},
        KeyCase{"Del deletes at the edit position and keeps insert mode",
                {"abc", kHome, kInsert, kDelete},
                "bc",
                0,
                true,
                {}},
        KeyCase{"Del at the end does nothing", {"abc", kDelete}, "abc", 3, false, {}},
        KeyCase{"Ctrl-Left goes over non-word, then word characters",
                {"ab, cd", kCtrlLeft},
                "ab, cd",
                4,
                false,
                {}},
        KeyCase{
            "Ctrl-B twice reaches the first word", {"ab, cd", "\x02\x02"}, "ab, cd", 0, false, {}},
        KeyCase{"Ctrl-Right goes over the word, then what follows it",
                {"ab, cd", kHome, kCtrlRight},
                "ab, cd",
                4,
                false,
                {}},
        KeyCase{"Ctrl-F at the last word goes to the end",
                {"ab, cd", kCtrlLeft, "\x06"},
                "ab, cd",
                6,
                false,
                {}},
        KeyCase{"Ctrl-End erases to the end",
                {"abcdef", kLeft, kLeft, kInsert, kCtrlEnd},
                "abcd",
                4,
                false,
                {}},
        KeyCase{"Ctrl-E erases to the end", {"abcdef", kHome, "\x05"}, "", 0, false, {}},
        KeyCase{"Esc erases the line", {"abc", kInsert, "\x1b"}, "", 0, false, {}},
        KeyCase{"Ctrl-U erases the line", {"abc", "\x15"}, "", 0, false, {}},
        KeyCase{"Tab fills blanks up to a multiple of 8",
                {"abc", "\t", "d", "\t"},
                "abc     d       ",
                16,
                false,
                {}},
        KeyCase{"Tab keeps insert mode", {"ab", kHome, kInsert, "\t"}, "        ab", 8, true, {}},
        KeyCase{
            "Ctrl-J does nothing but end insert mode", {"ab", kInsert, "\n"}, "ab", 2, false, {}},
        KeyCase{"an unused control code is like Ctrl-J",
                {"ab", kInsert, std::string(1, '\0')},
                "ab",
                2,
                false,
                {}},
        KeyCase{"function keys do nothing at all", {"ab", kInsert, kF1, kF12}, "ab", 2, true, {}},
        KeyCase{"other extended keys are refused",
                {"ab", kInsert, kUp, kShiftF1},
                "ab",
                2,
                true,
                {kBeep, kBeep}},
        KeyCase{"Ctrl-G, Ctrl-L, Ctrl-Z and codes 30 and 31 are refused",
                {"\x07\x0c\x1a\x1e\x1f"},
                "",
                0,
                false,
                {kBeep, kBeep, kBeep, kBeep, kBeep}},
        KeyCase{"Ctrl-A, Ctrl-D, Ctrl-O to Ctrl-Q, Ctrl-S, Ctrl-V to Ctrl-Y are characters",
                {"\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19"},
                "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19",
                10,
                false,
                {}},
        KeyCase{"every code from 32 up is a character",
                {"\x20\x7e\x80\xff"},
                "\x20\x7e\x80\xff",
                4,
                false,
                {}},
        KeyCase{"a full line refuses characters, Tab and Right at the end",
                {k255, "y", "\t", kRight},
                k255,
                255,
                false,
                {kBeep, kBeep, kBeep}},
        KeyCase{"a full line still takes overwriting",
                {k255, kHome, "ab"},
                "ab" + k255.substr(2),
                2,
                false,
                {}},
        KeyCase{"Enter is done", {"ab", kLeft, "\r"}, "ab", 1, false, {EditEffect::done}},
        KeyCase{"Ctrl-C interrupts", {"ab", "\x03"}, "ab", 2, false, {EditEffect::interrupted}}));

TEST(EditorKeys, EveryExtendedCodeHasOneAction) {
  // Each row of the table gives one action; the keys named there, and no others.
  struct Named {
    unsigned char code;
    EditAction action;
  };
  // The exceptions to the two defaults in the loop. F11 and F12 are listed because they are not in
  // the run from f1 to f10.
  const Named named[] = {{scan::left, EditAction::left},
                         {scan::right, EditAction::right},
                         {scan::home, EditAction::home},
                         {scan::end, EditAction::end},
                         {scan::ctrl_left, EditAction::word_left},
                         {scan::ctrl_right, EditAction::word_right},
                         {scan::ctrl_end, EditAction::erase_to_end},
                         {scan::insert, EditAction::toggle_insert},
                         {scan::del, EditAction::delete_character},
                         {scan::f11, EditAction::ignore},
                         {scan::f12, EditAction::ignore}};
  // The counter is an int because an unsigned char would go from 255 back to 0 and the loop would
  // not end.
  for (int code = 0; code < 256; ++code) {
    // A code without a row is ignored if it lies between F1 and F10 and refused otherwise, so a
    // code that gains an action in the editor fails here until it gets a row.
    EditAction expected =
        code >= scan::f1 && code <= scan::f10 ? EditAction::ignore : EditAction::refuse;
    for (const Named& key : named) {
      if (key.code == code) expected = key.action;
    }
    EXPECT_EQ(kinroll::model::edit_action(extended_key(static_cast<unsigned char>(code))), expected)
        << "extended code " << code;
  }
}

TEST(EditorKeys, TypedAheadGroupPassingTheLimitIsRefusedWhole) {
  kinroll::model::Screen screen;
  LineEditor editor(screen);
  EXPECT_EQ(editor.type(std::string(250, 'x')), EditEffect::none);
  // 250 + 6 = 256 passes the limit of 255, so none of the six goes in; taking the first five would
  // leave part of a group in the line.
  EXPECT_EQ(editor.type("yyyyyy"), EditEffect::beep);
  EXPECT_EQ(editor.line(), std::string(250, 'x'));
  // 250 + 5 = 255 fits exactly, which also shows that the refusal before it left the editor
  // usable.
  EXPECT_EQ(editor.type("yyyyy"), EditEffect::none);
  EXPECT_EQ(editor.line().size(), 255u);
}

// Gives the rows from first to last, each as a two-digit number, a bar and its text. Trailing
// blanks are cut, so a cell blanked at the end of a row looks the same as one that was never
// written.
std::string rows(const kinroll::model::Screen& screen, int first, int last) {
  return testing_support::text_rows(testing_support::picture_of(screen), first, last);
}

TEST(EchoArea, ShortenedLineIsBlankedBehindItsNewEnd) {
  kinroll::model::Screen screen;
  screen.locate(4, 1);
  // The prompt takes columns 1 to 3 and the line begins behind it in column 4. Erasing must leave
  // the prompt alone.
  screen.write_characters("Q? ");
  LineEditor editor(screen);
  // abcdef is one word, so Ctrl-Right goes from 0 to 6; three times Left leads to 3, and Ctrl-E
  // erases def. The cells of these three letters must be blanked, or the old text would still show
  // behind abc.
  press_all(editor, {"abcdef", kHome, kCtrlRight, kLeft, kLeft, kLeft, "\x05"});
  EXPECT_EQ(rows(screen, 4, 4), "04|Q? abc\n");
  // Esc empties the line from its start, wherever the edit position is, and the prompt remains.
  press_all(editor, {"\x1b"});
  EXPECT_EQ(rows(screen, 4, 4), "04|Q?\n");
}

TEST(EchoArea, ControlCodesShowAsTheirGlyphs) {
  kinroll::model::Screen screen;
  LineEditor editor(screen);
  press_all(editor, {"\x01", "a"});
  // The cell holds code 1 itself and takes one column, so the a follows in column 2. Rows and
  // columns count from 1.
  EXPECT_EQ(screen.at(1, 1).code, 1);
  EXPECT_EQ(screen.at(1, 2).code, 'a');
}

TEST(EchoArea, CursorOnThePendingWrapGoesOnToTheNextRowAndScrollsThere) {
  kinroll::model::Screen screen;
  // Four characters from column 77 fill the last row exactly up to column 80.
  screen.locate(24, 77);
  LineEditor editor(screen);
  press_all(editor, {"abcd"});
  EXPECT_EQ(screen.row(), 24);
  // press_all doesn't show the cursor after the last key, so the wrap is still open here and
  // nothing has scrolled.
  EXPECT_EQ(screen.column(), kinroll::model::kPendingWrap)
      << "written up to column 80, no wrap yet";
  // Showing the cursor needs a real cell, so the wrap is carried out now: the window scrolls by
  // one row, abcd moves up to row 23, and the cursor stands in column 1 of the empty row 24.
  editor.show_cursor();
  EXPECT_EQ(screen.row(), 24) << "the window scrolled up to make room";
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(rows(screen, 23, 24), "23|" + std::string(76, ' ') + "abcd\n24|\n");
}

TEST(EchoArea, EnterPutsTheCursorBehindTheLastCharacter) {
  kinroll::model::Screen screen;
  screen.locate(5, 10);
  LineEditor editor(screen);
  // Home puts the edit position back to 0, which is column 10 on the screen. Enter must still
  // leave the cursor behind the whole line, at 10 + 3 = 13, so that later output doesn't overwrite
  // it. The edit position itself stays, as the table row for Enter shows.
  EXPECT_EQ(press_all(editor, {"abc", kHome, "\r"}), std::vector{EditEffect::done});
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 13);
}

TEST(EchoArea, CtrlCWritesBreakBehindTheLine) {
  kinroll::model::Screen screen;
  screen.locate(8, 50);
  LineEditor editor(screen);
  // The edit position is 0, yet *Break* starts at column 50 + 3 = 53, behind the c. It goes to the
  // screen alone; the table row for Ctrl-C shows the line unchanged.
  press_all(editor, {"abc", kHome, "\x03"});
  EXPECT_EQ(rows(screen, 8, 8), "08|" + std::string(49, ' ') + "abc*Break*\n");
}

TEST(EchoArea, CtrlTTogglesTheFunctionKeyLineAndKeepsTheMode) {
  kinroll::model::Screen screen;
  LineEditor editor(screen);
  // Ctrl-T is code 20 as a control key. The same code as a typed glyph goes into the line instead,
  // as the table of rules shows.
  press_all(editor, {kInsert, "\x14"});
  EXPECT_TRUE(screen.function_key_line());
  // Ctrl-T differs here from Ctrl-J and other control codes without a use, which end insert mode.
  EXPECT_TRUE(editor.insert_mode());
  press_all(editor, {"\x14"});
  EXPECT_FALSE(screen.function_key_line());
}

TEST(EchoArea, CursorShapeTellsTheMode) {
  kinroll::model::Screen screen;
  LineEditor editor(screen);
  // A new editor starts in overwrite mode, shown by the underline; the block stands for insert
  // mode.
  EXPECT_EQ(editor.cursor_shape(), kinroll::model::CursorShape::underline);
  press_all(editor, {kInsert});
  EXPECT_EQ(editor.cursor_shape(), kinroll::model::CursorShape::block);
}

}  // namespace
