// The line printer's pitches chosen for a medium, and the lines a full page keeps.
#include "model/page_fit.h"

#include <gtest/gtest.h>

#include "model/page_orientation.h"

namespace {

using kinroll::model::characters_per_inch_for;
using kinroll::model::lines_kept;

// 80 characters at 10 per inch take 8 inches, 576 points; 12 per inch takes 480, 15 takes 384 and
// 17 about 338.8, so 339 still fits and 338 does not. Zero characters fit anywhere and get the
// widest pitch.
TEST(CharacterPitch, IsTheWidestAtWhichTheLineFits) {
  EXPECT_EQ(characters_per_inch_for(80, 576), 10) << "8 inches exactly";
  EXPECT_EQ(characters_per_inch_for(80, 575), 12);
  EXPECT_EQ(characters_per_inch_for(80, 480), 12);
  EXPECT_EQ(characters_per_inch_for(80, 479), 15);
  EXPECT_EQ(characters_per_inch_for(80, 339), 17);
  EXPECT_EQ(characters_per_inch_for(80, 338), std::nullopt) << "past the floor";
  EXPECT_EQ(characters_per_inch_for(0, 0), 10);
}

TEST(LinePitch, IsEightPerInchWhereSixDoNotFit) {
  // 12-point glyphs at 6 per inch; at 8 per inch they shrink to 9 points.
  EXPECT_EQ(kinroll::model::lines_that_fit(120, 6, 12), 10);
  // One line needs its full 12 points, so 11 points hold none.
  EXPECT_EQ(kinroll::model::lines_that_fit(11, 6, 12), 0);
  EXPECT_EQ(kinroll::model::lines_per_inch_for(10, 120, 12), 6);
  // Eleven lines need 132 points at 6 per inch, but 11 * 9 = 99 at 8.
  EXPECT_EQ(kinroll::model::lines_per_inch_for(11, 120, 12), 8);
  EXPECT_EQ(kinroll::model::lines_per_inch_for(100, 120, 12), 8)
      << "the floor, and the rest is cut";
}

// empty has one flag for each line of the page; kept holds the zero-based indices of the lines
// that stay, in order.
struct KeptCase {
  const char* name;
  std::vector<bool> empty;
  std::size_t room;
  std::vector<std::size_t> kept;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class LinesKept : public ::testing::TestWithParam<KeptCase> {};

TEST_P(LinesKept, EmptyRunsShrinkBeforeTheBottomIsCut) {
  EXPECT_EQ(lines_kept(GetParam().empty, GetParam().room), GetParam().kept);
}

constexpr bool E = true;   // an empty line
constexpr bool T = false;  // a line with text

// ARunShrinks drops indices 2 and 3 and needs no cut. With room for 2 the run is down to index 1
// and the text at index 4 is cut. In TheFirstRunFirst one line too many costs only index 2.
INSTANTIATE_TEST_SUITE_P(
    Pages, LinesKept,
    ::testing::Values(KeptCase{"AllFit", {T, E, E, T}, 4, {0, 1, 2, 3}},
                      KeptCase{"ARunShrinks", {T, E, E, E, T}, 3, {0, 1, 4}},
                      KeptCase{"ARunKeepsOneLine", {T, E, E, E, T}, 2, {0, 1}},
                      KeptCase{"TheFirstRunFirst", {T, E, E, T, E, E, T}, 6, {0, 1, 3, 4, 5, 6}},
                      KeptCase{"NoRoom", {T, T}, 0, {}}));

TEST(EnvelopeTurn, IsOneOfFourQuarterTurnsAndTheDefaultWhenUnset) {
  EXPECT_EQ(kinroll::model::envelope_turn(""), kinroll::model::kDefaultEnvelopeTurn);
  for (int turn : {0, 90, 180, 270})
    EXPECT_EQ(kinroll::model::envelope_turn(std::to_string(turn)), turn);
  // The whole text must match, so even a trailing blank is refused, and 360 is not folded to 0.
  for (const char* refused : {"45", "-90", "360", "90 ", "ninety"}) {
    EXPECT_EQ(kinroll::model::envelope_turn(refused), std::nullopt) << refused;
  }
}

}  // namespace
