/*
 * Checks that the bytes of render_frame make a terminal show what the Screen model holds. Emulated
 * keeps a libvterm terminal and the Display the last frame left behind; present renders against
 * that Display, feeds the bytes and stores the new one, and expect_shows compares the result with
 * the model cell by cell. Random frames test correctness, while exact byte strings pin down the
 * cheapest encoding. Differences that cannot be seen are accepted, because the renderer is allowed
 * to skip them. Some tests call render_frame directly to control the previous Display or the
 * terminal size themselves.
 */
#include "model/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>

#include "model/utf8.h"
#include "tests/support/vterm_picture.h"

namespace kinroll::model {
namespace {

using testing_support::Picture;
using testing_support::picture_of;
using testing_support::VirtualTerminal;

// Whether a person sees any glyph in the cell: a blank, or a glyph in the
// colour of its background, shows the background alone.
bool has_ink(const testing_support::PictureCell& cell) {
  // Code page 437 has the no-break space at code 255, so it counts as a blank as well.
  return cell.glyph != U' ' && cell.glyph != U'\u00A0' && cell.foreground != cell.background;
}

bool look_alike(const testing_support::PictureCell& a, const testing_support::PictureCell& b) {
  // Backgrounds must match in either case; glyph, foreground and blink count only where there is
  // ink. A grey blank and a green blank on black are therefore alike.
  if (a.background != b.background || has_ink(a) != has_ink(b)) return false;
  return !has_ink(a) || (a.glyph == b.glyph && a.foreground == b.foreground && a.blink == b.blink);
}

// Differences a person would see between the emulator and the model, cell by cell.
std::string differences(const Picture& shown, const Picture& model) {
  std::ostringstream out;
  int reported = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto& a = shown.cells[row][column];
      const auto& b = model.cells[row][column];
      if (look_alike(a, b)) continue;
      // Five differences are spelled out; the sixth adds an ellipsis and ends the comparison, so a
      // broken frame does not flood the log.
      if (++reported > 5) return out.str() + "...\n";
      // std::hex stays in force on a stream, hence the switch back to decimal before the colours.
      out << "(" << row + 1 << "," << column + 1 << "): shown U+" << std::hex
          << static_cast<int>(a.glyph) << std::dec << " " << a.foreground << "/" << a.background
          << (a.blink ? " blink" : "") << ", model U+" << std::hex << static_cast<int>(b.glyph)
          << std::dec << " " << b.foreground << "/" << b.background << (b.blink ? " blink" : "")
          << "\n";
    }
  }
  return out.str();
}

// A terminal as the process terminal sets it up, fed frame after frame.
class Emulated {
 public:
  // The emulator gets its size once, here. shown_ starts empty, so the first present draws
  // everything.
  explicit Emulated(TerminalSize size = {}, CursorMoves moves = {})
      : size_(size), moves_(moves), terminal_(size.rows, size.columns) {
    // Turns off automatic wrapping, so that a glyph in the last column cannot move the cursor to
    // the next row.
    terminal_.feed("\x1b[?7l");
  }

  std::string present(const Screen& screen, CursorShape cursor = CursorShape::hidden,
                      int bells = 0) {
    // shown_ describes the terminal before this frame and must be replaced after it; with a stale
    // one the next frame would be worked out against cells that have changed since.
    Frame frame = render_frame(shown_, screen, cursor, bells, size_, code_page_437(), moves_);
    terminal_.feed(frame.bytes);
    shown_ = frame.shown;
    return frame.bytes;
  }

  void expect_shows(const Screen& screen, CursorShape cursor = CursorShape::hidden) const {
    // The renderer centres the 25 x 80 picture: on 30 x 100 it starts at row (30 - 25) / 2 + 1 = 3
    // and column (100 - 80) / 2 + 1 = 11. An odd remainder rounds down.
    int top = (size_.rows - kRows) / 2 + 1;
    int left = (size_.columns - kColumns) / 2 + 1;
    Picture shown = terminal_.picture(top, left);
    Picture model = picture_of(screen);
    EXPECT_EQ(differences(shown, model), "") << testing_support::text_rows(shown);
    EXPECT_EQ(terminal_.cursor_visible(), cursor != CursorShape::hidden);
    // A hidden cursor may stand anywhere, so its position is not compared.
    if (cursor == CursorShape::hidden) return;
    EXPECT_EQ(shown.cursor_row, model.cursor_row);
    EXPECT_EQ(shown.cursor_column, model.cursor_column);
    EXPECT_EQ(terminal_.cursor_shape(), cursor == CursorShape::underline
                                            ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                            : VTERM_PROP_CURSORSHAPE_BLOCK);
  }

  // Changes the size given to the renderer, not that of the emulator, so the new size has to fit
  // inside the one the emulator was built with.
  void resize(TerminalSize size) { size_ = size; }
  void forget() { shown_.reset(); }
  const VirtualTerminal& terminal() const { return terminal_; }

 private:
  TerminalSize size_;
  CursorMoves moves_;
  VirtualTerminal terminal_;
  std::optional<Display> shown_;
};

void put(Screen& screen, int row, int column, unsigned char code, int foreground,
         int background = 0) {
  // An ASSERT returns from put alone and not from its caller; the test is still marked as failed.
  ASSERT_TRUE(screen.set_color(foreground, background));
  ASSERT_TRUE(screen.locate(row, column));
  // put_glyph stores control codes as glyphs, which lets callers use the whole range 0 to 255.
  screen.put_glyph(code);
}

// Every code in every colour pair somewhere, blinking ones included.
Screen colourful_screen() {
  Screen screen;
  screen.clear();
  // The colours change at other intervals than the codes. Cell 100 lands in row 2, column 21 with
  // code 100, foreground 100 / 7 % 32 = 14 and background 100 / 3 % 8 = 1. Foregrounds from 16 up
  // blink.
  for (int i = 0; i < kRows * kColumns; ++i) {
    put(screen, i / kColumns + 1, i % kColumns + 1, static_cast<unsigned char>(i % 256),
        (i / 7) % 32, (i / 3) % 8);
  }
  return screen;
}

Screen cleared_screen() {
  Screen screen;
  screen.clear();
  return screen;
}

TEST(Renderer, FullRedrawShowsEveryCodeAndColour) {
  Emulated emulated;
  Screen screen = colourful_screen();
  emulated.present(screen);
  emulated.expect_shows(screen);
}

// Frames of random changes, each checked on the emulator; returns every byte sent.
std::string draw_random_frames(TerminalSize size, CursorMoves moves) {
  // The fixed seed gives the same frames on each call, so calls that differ only in moves can be
  // compared by their bytes.
  std::mt19937 random(1234);
  Emulated emulated(size, moves);
  Screen screen = cleared_screen();
  std::string sent = emulated.present(screen);
  for (int frame = 0; frame < 150; ++frame) {
    int changes = std::uniform_int_distribution<>(0, 40)(random);
    for (int i = 0; i < changes; ++i) {
      int row = std::uniform_int_distribution<>(1, kRows)(random);
      int column = std::uniform_int_distribution<>(1, kColumns)(random);
      int length = std::uniform_int_distribution<>(1, 12)(random);
      int foreground = std::uniform_int_distribution<>(0, 31)(random);
      int background = std::uniform_int_distribution<>(0, 7)(random);
      // A run is cut at column 80; locate would refuse anything beyond.
      for (int k = 0; k < length && column + k <= kColumns; ++k) {
        put(screen, row, column + k, std::uniform_int_distribution<>(0, 255)(random), foreground,
            background);
      }
    }
    // Steps through the values 0, 1 and 2, so showing, hiding and changing the cursor mix with the
    // cell changes.
    CursorShape cursor = static_cast<CursorShape>(frame % 3);
    sent += emulated.present(screen, cursor);
    emulated.expect_shows(screen, cursor);
    // Later frames build on this one and would repeat its failure.
    if (testing::Test::HasFailure()) break;
  }
  return sent;
}

TEST(Renderer, RandomChangesAreDrawnFrameByFrame) {
  // 31 x 97 leaves an odd number of spare columns and puts the picture at row 4, column 9.
  for (TerminalSize size : {TerminalSize{}, TerminalSize{31, 97}}) {
    SCOPED_TRACE(testing::Message() << size.rows << "x" << size.columns);
    draw_random_frames(size, {});
  }
}

// A VT100 has neither CSI G nor CSI d: the same frames reach their cells without them.
TEST(Renderer, ATerminalWithoutColumnAndRowMovesGetsNone) {
  std::regex column_or_row_move("\x1b\\[[0-9]*[Gd]");
  // Shows that these frames do use such moves when allowed; without it the next line could pass on
  // frames that had no need of one.
  EXPECT_TRUE(std::regex_search(draw_random_frames({}, {}), column_or_row_move));
  EXPECT_FALSE(std::regex_search(draw_random_frames({}, {false, false}), column_or_row_move));
  std::regex column_move("\x1b\\[[0-9]*G");
  std::string rows_only = draw_random_frames({}, {false, true});
  EXPECT_FALSE(std::regex_search(rows_only, column_move));
  // Since no column move was found, this match has to be a row move.
  EXPECT_TRUE(std::regex_search(rows_only, column_or_row_move));
}

TEST(Renderer, ScrolledWindowIsRedrawn) {
  Emulated emulated;
  Screen screen = cleared_screen();
  for (int row = 1; row <= kRows; ++row) {
    put(screen, row, 1, static_cast<unsigned char>('A' + row), 15);
    put(screen, row, 80, kBlock, 2);
  }
  emulated.present(screen);
  // Two scrolls fall between two frames, so the renderer has to draw their sum, with row 25 still
  // in its place.
  screen.scroll_window();
  screen.scroll_window();
  emulated.present(screen);
  emulated.expect_shows(screen);
}

TEST(Renderer, CursorShapesAndPendingWrap) {
  Emulated emulated;
  Screen screen = cleared_screen();
  screen.locate(7, 12);
  emulated.present(screen, CursorShape::underline);
  emulated.expect_shows(screen, CursorShape::underline);
  screen.locate(24, 80);
  screen.put_glyph('x');  // column 81: the cursor shows in column 80
  emulated.present(screen, CursorShape::block);
  emulated.expect_shows(screen, CursorShape::block);
  EXPECT_EQ(emulated.terminal().cursor_column(), 80);
  // Hiding and showing again without touching the cells tests the cursor sequences alone.
  emulated.present(screen, CursorShape::hidden);
  emulated.expect_shows(screen, CursorShape::hidden);
  emulated.present(screen, CursorShape::underline);
  emulated.expect_shows(screen, CursorShape::underline);
}

TEST(Renderer, CentredOnALargerTerminalWithTheRestBlank) {
  Emulated emulated({30, 100});
  Screen screen = colourful_screen();
  emulated.present(screen);
  emulated.expect_shows(screen);
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 100; ++column) {
      bool inside = row >= 3 && row <= 27 && column >= 11 && column <= 90;
      if (inside) continue;
      ASSERT_EQ(emulated.terminal().cell(row, column).glyph, U' ') << row << "," << column;
    }
  }
}

TEST(Renderer, SmallTerminalShowsTheNoticeUntilItGrows) {
  Emulated emulated({25, 100});
  Screen screen = colourful_screen();
  // The emulator keeps its 25 rows while the renderer is told of 23, too few even for the view
  // that leaves one row out.
  emulated.resize({23, 100});
  emulated.present(screen);
  std::string first_row;
  for (int column = 1; column <= 100; ++column) {
    append_utf8(first_row, emulated.terminal().cell(1, column).glyph);
  }
  EXPECT_EQ(first_row.substr(0, kSizeNotice.size()), kSizeNotice);
  EXPECT_EQ(emulated.terminal().cell(2, 1).glyph, U' ');
  EXPECT_FALSE(emulated.terminal().cursor_visible());
  // With the notice already up, a second frame adds only the bell.
  EXPECT_EQ(emulated.present(screen, CursorShape::hidden, 1), "\a") << "the notice stays";
  // Growing has to replace the notice by the whole screen, cursor included.
  emulated.resize({25, 100});
  emulated.present(screen, CursorShape::underline);
  emulated.expect_shows(screen, CursorShape::underline);
}

std::string terminal_row(const VirtualTerminal& terminal, int row) {
  std::string text;
  for (int column = 1; column <= terminal.columns(); ++column) {
    append_utf8(text, terminal.cell(row, column).glyph);
  }
  // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Renderer, TheNoticeIsWrappedToEveryWidth) {
  constexpr int kLongestWord = 8;  // "terminal"
  for (int columns = 1; columns < kColumns; ++columns) {
    SCOPED_TRACE(testing::Message() << columns << " columns");
    // Each width starts from no previous Display and a fresh terminal. The 70 rows have to hold
    // the notice even at one column.
    Frame frame =
        render_frame(std::nullopt, cleared_screen(), CursorShape::hidden, 0, {70, columns});
    VirtualTerminal terminal(70, columns);
    terminal.feed(frame.bytes);
    std::string joined;
    for (int row = 1; row <= 70; ++row) {
      std::string line = terminal_row(terminal, row);
      if (line.empty()) continue;
      // Words are whole wherever they fit on a line.
      if (columns >= kLongestWord) {
        EXPECT_NE(line.back(), ' ');
      }
      // A line break takes the place of the blank between two words, so joining puts it back.
      if (!joined.empty() && columns >= kLongestWord) joined += ' ';
      joined += line;
    }
    if (columns >= kLongestWord) {
      EXPECT_EQ(joined, kSizeNotice);
    } else {
      // Narrower lines split words, and the joined text no longer tells such a split from a blank;
      // both sides are compared without blanks.
      std::string letters(kSizeNotice);
      std::erase(letters, ' ');
      std::erase(joined, ' ');
      EXPECT_EQ(joined, letters);
    }
  }
}

TEST(Renderer, TheNoticeOnWideButLowTerminalsIsOneLine) {
  Frame frame = render_frame(std::nullopt, cleared_screen(), CursorShape::hidden, 0, {10, 200});
  VirtualTerminal terminal(10, 200);
  terminal.feed(frame.bytes);
  EXPECT_EQ(terminal_row(terminal, 1), kSizeNotice);
  EXPECT_EQ(terminal_row(terminal, 2), "");
}

TEST(Renderer, TheNoticeIsCutOnlyWhenTheTerminalHasTooFewRows) {
  Frame frame = render_frame(std::nullopt, cleared_screen(), CursorShape::hidden, 0, {2, 20});
  VirtualTerminal terminal(2, 20);
  terminal.feed(frame.bytes);
  // Adding the next word would make 15 + 1 + 8 = 24 columns. The second line fills its 20 exactly,
  // and the rest of the notice has no row left.
  EXPECT_EQ(terminal_row(terminal, 1), "Please make the");
  EXPECT_EQ(terminal_row(terminal, 2), "terminal at least 80");
}

// Rows first_row to first_row + 23 of the screen on the 24 rows of the terminal.
void expect_rows_shown(const VirtualTerminal& terminal, const Screen& screen, int first_row) {
  Picture model = picture_of(screen);
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const auto& shown = terminal.cell(row, column);
      // The cells are indexed from 0: with first_row 2, terminal row 1 is compared with cells[1],
      // which is screen row 2.
      const auto& expected = model.cells[row + first_row - 2][column - 1];
      ASSERT_TRUE(look_alike(shown, expected))
          << "terminal row " << row << ", column " << column << ": U+" << std::hex
          << static_cast<int>(shown.glyph) << " against U+" << static_cast<int>(expected.glyph);
    }
  }
}

TEST(Renderer, TwentyFourRowsShowRowsOneToTwentyFour) {
  Screen screen = colourful_screen();
  // Row 25 blank, as the programs leave it.
  ASSERT_TRUE(screen.set_color(7, 0));
  ASSERT_TRUE(screen.locate(25, 1));
  // The eighty blanks also leave the cursor on row 25, which the last expectation relies on.
  screen.print_text(std::string(80, ' '));
  VirtualTerminal terminal(24, 80);
  terminal.feed("\x1b[?7l");
  Frame frame = render_frame(std::nullopt, screen, CursorShape::underline, 0, {24, 80});
  terminal.feed(frame.bytes);
  expect_rows_shown(terminal, screen, 1);
  EXPECT_FALSE(terminal.cursor_visible()) << "the cursor on row 25 is out of view";
}

TEST(Renderer, TwentyFourRowsShowRowsTwoToTwentyFiveWhileRowTwentyFiveIsInUse) {
  Screen screen = colourful_screen();
  ASSERT_TRUE(screen.locate(25, 1));
  screen.print_text(std::string(80, ' '));
  // Brings the cursor back from row 25 into the rows in view.
  ASSERT_TRUE(screen.locate(10, 30));
  VirtualTerminal terminal(24, 80);
  terminal.feed("\x1b[?7l");
  Frame plain = render_frame(std::nullopt, screen, CursorShape::underline, 0, {24, 80});
  terminal.feed(plain.bytes);
  expect_rows_shown(terminal, screen, 1);
  EXPECT_EQ(terminal.cursor_row(), 10);

  screen.set_function_key_line(true);
  // Rendering against plain.shown tests the shift of the view itself: screen row 10 moves from
  // terminal row 10 to 9, because rows 2 to 25 are now shown.
  Frame keys = render_frame(plain.shown, screen, CursorShape::underline, 0, {24, 80});
  terminal.feed(keys.bytes);
  expect_rows_shown(terminal, screen, 2);
  EXPECT_EQ(terminal_row(terminal, 24).substr(0, 3), "1  ");
  EXPECT_EQ(terminal.cursor_row(), 9) << "the cursor moves up with its row";
  EXPECT_EQ(terminal.cursor_column(), 30);

  screen.set_function_key_line(false);
  Frame back = render_frame(keys.shown, screen, CursorShape::underline, 0, {24, 80});
  terminal.feed(back.bytes);
  expect_rows_shown(terminal, screen, 1);
  EXPECT_EQ(terminal.cursor_row(), 10);
}

TEST(Renderer, SizeChangeRedrawsEverything) {
  Emulated emulated({26, 80});
  Screen screen = colourful_screen();
  emulated.present(screen);
  // Both heights put the picture at row 1, as (26 - 25) / 2 is 0, so the terminal's size is all
  // that differs.
  emulated.resize({25, 80});
  emulated.present(screen);
  emulated.expect_shows(screen);
}

TEST(Renderer, BellsRingAfterTheFrame) {
  Emulated emulated;
  Screen screen = cleared_screen();
  emulated.present(screen, CursorShape::hidden, 2);
  EXPECT_EQ(emulated.terminal().bells(), 2);
}

TEST(Renderer, ControlCodesInCellsNeverReachTheTerminal) {
  Screen screen = cleared_screen();
  for (int code = 0; code < 32; ++code)
    put(screen, 5, code + 1, static_cast<unsigned char>(code), 7);
  put(screen, 5, 40, 127, 7);
  Frame frame = render_frame(std::nullopt, screen, CursorShape::hidden, 0, {});
  for (std::size_t i = 0; i < frame.bytes.size(); ++i) {
    // Plain char may be signed; without the cast the UTF-8 bytes from 0x80 up could compare below
    // 0x20.
    unsigned char byte = static_cast<unsigned char>(frame.bytes[i]);
    if (byte == 0x1b) {
      // An escape at the very end would read the terminating null of the string and fail as well.
      EXPECT_EQ(frame.bytes[i + 1], '[') << "at " << i;
    } else {
      // Carriage return and line feed stay allowed because they serve as cursor moves.
      EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n') << "byte " << int(byte);
    }
  }
  Emulated emulated;
  emulated.present(screen);
  emulated.expect_shows(screen);
}

// A few exact frames: the shortest forms for the common changes.
TEST(Renderer, GoldenFrames) {
  Screen screen = cleared_screen();
  Frame first = render_frame(std::nullopt, screen, CursorShape::hidden, 0, {});
  // The clear itself paints the blanks, so no cell is written.
  EXPECT_EQ(first.bytes, "\x1b[?25l\x1b[0;37;40m\x1b[2J");

  EXPECT_EQ(render_frame(first.shown, screen, CursorShape::hidden, 0, {}).bytes, "")
      << "nothing changed, nothing sent";

  screen.locate(3, 10);
  screen.print_text("ab");
  Frame typed = render_frame(first.shown, screen, CursorShape::hidden, 0, {});
  EXPECT_EQ(typed.bytes, "\x1b[3;10Hab");

  screen.print_text("c");
  Frame echoed = render_frame(typed.shown, screen, CursorShape::underline, 0, {});
  EXPECT_EQ(echoed.bytes, "c\x1b[4 q\x1b[?25h") << "the cursor is already behind the c";

  screen.set_color(12, 1);
  screen.locate(3, 14);
  screen.print_text("d");
  // Colour numbers follow the PC order, in which 12 is light red and 1 is blue; the terminal's
  // codes for them are 91 and 44.
  Frame coloured = render_frame(echoed.shown, screen, CursorShape::hidden, 0, {});
  EXPECT_EQ(coloured.bytes, "\x1b[?25l \x1b[91;44md")
      << "a blank rewritten is shorter than a cursor move";

  screen.set_color(7, 0);
  screen.locate(4, 1);
  screen.print_text("\xdb");
  // Carriage return and line feed take two bytes where \x1b[4H takes four. Code 0xDB becomes
  // U+2588, three bytes in UTF-8.
  EXPECT_EQ(render_frame(coloured.shown, screen, CursorShape::hidden, 0, {}).bytes,
            "\r\n\x1b[37;40m\xe2\x96\x88");
}

// What no one can see costs nothing: a blank shows only its background, and
// so does a glyph in its background's colour.
TEST(Renderer, ChangesNoOneCanSeeSendNothing) {
  Emulated emulated;
  Screen screen = cleared_screen();
  emulated.present(screen);
  screen.set_color(2, 0);
  screen.clear();
  EXPECT_EQ(emulated.present(screen), "") << "blanks in another foreground look the same";
  emulated.expect_shows(screen);

  screen.set_color(0, 0);
  screen.locate(5, 1);
  screen.print_text("\xdb\xdb");
  EXPECT_EQ(emulated.present(screen), "") << "blocks in black on black are blanks";
  emulated.expect_shows(screen);

  screen.set_color(4, 4);
  screen.locate(5, 1);
  screen.print_text("\xdb");
  // Column 1 is left out as the default, and no foreground is sent because none would be seen. The
  // second block, still black on black, needs nothing.
  EXPECT_EQ(emulated.present(screen), "\x1b[5H\x1b[41m ")
      << "a glyph without ink goes as one blank";
  emulated.expect_shows(screen);
}

// Each frame's bytes are the shortest way there, and the terminal that reads
// them shows the screen cell for cell.
TEST(Renderer, ShortestMovesBetweenRuns) {
  Emulated emulated;
  Screen screen = cleared_screen();
  emulated.present(screen);
  screen.locate(1, 30);
  screen.print_text("a");
  EXPECT_EQ(emulated.present(screen), "\x1b[;30Ha") << "row 1 is the default";
  emulated.expect_shows(screen);
  screen.locate(1, 29);
  screen.print_text("b");
  // The cursor stands in column 31 behind the a; two back spaces are two bytes, \x1b[29G is five.
  EXPECT_EQ(emulated.present(screen), "\b\bb") << "two back spaces beat a column move";
  emulated.expect_shows(screen);
  screen.locate(2, 1);
  screen.print_text("p");
  screen.set_color(15, 0);
  screen.print_text("xy");
  screen.set_color(7, 0);
  screen.print_text("q");
  // After this frame the cursor is behind the q and the colour is back to 7, so the P below needs
  // only a carriage return.
  emulated.present(screen);
  emulated.expect_shows(screen);
  screen.locate(2, 1);
  screen.print_text("P");
  screen.set_color(15, 0);
  screen.locate(2, 4);
  screen.print_text("Q");
  // Writing x and y takes two bytes, while \x1b[2C takes four; the colour change is due before the
  // Q anyway.
  EXPECT_EQ(emulated.present(screen), "\rP\x1b[97mxyQ")
      << "the x and y up to the Q are written again in its colour, not jumped over";
  emulated.expect_shows(screen);
}

TEST(Renderer, ChangedRunCostsLittleMoreThanItsGlyphs) {
  Screen screen = cleared_screen();
  Frame before = render_frame(std::nullopt, screen, CursorShape::hidden, 0, {});
  screen.set_color(15, 0);
  screen.locate(12, 30);
  screen.print_text("Smith, John");
  screen.locate(13, 30);
  screen.print_text("12 Main St");
  Frame after = render_frame(before.shown, screen, CursorShape::hidden, 0, {});
  // Eleven characters on row 12 and ten on row 13.
  std::size_t glyphs = 21;
  std::size_t moves = std::string("\x1b[12;30H").size() * 2;
  // The limit is (21 + 16) * 115 / 100 = 42 in whole numbers, which leaves five bytes for the one
  // colour change.
  EXPECT_LE(after.bytes.size(), (glyphs + moves) * 115 / 100) << after.bytes;
}

}  // namespace
}  // namespace kinroll::model
