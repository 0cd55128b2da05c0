// Where each label's lines go: properties over random fields on every sheet,
// then the pitches and the cuts one by one.
#include "model/label_layout.h"

#include <gtest/gtest.h>

#include <random>

namespace kinroll::model {
// It stands in LabelSheet's own namespace because GoogleTest finds PrintTo by argument-dependent
// lookup; otherwise a failure would print the sheet in a generic form instead of its code.
void PrintTo(const LabelSheet& sheet, std::ostream* out) { *out << sheet.code; }
}  // namespace kinroll::model

namespace {

using kinroll::model::Box;
using kinroll::model::CutLine;
using kinroll::model::LabelLayout;
using kinroll::model::LabelSheet;
using kinroll::model::SetLine;

// DejaVu Sans Mono's figures.
const kinroll::model::TypeMetrics kType{0.602, 0.928, 0.236};
// In points, like the positions it is applied to.
constexpr double kTolerance = 1e-6;

using Labels = std::vector<std::vector<std::u32string>>;

// The box a set line's glyphs cover.
Box extent(const SetLine& line) {
  // Positions grow downwards from the top of the page, so the ascender is subtracted from the
  // baseline.
  double top = line.baseline - kType.ascender * line.font_size;
  // The width comes from the pitch and not from the font's advance, because a line set at a
  // narrower pitch keeps its font size.
  return {line.x, top, line.text.size() * line.character_pitch,
          (kType.ascender + kType.descender) * line.font_size};
}

bool inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left - kTolerance && inner.top >= outer.top - kTolerance &&
         inner.right() <= outer.right() + kTolerance &&
         inner.bottom() <= outer.bottom() + kTolerance;
}

// A label can have no lines at all and a line can be empty, so both cases occur among the random
// fields.
Labels random_labels(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> lines(0, 4);
  // Most fields are short; some are as long as an answer can be.
  std::uniform_int_distribution<int> short_length(0, 60), long_length(0, 255), pick(0, 9);
  Labels labels(count);
  for (auto& label : labels) {
    label.resize(static_cast<std::size_t>(lines(random)));
    for (auto& line : label) {
      int length = pick(random) == 0 ? long_length(random) : short_length(random);
      line.assign(static_cast<std::size_t>(length), U'W');
    }
  }
  return labels;
}

class EverySheet : public testing::TestWithParam<LabelSheet> {};

// The test works out for itself which page and slot each label belongs to, then walks the layout's
// lines and cuts once, in label order. Each line must be the next one on its page, so a missing,
// extra or misplaced line is noticed.
TEST_P(EverySheet, RandomFieldsStayInsideTheirOwnLabelAndAreCutOnlyAtTheNarrowestPitch) {
  const LabelSheet& sheet = GetParam();
  // The fixed seed repeats the same fields on each run, so a failure can be reproduced.
  std::mt19937 random(20261221);
  for (int round = 0; round < 200; ++round) {
    std::size_t per_sheet = static_cast<std::size_t>(sheet.labels());
    // Up to two and a half sheets of labels, so that full, partly filled and further pages occur,
    // and also no labels at all.
    std::size_t count = std::uniform_int_distribution<std::size_t>(0, per_sheet * 5 / 2)(random);
    int skip = std::uniform_int_distribution<int>(0, sheet.labels() - 1)(random);
    Labels labels = random_labels(random, count);
    LabelLayout layout = kinroll::model::lay_out_labels(sheet, labels, skip, kType);

    std::size_t slots = count + static_cast<std::size_t>(skip);
    // Rounds up to whole pages, counting the skipped slots: 3 labels after 12 skipped on a sheet
    // of 14 make 15 slots and (15 + 13) / 14 = 2 pages. Without labels there is no page, whatever
    // is skipped.
    std::size_t pages = count == 0 ? 0 : (slots + per_sheet - 1) / per_sheet;
    ASSERT_EQ(layout.pages.size(), pages) << count << " labels from " << skip;
    // One cursor for each page, since the set lines of a page do not say which label they came
    // from.
    std::vector<std::size_t> next_line(pages, 0);
    std::size_t cut = 0;
    for (std::size_t label = 0; label < count; ++label) {
      std::size_t slot = label + static_cast<std::size_t>(skip);
      std::size_t page = slot / per_sheet;
      Box box = sheet.printable(static_cast<int>(slot % per_sheet));
      double first_top = 0, last_bottom = 0;
      for (std::size_t line = 0; line < labels[label].size(); ++line) {
        const std::u32string& text = labels[label][line];
        ASSERT_LT(next_line[page], layout.pages[page].size());
        const SetLine& set = layout.pages[page][next_line[page]++];
        EXPECT_TRUE(inside(extent(set), box)) << "label " << label << " line " << line;
        EXPECT_EQ(set.text, text.substr(0, set.text.size()));
        if (set.text.size() < text.size()) {
          ASSERT_LT(cut, layout.cuts.size());
          // The third figure is the number of characters kept. Cuts must be reported in the order
          // of labels and lines, because the index only moves forward.
          EXPECT_EQ(layout.cuts[cut++], (CutLine{label, line, set.text.size()}));
          EXPECT_NEAR(set.character_pitch, 72.0 / 17, kTolerance);
          // One more character would not have fitted, so the line was not cut earlier than needed.
          EXPECT_GT((set.text.size() + 1) * set.character_pitch, box.width) << "cut short";
        } else if (set.character_pitch > 72.0 / 10 + kTolerance) {
          ADD_FAILURE() << "wider than 10 per inch";
        }
        if (line == 0) first_top = extent(set).top;
        last_bottom = extent(set).bottom();
      }
      // A label without lines sets nothing, so it has no block whose margins could be compared.
      if (!labels[label].empty()) {
        EXPECT_NEAR(first_top - box.top, box.bottom() - last_bottom, kTolerance) << "centred";
      }
    }
    // Cuts left over here would have been reported for lines that were set in full.
    EXPECT_EQ(cut, layout.cuts.size());
    for (std::size_t page = 0; page < pages; ++page) {
      EXPECT_EQ(next_line[page], layout.pages[page].size()) << "lines of no label";
    }
  }
}

std::vector<LabelSheet> all_sheets() {
  return {kinroll::model::label_sheets().begin(), kinroll::model::label_sheets().end()};
}

INSTANTIATE_TEST_SUITE_P(Sheets, EverySheet, testing::ValuesIn(all_sheets()));

// On a 5160 label the printable width is 2.5 inches: 25 characters at 10 per
// inch, 30 at 12, 37 at 15 and 42 at 17.
struct PitchCase {
  const char* name;
  std::size_t length;
  double per_inch;
  // Characters left after the cut, equal to length when the line fits.
  std::size_t kept;
};

void PrintTo(const PitchCase& c, std::ostream* out) { *out << c.name; }

class Pitch : public testing::TestWithParam<PitchCase> {};

// With 180 points inside, 26 characters need 187.2 at ten per inch but 156 at twelve. At fifteen,
// 37 need 177.6 and 38 need 182.4, so 38 go to seventeen, where 43 would need about 182.1 and are
// cut to 42.
TEST_P(Pitch, IsTheWidestThatFitsThenTheLineIsCut) {
  const PitchCase& c = GetParam();
  const LabelSheet& sheet = *kinroll::model::label_sheet("5160");
  LabelLayout layout =
      kinroll::model::lay_out_labels(sheet, {{std::u32string(c.length, U'x')}}, 0, kType);
  ASSERT_EQ(layout.pages.size(), 1u);
  ASSERT_EQ(layout.pages[0].size(), 1u);
  const SetLine& line = layout.pages[0][0];
  EXPECT_NEAR(line.character_pitch, 72 / c.per_inch, kTolerance);
  EXPECT_EQ(line.text.size(), c.kept);
  // The size is that at which the font's own advance is 7.2 points, ten per inch. Narrower pitches
  // move the characters closer without making them smaller.
  EXPECT_NEAR(line.font_size, 7.2 / kType.advance, kTolerance) << "the type keeps its height";
  if (c.kept < c.length) {
    EXPECT_EQ(layout.cuts, (std::vector<CutLine>{{0, 0, c.kept}}));
  } else {
    EXPECT_TRUE(layout.cuts.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    On5160, Pitch,
    testing::Values(PitchCase{"empty line at ten per inch", 0, 10, 0},
                    PitchCase{"25 characters fill the label at ten", 25, 10, 25},
                    PitchCase{"26 characters go to twelve", 26, 12, 26},
                    PitchCase{"31 characters go to fifteen", 31, 15, 31},
                    PitchCase{"38 characters go to seventeen", 38, 17, 38},
                    PitchCase{"42 characters fill the label at seventeen", 42, 17, 42},
                    PitchCase{"43 characters are cut to 42", 43, 17, 42},
                    PitchCase{"255 characters are cut to 42", 255, 17, 42}));

// The labels take slots 12, 13 and 14. Slot 14 is 14 % 14 = 0 on the second page, so the skip
// applies to the first sheet alone.
TEST(LabelLayout, SkippedLabelsStayEmptyAndTheNextSheetStartsAtItsFirstLabel) {
  const LabelSheet& sheet = *kinroll::model::label_sheet("L7163");  // 14 a sheet
  Labels labels(3, {U"NAME"});
  LabelLayout layout = kinroll::model::lay_out_labels(sheet, labels, 12, kType);
  ASSERT_EQ(layout.pages.size(), 2u);
  ASSERT_EQ(layout.pages[0].size(), 2u);
  ASSERT_EQ(layout.pages[1].size(), 1u);
  EXPECT_NEAR(layout.pages[0][0].x, sheet.printable(12).left, kTolerance);
  EXPECT_GT(layout.pages[0][0].baseline, sheet.printable(12).top);
  EXPECT_LT(layout.pages[0][0].baseline, sheet.printable(12).bottom());
  EXPECT_NEAR(layout.pages[0][1].x, sheet.printable(13).left, kTolerance);
  EXPECT_NEAR(layout.pages[1][0].x, sheet.printable(0).left, kTolerance);
  EXPECT_LT(layout.pages[1][0].baseline, sheet.printable(0).bottom());
}

// Six lines to the inch are 72 / 6 = 12 points from baseline to baseline. The middle is taken from
// the top of the first line's type to the bottom of the last one's.
TEST(LabelLayout, LinesAreSixToTheInchAndTheBlockIsCentredInTheLabel) {
  const LabelSheet& sheet = *kinroll::model::label_sheet("5163");
  LabelLayout layout = kinroll::model::lay_out_labels(sheet, {{U"A", U"B", U"C"}}, 0, kType);
  ASSERT_EQ(layout.pages.at(0).size(), 3u);
  const std::vector<SetLine>& lines = layout.pages[0];
  EXPECT_NEAR(lines[1].baseline - lines[0].baseline, 12, kTolerance);
  EXPECT_NEAR(lines[2].baseline - lines[1].baseline, 12, kTolerance);
  Box box = sheet.printable(0);
  double middle = (extent(lines[0]).top + extent(lines[2]).bottom()) / 2;
  EXPECT_NEAR(middle, box.top + box.height / 2, kTolerance);
}

TEST(LabelLayout, ABlockTooHighIsSetCloserAndWhatStillDoesNotFitIsLeftOff) {
  // A copy, so the lower height does not change the shared table of sheets.
  LabelSheet low = *kinroll::model::label_sheet("5160");
  low.label_height = 40;  // 31 points inside: type of 14.2 points, then 1 line at 8 per inch
  LabelLayout layout = kinroll::model::lay_out_labels(low, {{U"A", U"B", U"C"}}, 0, kType);
  // At 9 points from line to line, two lines take about 23 points of the 31 inside, and a third
  // would need about 32.
  ASSERT_EQ(layout.pages.at(0).size(), 2u);
  EXPECT_NEAR(layout.pages[0][1].baseline - layout.pages[0][0].baseline, 9, kTolerance);
  // A line left off altogether is reported as a cut that keeps 0 characters, so the loss is not
  // silent.
  EXPECT_EQ(layout.cuts, (std::vector<CutLine>{{0, 2, 0}}));
}

}  // namespace
