// The README's pictures, taken from the real programs in a pseudo-terminal.
// The test draws them again into a scratch directory and compares them with
// docs/; with KINROLL_WRITE_SCREENSHOTS=DIR set it writes them there instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "model/utf8.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/pty_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::Picture;

// Drives three terminal programs through scripted sessions and turns chosen screens into SVG
// pictures. Each session waits for a known prompt, sends keys, and stores the drawn screen under
// its file name in a map shared by the fixture; the test then either writes that map out or
// compares it with the stored pictures. The sessions run one after another in the same scratch
// directory, so a later program starts with whatever files the earlier one left.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr char32_t kFullBlock = U'\u2588';

// The sixteen colours of the PC text screen.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The session script leans on these records: CLARA's month and day match the faked date, and HUGO
// is the only HALLER, so one recall is followed at once by the "NO MORE ON FILE" message.
const std::vector<Record> kRecords = {
    {"BRANDT CLARA", "12 LINDEN ST", "SPRINGFIELD IL 62701", "5/7/1952", "555-0142"},
    {"HALLER HUGO", "4 MILL RD", "PORTLAND OR 97201", "11/30/1972", "555-0177"},
    {"KELLER INES", "9 HARBOUR LN", "MADISON WI 53703", "3/14/1950", "555-0190"},
};

// Glyphs land only in element content, never in an attribute, so these three need escaping and
// quotes do not.
std::string escaped(char32_t glyph) {
  switch (glyph) {
    case U'&':
      return "&amp;";
    case U'<':
      return "&lt;";
    case U'>':
      return "&gt;";
    default: {
      std::string utf8;
      kinroll::model::append_utf8(utf8, glyph);
      return utf8;
    }
  }
}

std::string number(int value) { return std::to_string(value); }

// Blocks become rectangles, so the frame is solid whatever the font; text goes
// in runs of one colour, stretched to the cells it covers.
std::string svg_of(const Picture& picture) {
  int width = kinroll::model::kColumns * kCellWidth;
  int height = kinroll::model::kRows * kCellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                    "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
                    number(height) + "\">\n";
  svg +=
      "<style>text{font-family:'DejaVu Sans Mono',monospace;font-size:16px;white-space:pre}"
      ".blink{animation:blink 1s steps(1) infinite}"
      "@keyframes blink{50%{opacity:0}}</style>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int row = 0; row < kinroll::model::kRows; ++row) {
    int y = row * kCellHeight;
    for (int column = 0; column < kinroll::model::kColumns;) {
      // A run starts here and grows while colour, blink, block and blankness all stay the same.
      // "AB CD" in one colour gives three runs: text over two cells, a gap of one, text over two.
      // Since end starts one past column, each pass moves forward.
      const auto& first = picture.cells[row][column];
      bool block = first.glyph == kFullBlock;
      int end = column + 1;
      while (end < kinroll::model::kColumns) {
        const auto& next = picture.cells[row][end];
        if (next.foreground != first.foreground || next.blink != first.blink ||
            (next.glyph == kFullBlock) != block || (next.glyph == U' ') != (first.glyph == U' ')) {
          break;
        }
        ++end;
      }
      std::string x = number(column * kCellWidth);
      std::string cells_width = number((end - column) * kCellWidth);
      // The mask keeps the index inside the sixteen entries: 17 would give entry 1.
      std::string color = kPalette[first.foreground & 15];
      std::string blink = first.blink ? " class=\"blink\"" : "";
      if (block) {
        svg += "<rect x=\"" + x + "\" y=\"" + number(y) + "\" width=\"" + cells_width +
               "\" height=\"" + number(kCellHeight) + "\" fill=\"" + color + "\"" + blink + "/>\n";
      } else if (first.glyph != U' ') {
        // A run of spaces draws nothing and lets the black background show. For text, y + 15 is
        // the baseline: row 2 starts at 40, so its letters stand on 55 within the cell from 40 to
        // 60. textLength pins a run of three cells to 30 units, so columns line up whatever font
        // is used.
        std::string text;
        for (int cell = column; cell < end; ++cell) text += escaped(picture.cells[row][cell].glyph);
        svg += "<text x=\"" + x + "\" y=\"" + number(y + 15) + "\" textLength=\"" + cells_width +
               "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + color + "\"" + blink + ">" + text +
               "</text>\n";
      }
      column = end;
    }
  }
  if (picture.cursor_visible) {
    // The cursor position counts from 1, unlike the cell indexes, hence the - 1 for the column.
    // Row 1 puts the underline at 20 - 3 = 17, near the bottom of the first row.
    svg += "<rect x=\"" + number((picture.cursor_column - 1) * kCellWidth) + "\" y=\"" +
           number(picture.cursor_row * kCellHeight - 3) + "\" width=\"" + number(kCellWidth) +
           "\" height=\"2\" fill=\"#aaaaaa\" class=\"blink\"/>\n";
  }
  return svg + "</svg>\n";
}

class ScreenshotsTest : public testing::Test {
 protected:
  void SetUp() override { write_file(directory_ / "kinroll.fls", record_file(kRecords)); }

  std::unique_ptr<PtySession> start(const char* binary) {
    Launch launch;
    launch.program = binary;
    launch.directory = directory_.path();
    // A fixed clock keeps screens that depend on the date the same on each run.
    launch.fake_time = "2026-05-07 10:00:00";  // BRANDT CLARA's birthday
    return std::make_unique<PtySession>(launch);
  }

  void take(PtySession& session, const std::string& name) {
    // Drawing must have settled, or a half-painted screen would be stored. A failed ASSERT leaves
    // only this helper, not its caller; the picture is then missing from the map, which the count
    // in the test catches.
    ASSERT_TRUE(session.wait_for_quiet());
    taken_[name + ".svg"] = svg_of(session.picture());
  }

  // Waits between the text and Enter, so the program has dealt with the typed line before it is
  // submitted.
  void answer(PtySession& session, std::string_view line) {
    session.send(line);
    ASSERT_TRUE(session.wait_for_quiet());
    session.send(key::enter);
  }

  void take_address_book() {
    auto session = start(KINROLL_BINARY);
    ASSERT_TRUE(session->wait_for_text(23, 20, "Press Any Key"));
    take(*session, "title");
    session->send(" ");
    ASSERT_TRUE(session->wait_for_text(23, 20, "PRESS ANY KEY"));
    take(*session, "reminder");
    session->send(" ");
    ASSERT_TRUE(session->wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED"));
    take(*session, "menu");
    answer(*session, "1");
    ASSERT_TRUE(session->wait_for_text(8, 20, "INPUT THE NAME TO BE RECALLED"));
    answer(*session, "HALLER");
    ASSERT_TRUE(session->wait_for_text(23, 20, "PRESS ANY KEY"));
    take(*session, "recall");
    session->send(" ");
    ASSERT_TRUE(session->wait_for_text(20, 20, "NO MORE ON FILE FOR"));
    session->send(" ");
    ASSERT_TRUE(session->wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED"));
    answer(*session, "3");
    for (std::string_view field :
         {"MOSER NORA", "7 OAK AVE", "BURLINGTON VT 05401", "8/21/1968", "555-0123"}) {
      answer(*session, field);
    }
    ASSERT_TRUE(session->wait_for_text(15, 10, "PRESS ENTER TO ACCEPT FILE"));
    take(*session, "entry");
    session->send(key::enter);
    ASSERT_TRUE(session->wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED"));
    answer(*session, "9");
    // The program has to be gone before the next one starts in the same directory.
    ASSERT_TRUE(session->wait_for_exit());
  }

  void take_sorter() {
    auto session = start(KINRANK_BINARY);
    ASSERT_TRUE(session->wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
    session->send(" ");
    ASSERT_TRUE(session->wait_for_text(19, 4, "Press Any Key"));
    take(*session, "sorter");
    session->send(" ");
    ASSERT_TRUE(session->wait_for_exit());
  }

  void take_return_address_maker() {
    auto session = start(OWNLABEL_BINARY);
    ASSERT_TRUE(session->wait_for_text(11, 9, "Enter Your Name"));
    answer(*session, "MOSER NORA");
    answer(*session, "7 OAK AVE");
    ASSERT_TRUE(session->wait_for_text(13, 4, "Enter City State Zip"));
    // Sent without answer(), because the picture has to show the last line typed but not yet
    // entered.
    session->send("BURLINGTON VT 05401");
    take(*session, "ownlabel");
    session->send(key::enter);
    ASSERT_TRUE(session->wait_for_text(19, 4, "Press Any Key"));
    session->send(" ");
    ASSERT_TRUE(session->wait_for_exit());
  }

  TempDirectory directory_;
  std::map<std::string, std::string> taken_;
};

TEST_F(ScreenshotsTest, DocsShowTheProgramsAsTheyAre) {
  take_address_book();
  take_sorter();
  take_return_address_maker();
  // Five pictures come from the address book and one from each of the other two programs.
  ASSERT_EQ(taken_.size(), 7u);

  // In writing mode the test returns before any comparison.
  if (const char* target = std::getenv("KINROLL_WRITE_SCREENSHOTS")) {
    for (const auto& [name, svg] : taken_) write_file(fs::path(target) / name, svg);
    return;
  }
  TempDirectory regenerated;
  // Three steps up from tests/e2e/screenshots_test.cpp: e2e, tests, then the root that holds docs.
  fs::path docs = fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs";
  for (const auto& [name, svg] : taken_) {
    write_file(regenerated / name, svg);
    // EXPECT rather than ASSERT lets one run report each picture that differs.
    EXPECT_EQ(read_file(regenerated / name), read_file(docs / name))
        << name << " differs from docs/: make screenshots draws it again";
  }
}

}  // namespace
}  // namespace e2e
