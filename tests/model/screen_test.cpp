/*
 * Checks the 25 x 80 text screen model: where text, control codes and reports put the cursor, what
 * they write and when they scroll. Rows 1 to 24 form the window that scrolls for ordinary output,
 * while row 25 stands apart and can hold the function-key line. A glyph in column 80 leaves the
 * cursor in column 81, a pending wrap that the next glyph or newline resolves. The report methods
 * follow other rules and treat the 25 rows as one page. Many tests act on a fresh Screen and
 * compare a picture of its text, attributes and cursor.
 */
#include "model/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/picture.h"

namespace kinroll::model {
namespace {

using testing_support::screen_picture;

// print_text takes a string, so the block code is wrapped as a text of one character.
const std::string kBlockText(1, static_cast<char>(kBlock));

// Fails the test if the position is refused, but returns only from this function, so the steps
// after it still run.
void go(Screen& screen, int row, int column) { ASSERT_TRUE(screen.locate(row, column)); }

// The newline also resolves a pending wrap, so a text that ends in column 80 is followed by one
// new row, not two.
void print_line(Screen& screen, std::string_view text) {
  screen.print_text(text);
  screen.newline();
}

// Row n reads "row NN", so every move of a row shows.
Screen labelled_screen() {
  Screen screen;
  // The labels end in column 6, so filling row 25 leaves the cursor at 25,7 and scrolls nothing.
  // Tests that care about the cursor place it again.
  for (int row = 1; row <= kRows; ++row) {
    screen.locate(row, 1);
    screen.print_text((row < 10 ? "row 0" : "row ") + std::to_string(row));
  }
  return screen;
}

void expect_cursor(const Screen& screen, int row, int column) {
  EXPECT_EQ(screen.row(), row);
  EXPECT_EQ(screen.column(), column);
}

// act starts on a fresh screen; row, column and scrolls are the state expected after it.
struct FlowCase {
  const char* name;
  std::function<void(Screen&)> act;
  int row;
  int column;
  std::uint64_t scrolls;
};

// Three rules meet here: a text that does not fit in the rest of its row starts on the next one, a
// full row defers its wrap, and going down from row 24 or 25 scrolls the window and lands on row
// 24. print_text applies the first rule to the text as a whole before it writes.
TEST(ScreenTest, CursorAdvanceWrapAndScroll) {
  const std::string x61(61, 'x');
  const std::string x62(62, 'x');
  const std::string x80(80, 'x');
  const FlowCase cases[] = {
      {"80th column defers the wrap",
       [](Screen& s) {
         go(s, 24, 1);
         // Each call prints one character, which fits up to column 80, and the cursor stops at
         // column 81 without a scroll.
         for (int i = 0; i < 80; ++i) s.print_text(kBlockText);
       },
       24, 81, 0},
      {"a block in column 80 of row 24 does not scroll",
       [](Screen& s) {
         go(s, 24, 80);
         s.print_text(kBlockText);
       },
       24, 81, 0},
      {"newline after column 80 of row 24 scrolls once",
       [](Screen& s) {
         go(s, 24, 80);
         print_line(s, kBlockText);
       },
       24, 1, 1},
      {"newline after column 80 advances one row, not two",
       [](Screen& s) {
         go(s, 3, 80);
         print_line(s, kBlockText);
       },
       4, 1, 0},
      {"a text that fits fills the row to column 80",
       [&](Screen& s) {
         // Columns 20 to 80 are 61 places, so the text fits exactly and the newline leads to row
         // 9.
         go(s, 8, 20);
         print_line(s, x61);
       },
       9, 1, 0},
      {"a text one longer than the space left starts on the next row",
       [&](Screen& s) {
         // Sixty-two characters do not fit, so row 8 stays empty, the text goes to row 9 and the
         // newline to row 10.
         go(s, 8, 20);
         print_line(s, x62);
       },
       10, 1, 0},
      {"a text of exactly the space left stays on the row",
       [](Screen& s) {
         go(s, 5, 71);
         s.print_text("0123456789");
       },
       5, 81, 0},
      {"empty print_line only performs a newline",
       [](Screen& s) {
         go(s, 8, 20);
         print_line(s, "");
       },
       9, 1, 0},
      {"empty text does nothing, even at the pending wrap",
       [](Screen& s) {
         go(s, 24, 80);
         s.print_text(kBlockText);
         s.print_text("");
       },
       24, 81, 0},
      {"no text fits at the pending wrap",
       [](Screen& s) {
         go(s, 5, 80);
         s.print_text("a");
         // The pending wrap leaves no room on row 5, so the b goes to 6,1 and the cursor behind
         // it.
         s.print_text("b");
       },
       6, 2, 0},
      {"a text longer than a row starts in column 1 and wraps",
       [](Screen& s) {
         go(s, 5, 3);
         // No row can hold 100 characters, yet the text still leaves row 5 first: 80 go on row 6
         // and 20 on row 7.
         s.print_text(std::string(100, 'y'));
       },
       7, 21, 0},
      {"a text longer than a row written from column 1 starts there",
       [](Screen& s) {
         go(s, 5, 1);
         // Already in column 1, so the text does not move on first: 80 go on row 5 and 20 on row
         // 6.
         s.print_text(std::string(100, 'y'));
       },
       6, 21, 0},
      {"control codes count in the fit check",
       [](Screen& s) {
         go(s, 5, 79);
         // Three codes for two columns, although the bell takes none: the text moves to row 6,
         // where its two glyphs end before column 3.
         s.print_text("a\ab");
       },
       6, 3, 0},
      {"a long text from row 24 scrolls for every new row",
       [](Screen& s) {
         go(s, 24, 1);
         // 80 + 80 + 40 characters: each of the two wraps scrolls, and the last part ends before
         // column 41.
         s.print_text(std::string(200, 'y'));
       },
       24, 41, 2},
      {"tab at the pending wrap of row 24 scrolls",
       [](Screen& s) {
         go(s, 24, 80);
         s.print_text("a\t");
       },
       24, 9, 1},
      {"newline on row 24 scrolls",
       [](Screen& s) {
         go(s, 24, 5);
         s.newline();
       },
       24, 1, 1},
      {"newline on row 25 goes to row 24 and scrolls",
       [](Screen& s) {
         go(s, 25, 5);
         // Row 25 lies outside the window, so a newline there scrolls the window and enters its
         // last row.
         s.newline();
       },
       24, 1, 1},
      {"newline on row 23 advances without scrolling",
       [](Screen& s) {
         go(s, 23, 5);
         s.newline();
       },
       24, 1, 0},
      {"row 25 never scrolls while filled to column 80",
       [&](Screen& s) {
         go(s, 25, 1);
         s.print_text(x80);
       },
       25, 81, 0},
      {"one more character after row 25 scrolls onto row 24",
       [&](Screen& s) {
         go(s, 25, 1);
         s.print_text(x80);
         // The pending wrap of row 25 resolves as a newline from there does, with one scroll, and
         // the z lands in 24,1.
         s.print_text("z");
       },
       24, 2, 1},
      {"the prompt's characters have no fit check",
       [](Screen& s) {
         go(s, 5, 75);
         // Six characters fill columns 75 to 80 and four go on to row 6, where print_text would
         // have moved all ten.
         s.write_characters("0123456789");
       },
       6, 5, 0},
      {"locate cancels a pending wrap",
       [](Screen& s) {
         go(s, 5, 80);
         s.print_text("a");
         // Without this second locate the b would land on row 6.
         go(s, 5, 80);
         s.print_text("b");
       },
       5, 81, 0},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case keeps the cursor and the scroll count from carrying over.
    Screen screen;
    c.act(screen);
    expect_cursor(screen, c.row, c.column);
    EXPECT_EQ(screen.scroll_count(), c.scrolls);
  }
}

TEST(ScreenTest, FullRow24StaysInPlace) {
  Screen screen = labelled_screen();
  go(screen, 24, 1);
  for (int i = 0; i < 80; ++i) screen.print_text(kBlockText);
  // The picture lists the text without trailing blanks, then the attributes, then the cursor. A
  // single attribute is given as "all"; otherwise a second grid shows where each one is, with a
  // dot for 07, letters for the others and trailing dots left out.
  EXPECT_EQ(screen_picture(screen, 23, 25), R"(text:
23|row 23
24|████████████████████████████████████████████████████████████████████████████████
25|row 25
attributes: all 07
cursor 24,81
)");
}

TEST(ScreenTest, FitCheckAtRow8Column20) {
  Screen screen;
  go(screen, 8, 20);
  print_line(screen, std::string(61, 'a'));
  EXPECT_EQ(screen_picture(screen, 8, 9), R"(text:
08|                   aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
09|
attributes: all 07
cursor 9,1
)");

  Screen longer;
  go(longer, 8, 20);
  // One character more sends the whole text to row 9, not just the part that does not fit.
  print_line(longer, std::string(62, 'b'));
  EXPECT_EQ(screen_picture(longer, 8, 10), R"(text:
08|
09|bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
10|
attributes: all 07
cursor 10,1
)");
}

TEST(ScreenTest, BlockInColumn80OfRow24ThenNewlineScrollsTheWindow) {
  Screen screen = labelled_screen();
  go(screen, 24, 80);
  // The block is on row 24 when the newline scrolls, so it ends up on row 23 along with the label.
  // Row 25 keeps its place.
  print_line(screen, kBlockText);
  EXPECT_EQ(screen_picture(screen), R"(text:
01|row 02
02|row 03
03|row 04
04|row 05
05|row 06
06|row 07
07|row 08
08|row 09
09|row 10
10|row 11
11|row 12
12|row 13
13|row 14
14|row 15
15|row 16
16|row 17
17|row 18
18|row 19
19|row 20
20|row 21
21|row 22
22|row 23
23|row 24                                                                         █
24|
25|row 25
attributes: all 07
cursor 24,1
)");
}

TEST(ScreenTest, OneCharacterPastRow25ScrollsRows1To24Only) {
  Screen screen = labelled_screen();
  go(screen, 25, 1);
  screen.print_text(std::string(80, 'r'));
  // The wrap from row 25 scrolls rows 1 to 24 and the x takes row 24; the full row 25 is not
  // touched.
  screen.print_text("x");
  EXPECT_EQ(screen_picture(screen), R"(text:
01|row 02
02|row 03
03|row 04
04|row 05
05|row 06
06|row 07
07|row 08
08|row 09
09|row 10
10|row 11
11|row 12
12|row 13
13|row 14
14|row 15
15|row 16
16|row 17
17|row 18
18|row 19
19|row 20
20|row 21
21|row 22
22|row 23
23|row 24
24|x
25|rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
attributes: all 07
cursor 24,2
)");
}

TEST(ScreenTest, ScrollBringsABlankRowInTheCurrentAttribute) {
  Screen screen = labelled_screen();
  go(screen, 10, 5);
  ASSERT_TRUE(screen.set_color(3, 1));
  // A direct scroll leaves the cursor where it is. Colours 3 on 1 give attribute 0x13, which the
  // new row 24 takes over its full width; the moved rows keep 07.
  screen.scroll_window();
  EXPECT_EQ(screen_picture(screen), R"(text:
01|row 02
02|row 03
03|row 04
04|row 05
05|row 06
06|row 07
07|row 08
08|row 09
09|row 10
10|row 11
11|row 12
12|row 13
13|row 14
14|row 15
15|row 16
16|row 17
17|row 18
18|row 19
19|row 20
20|row 21
21|row 22
22|row 23
23|row 24
24|
25|row 25
attributes: .=07 a=13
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
22|
23|
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|
cursor 10,5
)");
  EXPECT_EQ(screen.scroll_count(), 1u);
}

TEST(ScreenTest, CharactersTakeTheCurrentAttributeAndKeepIt) {
  Screen screen;
  ASSERT_TRUE(screen.set_color(2, 0));
  screen.print_text("a");
  // Foreground 31 is 15 with blinking: 0x80 | 0x0F = 0x8F. The a keeps the attribute it was
  // written with.
  ASSERT_TRUE(screen.set_color(31, 0));
  screen.print_text("b");
  EXPECT_EQ(screen_picture(screen, 1, 1), R"(text:
01|ab
attributes: .=07 a=02 b=8F
01|ab
cursor 1,3
)");
}

TEST(ScreenTest, EveryNonControlCodeIsWritten) {
  for (int code = 0; code < 256; ++code) {
    // These ten codes act instead of printing. The remaining ones, such as 0, 8, 27 and 127, are
    // written as glyphs.
    bool control = code == 7 || code == 9 || code == 10 || code == 11 || code == 12 || code == 13 ||
                   (code >= 28 && code <= 31);
    if (control) continue;
    Screen screen;
    go(screen, 5, 5);
    screen.write_character(static_cast<unsigned char>(code));
    EXPECT_EQ(screen.at(5, 5), (Cell{static_cast<unsigned char>(code), kStartAttribute}))
        << "code " << code;
    expect_cursor(screen, 5, 6);
  }
}

// from_column may be 81, the pending wrap.
struct ControlCase {
  const char* name;
  unsigned char code;
  int from_row;
  int from_column;
  int row;
  int column;
  std::uint64_t scrolls;
};

// Column 81 counts as column 80 for left and right, so left from it gives 79 and right gives the
// next row, whereas up keeps it. Left and right pass from one row to another only inside rows 1 to
// 24, and the four arrow codes lead neither into row 25 nor out of it.
TEST(ScreenTest, ControlCodesMoveTheCursorAndWriteNothing) {
  const ControlCase cases[] = {
      {"bell does not move the cursor", 7, 5, 5, 5, 5, 0},
      {"line feed is a newline", 10, 5, 5, 6, 1, 0},
      {"line feed on row 24 scrolls", 10, 24, 5, 24, 1, 1},
      {"line feed on row 25 goes to row 24 and scrolls", 10, 25, 5, 24, 1, 1},
      {"carriage return is a newline", 13, 5, 5, 6, 1, 0},
      {"carriage return at the pending wrap advances one row", 13, 5, 81, 6, 1, 0},
      {"carriage return on row 24 scrolls", 13, 24, 80, 24, 1, 1},
      {"home goes to row 1, column 1", 11, 20, 30, 1, 1, 0},
      {"home from row 25 at the pending wrap", 11, 25, 81, 1, 1, 0},
      {"form feed homes the cursor", 12, 20, 30, 1, 1, 0},
      {"right moves one column", 28, 5, 5, 5, 6, 0},
      {"right from column 80 goes to the next row", 28, 5, 80, 6, 1, 0},
      {"right from column 80 of row 23 goes to row 24", 28, 23, 80, 24, 1, 0},
      {"right stays in column 80 on row 24", 28, 24, 80, 24, 80, 0},
      {"right stays in column 80 on row 25", 28, 25, 80, 25, 80, 0},
      {"right from the pending wrap acts as from column 80", 28, 5, 81, 6, 1, 0},
      {"right from the pending wrap on row 24 stays in column 80", 28, 24, 81, 24, 80, 0},
      {"left moves one column", 29, 5, 5, 5, 4, 0},
      {"left from column 1 goes to column 80 of the row above", 29, 5, 1, 4, 80, 0},
      {"left from column 1 of row 24 goes to row 23", 29, 24, 1, 23, 80, 0},
      {"left stays in column 1 on row 1", 29, 1, 1, 1, 1, 0},
      {"left stays in column 1 on row 25", 29, 25, 1, 25, 1, 0},
      {"left from the pending wrap goes to column 79", 29, 5, 81, 5, 79, 0},
      {"up moves one row", 30, 5, 5, 4, 5, 0},
      {"up from row 24", 30, 24, 5, 23, 5, 0},
      {"up does not move on row 1", 30, 1, 5, 1, 5, 0},
      {"up does not move on row 25", 30, 25, 5, 25, 5, 0},
      {"up keeps the pending wrap", 30, 2, 81, 1, 81, 0},
      {"down moves one row", 31, 5, 5, 6, 5, 0},
      {"down from row 23 reaches row 24", 31, 23, 5, 24, 5, 0},
      {"down does not move on row 24", 31, 24, 5, 24, 5, 0},
      {"down does not move on row 25", 31, 25, 5, 25, 5, 0},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // place_cursor accepts column 81, which locate refuses.
    screen.place_cursor(c.from_row, c.from_column);
    screen.write_character(c.code);
    expect_cursor(screen, c.row, c.column);
    EXPECT_EQ(screen.scroll_count(), c.scrolls);
    // Holds for the codes that scroll or clear too, since a blank row in the start attribute
    // equals an untouched one.
    EXPECT_EQ(screen.cells(), Screen{}.cells());
  }
}

TEST(ScreenTest, BellIsCountedUntilTaken) {
  Screen screen;
  go(screen, 3, 3);
  screen.print_text("\a\a");
  screen.write_character(7);
  // take_bells returns the count and resets it, so a bell is reported once. The bells from
  // print_text and write_character add up to 2 + 1 = 3.
  EXPECT_EQ(screen.take_bells(), 3);
  EXPECT_EQ(screen.take_bells(), 0);
  expect_cursor(screen, 3, 3);
  EXPECT_EQ(screen.cells(), Screen{}.cells());
}

TEST(ScreenTest, FormFeedBlanksTheWindowButNotRow25) {
  Screen screen = labelled_screen();
  ASSERT_TRUE(screen.set_color(2, 0));
  go(screen, 12, 7);
  // The blanked rows take the current attribute, here 02. Unlike clear, a form feed spares the
  // text and the attribute of row 25.
  screen.print_text("\f");
  EXPECT_EQ(screen_picture(screen), R"(text:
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
22|
23|
24|
25|row 25
attributes: .=07 a=02
01|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
02|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
03|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
04|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
05|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
06|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
07|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
08|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
09|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
10|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
11|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
12|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
13|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
14|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
15|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
16|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
17|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
18|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
19|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
20|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
21|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
22|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
23|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|
cursor 1,1
)");
  EXPECT_EQ(screen.scroll_count(), 0u);
}

struct TabCase {
  const char* name;
  int from_row;
  int from_column;
  const char* picture;  // the rows from the tab's row to the cursor's
};

// The stops are columns 9, 17 and so on up to 73. A tab writes blanks in the current attribute
// instead of just moving, so the x's in its way vanish: from column 70 it writes three, from
// column 73 eight, which ends at the pending wrap.
TEST(ScreenTest, TabWritesBlanksToTheNextStop) {
  const TabCase cases[] = {
      {"tab from column 1 goes to column 9", 5, 1, R"(text:
05|        xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|aaaaaaaa
cursor 5,9
)"},
      {"tab from column 8 writes one blank", 5, 8, R"(text:
05|xxxxxxx xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|.......a
cursor 5,9
)"},
      {"tab on a stop moves to the next stop", 5, 9, R"(text:
05|xxxxxxxx        xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|........aaaaaaaa
cursor 5,17
)"},
      {"tab from column 70 goes to column 73", 5, 70, R"(text:
05|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx   xxxxxxxx
attributes: .=07 a=1E
05|.....................................................................aaa
cursor 5,73
)"},
      {"tab from column 73 reaches the pending wrap", 5, 73, R"(text:
05|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|........................................................................aaaaaaaa
cursor 5,81
)"},
      {"tab from column 80 writes one blank", 5, 80, R"(text:
05|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|...............................................................................a
cursor 5,81
)"},
      {"tab at the pending wrap wraps first", 5, 81, R"(text:
05|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
06|        xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
05|
06|aaaaaaaa
cursor 6,9
)"},
      {"tab on row 25 stays on row 25", 25, 75, R"(text:
25|xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
attributes: .=07 a=1E
25|..........................................................................aaaaaa
cursor 25,81
)"},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // A tab at the pending wrap lands on the following row, so that row gets its x's as well.
    for (int row : {c.from_row, c.from_row + (c.from_column == kPendingWrap ? 1 : 0)}) {
      go(screen, row, 1);
      screen.print_text(std::string(80, 'x'));
    }
    // Filling the rows to column 80 must not have scrolled, or the rows compared below would have
    // moved.
    ASSERT_EQ(screen.scroll_count(), 0u);
    ASSERT_TRUE(screen.set_color(14, 1));
    screen.place_cursor(c.from_row, c.from_column);
    screen.write_character(9);
    EXPECT_EQ(screen.scroll_count(), 0u);
    // The picture runs from the starting row to the cursor's row, which makes two rows when the
    // tab wrapped.
    EXPECT_EQ(screen_picture(screen, c.from_row, screen.row()), c.picture);
  }
}

struct ColorCase {
  int foreground;
  int background;
  bool accepted;
  unsigned char attribute;
};

// The attribute byte has blink in bit 7, the background in bits 4 to 6 and the foreground in bits
// 0 to 3. Foregrounds from 16 set blink, and only the low three bits of the background count: 11
// on 9 gives 0x10 | 0x0B = 0x1B.
TEST(ScreenTest, SetColorMakesTheAttributeOrRefuses) {
  const ColorCase cases[] = {
      {7, 0, true, 0x07},   {0, 0, true, 0x00},      {2, 0, true, 0x02},   {11, 0, true, 0x0B},
      {15, 0, true, 0x0F},  {16, 0, true, 0x80},     {31, 0, true, 0x8F},  {18, 0, true, 0x82},
      {0, 7, true, 0x70},   {0, 8, true, 0x00},      {0, 15, true, 0x70},  {11, 9, true, 0x1B},
      {31, 15, true, 0xFF}, {32, 0, false, 0x42},    {-1, 0, false, 0x42}, {0, 16, false, 0x42},
      {0, -1, false, 0x42}, {100, 100, false, 0x42},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + "," + std::to_string(c.background));
    Screen screen;
    // 2 on 4 gives 0x42, a value that no accepted case yields, so a refused call that changed the
    // colours would show.
    ASSERT_TRUE(screen.set_color(2, 4));
    EXPECT_EQ(screen.set_color(c.foreground, c.background), c.accepted);
    EXPECT_EQ(screen.attribute(), c.attribute);
    // The numbers are kept as given, not as folded into the attribute: background 15 reads back as
    // 15 although the byte holds 7.
    EXPECT_EQ(screen.foreground(), c.accepted ? c.foreground : 2);
    EXPECT_EQ(screen.background(), c.accepted ? c.background : 4);
  }
}

TEST(ScreenTest, StartsLightGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(screen.attribute(), kStartAttribute);
  EXPECT_FALSE(screen.function_key_line());
  expect_cursor(screen, 1, 1);
}

TEST(ScreenTest, BlinkingBrightWhiteShowsAsBlinking) {
  Screen screen;
  ASSERT_TRUE(screen.set_color(31, 0));
  screen.print_text("Hi");
  EXPECT_EQ(screen_picture(screen, 1, 1), R"(text:
01|Hi
attributes: .=07 a=8F
01|aa
cursor 1,3
)");
}

struct LocateCase {
  const char* name;
  bool key_line;
  int row;
  int column;
  bool accepted;
};

TEST(ScreenTest, LocateChecksItsRange) {
  const LocateCase cases[] = {
      {"top left", false, 1, 1, true},
      {"bottom right", false, 25, 80, true},
      {"row 25", false, 25, 1, true},
      {"row 26", false, 26, 1, false},
      {"row 0", false, 0, 5, false},
      {"negative row", false, -1, 5, false},
      {"column 81", false, 1, 81, false},
      {"column 0", false, 1, 0, false},
      {"row 24 with the function-key line", true, 24, 80, true},
      {"row 25 with the function-key line", true, 25, 1, false},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // The key line reserves row 25, so locate ends at row 24 while it is on.
    screen.set_function_key_line(c.key_line);
    go(screen, 7, 80);
    // Leaves a pending wrap, the state a refused locate must keep and an accepted one must drop.
    screen.print_text("p");
    // Taken after the p is printed, so the comparison shows that locate itself changes no cell.
    Screen before = screen;
    EXPECT_EQ(screen.locate(c.row, c.column), c.accepted);
    if (c.accepted) {
      expect_cursor(screen, c.row, c.column);
    } else {
      expect_cursor(screen, 7, kPendingWrap);
    }
    EXPECT_EQ(screen.cells(), before.cells());
  }
}

TEST(ScreenTest, ClearBlanksAllRowsInTheCurrentAttribute) {
  Screen screen = labelled_screen();
  ASSERT_TRUE(screen.set_color(2, 0));
  go(screen, 17, 33);
  // With the key line off, clear blanks row 25 along with the window. It homes the cursor and does
  // not count as a scroll.
  screen.clear();
  EXPECT_EQ(screen_picture(screen), R"(text:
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
22|
23|
24|
25|
attributes: .=07 a=02
01|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
02|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
03|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
04|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
05|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
06|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
07|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
08|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
09|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
10|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
11|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
12|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
13|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
14|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
15|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
16|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
17|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
18|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
19|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
20|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
21|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
22|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
23|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
cursor 1,1
)");
  EXPECT_EQ(screen.scroll_count(), 0u);
}

TEST(ScreenTest, FunctionKeyLineShowsKeyNumbersOnRow25) {
  Screen screen = labelled_screen();
  ASSERT_TRUE(screen.set_color(11, 0));
  go(screen, 10, 20);
  // Key n is written from column 8 * (n - 1) + 1, so the 10 starts in column 73. The line takes
  // the attribute in force, 0B, and the cursor stays at 10,20.
  screen.set_function_key_line(true);
  EXPECT_TRUE(screen.function_key_line());
  EXPECT_EQ(screen_picture(screen, 24, 25), R"(text:
24|row 24
25|1       2       3       4       5       6       7       8       9       10
attributes: .=07 a=0B
24|
25|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
cursor 10,20
)");
}

TEST(ScreenTest, FunctionKeyLineOffBlanksRow25) {
  Screen screen;
  screen.set_function_key_line(true);
  ASSERT_TRUE(screen.set_color(2, 1));
  go(screen, 3, 4);
  // Turning the line off blanks row 25 in the attribute in force now, not in the one the line was
  // drawn with, and leaves the cursor alone.
  screen.set_function_key_line(false);
  EXPECT_FALSE(screen.function_key_line());
  EXPECT_EQ(screen_picture(screen, 24, 25), R"(text:
24|
25|
attributes: .=07 a=12
24|
25|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
cursor 3,4
)");
  // Row 25 can be reached again once the line is off.
  EXPECT_TRUE(screen.locate(25, 1));
}

TEST(ScreenTest, FunctionKeyLineSurvivesClearFormFeedAndScroll) {
  Screen screen;
  screen.set_function_key_line(true);
  ASSERT_TRUE(screen.set_color(15, 0));
  // clear draws the key line again, in the new attribute, while the cursor goes home.
  screen.clear();
  EXPECT_EQ(screen_picture(screen, 24, 25), R"(text:
24|
25|1       2       3       4       5       6       7       8       9       10
attributes: .=07 a=0F
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
cursor 1,1
)");
  ASSERT_TRUE(screen.set_color(2, 0));
  // The form feed blanks rows 1 to 24 in 02, but row 25 keeps the 0F that clear gave it, shown as
  // b below.
  screen.write_character(12);
  go(screen, 24, 1);
  // The newline on row 24 scrolls the window, so abc ends on row 23 and the key line does not
  // move.
  print_line(screen, "abc");
  EXPECT_EQ(screen_picture(screen, 22, 25), R"(text:
22|
23|abc
24|
25|1       2       3       4       5       6       7       8       9       10
attributes: .=07 a=02 b=0F
22|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
23|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
cursor 24,1
)");
}

TEST(ScreenTest, PutGlyphShowsControlCodesAsGlyphs) {
  Screen screen;
  go(screen, 5, 1);
  // write_character would obey these ten codes; put_glyph draws each and moves one column on, so
  // the cursor ends in column 11 and no bell is counted.
  for (unsigned char code : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) screen.put_glyph(code);
  EXPECT_EQ(screen_picture(screen, 4, 6), R"(text:
04|
05|•○◙♂♀♪∟↔▲▼
06|
attributes: all 07
cursor 5,11
)");
  EXPECT_EQ(screen.take_bells(), 0);
}

TEST(ScreenTest, PutGlyphWrapsAtThePendingWrap) {
  Screen screen = labelled_screen();
  go(screen, 24, 80);
  // The first glyph fills column 80 and only leaves the wrap pending; the second one carries it
  // out, scrolls and lands in 24,1.
  screen.put_glyph('A');
  EXPECT_EQ(screen.scroll_count(), 0u);
  screen.put_glyph('B');
  EXPECT_EQ(screen.scroll_count(), 1u);
  EXPECT_EQ(screen_picture(screen, 22, 25), R"(text:
22|row 23
23|row 24                                                                         A
24|B
25|row 25
attributes: all 07
cursor 24,2
)");
}

TEST(ScreenTest, PlaceCursorSkipsTheChecks) {
  Screen screen;
  screen.set_function_key_line(true);
  // locate would refuse both values here: row 25 because of the key line, and column 81 with or
  // without it.
  screen.place_cursor(25, 81);
  expect_cursor(screen, 25, 81);
}

TEST(ScreenTest, ReportTextWrapsAtColumn80AtOnce) {
  Screen screen;
  go(screen, 5, 1);
  // Unlike print_text, report_text moves on as soon as column 80 is filled, so the cursor is
  // already at 6,1.
  screen.report_text(std::string(80, 'm'));
  expect_cursor(screen, 6, 1);
  screen.report_text("n");
  EXPECT_EQ(screen_picture(screen, 4, 7), R"(text:
04|
05|mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
06|n
07|
attributes: all 07
cursor 6,2
)");
  EXPECT_EQ(screen.scroll_count(), 0u);
}

TEST(ScreenTest, ReportTextContinuesOnTheNextRow) {
  Screen screen;
  go(screen, 5, 71);
  // Reports have no fit check: ten characters fill columns 71 to 80 and five go on in row 6.
  // print_text would have started the whole text on row 6.
  screen.report_text("0123456789abcde");
  EXPECT_EQ(screen_picture(screen, 4, 7), R"(text:
04|
05|                                                                      0123456789
06|abcde
07|
attributes: all 07
cursor 6,6
)");
}

TEST(ScreenTest, ReportTextAfterAPendingWrapStartsOnTheNextRow) {
  Screen screen;
  go(screen, 5, 80);
  screen.print_text("a");
  // print_text left the cursor in column 81; the report carries out that wrap before its first
  // character, so bc starts at 6,1.
  screen.report_text("bc");
  EXPECT_EQ(screen_picture(screen, 4, 7), R"(text:
04|
05|                                                                               a
06|bc
07|
attributes: all 07
cursor 6,3
)");
}

TEST(ScreenTest, ReportFillingRow24LeavesTheWindowAlone) {
  Screen screen = labelled_screen();
  go(screen, 24, 1);
  // The wrap after column 80 goes on to row 25. To a report that is simply the next row, so
  // nothing scrolls, while a wrap of print_text on row 24 would scroll the window.
  screen.report_text(std::string(80, 'q'));
  EXPECT_EQ(screen.scroll_count(), 0u);
  EXPECT_EQ(screen_picture(screen, 22, 25), R"(text:
22|row 22
23|row 23
24|qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq
25|row 25
attributes: all 07
cursor 25,1
)");
}

TEST(ScreenTest, ReportBelowRow25MovesTheWholeScreen) {
  Screen screen = labelled_screen();
  ASSERT_TRUE(screen.set_color(12, 0));
  go(screen, 25, 1);
  // The 80th character wraps out of row 25, so the 25 rows move up by one. The r's end on row 24,
  // the old row 1 is lost and the new row 25 is blank in 0C.
  screen.report_text(std::string(80, 'r'));
  EXPECT_EQ(screen.scroll_count(), 1u);
  EXPECT_EQ(screen_picture(screen), R"(text:
01|row 02
02|row 03
03|row 04
04|row 05
05|row 06
06|row 07
07|row 08
08|row 09
09|row 10
10|row 11
11|row 12
12|row 13
13|row 14
14|row 15
15|row 16
16|row 17
17|row 18
18|row 19
19|row 20
20|row 21
21|row 22
22|row 23
23|row 24
24|rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
25|
attributes: .=07 a=0C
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
22|
23|
24|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
25|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
cursor 25,1
)");
}

TEST(ScreenTest, ReportNewline) {
  Screen inner;
  go(inner, 5, 40);
  inner.report_newline();
  expect_cursor(inner, 6, 1);
  EXPECT_EQ(inner.scroll_count(), 0u);

  Screen bottom = labelled_screen();
  go(bottom, 25, 7);
  // newline on row 25 would scroll rows 1 to 24 and leave this label in place; report_newline
  // moves the label up to row 24 and stays on row 25.
  bottom.report_newline();
  EXPECT_EQ(bottom.scroll_count(), 1u);
  EXPECT_EQ(screen_picture(bottom), R"(text:
01|row 02
02|row 03
03|row 04
04|row 05
05|row 06
06|row 07
07|row 08
08|row 09
09|row 10
10|row 11
11|row 12
12|row 13
13|row 14
14|row 15
15|row 16
16|row 17
17|row 18
18|row 19
19|row 20
20|row 21
21|row 22
22|row 23
23|row 24
24|row 25
25|
attributes: all 07
cursor 25,1
)");
}

TEST(ScreenTest, ReportKeepsTheColours) {
  Screen screen;
  // 27 is 11 with blinking and 9 folds to 1, so the byte is 0x80 | 0x10 | 0x0B = 0x9B, while the
  // getters return 27 and 9.
  ASSERT_TRUE(screen.set_color(27, 9));
  screen.report_text("Disk full");
  // Nothing scrolls here, so row 2 is not repainted and stays at 07.
  screen.report_newline();
  EXPECT_EQ(screen.foreground(), 27);
  EXPECT_EQ(screen.background(), 9);
  EXPECT_EQ(screen_picture(screen, 1, 2), R"(text:
01|Disk full
02|
attributes: .=07 a=9B
01|aaaaaaaaa
02|
cursor 2,1
)");
}

TEST(ScreenTest, FailureReportFromTheBottomOfTheWindow) {
  const std::string report = "File not found in module KINROLL  at address 1A2B:0042";
  const std::string hit_key = "Hit any key to return to system";
  Screen screen = labelled_screen();
  go(screen, 24, 10);
  // Goes from row 24 to row 25 without a scroll, so the report is written over the label there.
  // The three newlines that follow each scroll the whole screen, which lifts the report to row 22
  // and the second text to row 24.
  screen.report_newline();
  screen.report_text(report);
  screen.report_newline();
  // This second newline in a row makes the blank line between the two texts.
  screen.report_newline();
  screen.report_text(hit_key);
  screen.report_newline();
  EXPECT_EQ(screen_picture(screen), R"(text:
01|row 04
02|row 05
03|row 06
04|row 07
05|row 08
06|row 09
07|row 10
08|row 11
09|row 12
10|row 13
11|row 14
12|row 15
13|row 16
14|row 17
15|row 18
16|row 19
17|row 20
18|row 21
19|row 22
20|row 23
21|row 24
22|File not found in module KINROLL  at address 1A2B:0042
23|
24|Hit any key to return to system
25|
attributes: all 07
cursor 25,1
)");
  EXPECT_EQ(screen.scroll_count(), 3u);
}

}  // namespace
}  // namespace kinroll::model
