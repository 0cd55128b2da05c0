/*
 * Checks how envelope names become sizes in points and how a medium is picked for a printer. A
 * name is first resolved to a size, and that size, not the name, is then looked up among a queue's
 * choices, so differently spelled names can meet. Where no envelope is named, paper, locale and
 * machine settings decide between DL and Number 10. Two lists of printer choices stand in for real
 * queues and serve the tests of matching and of listing envelopes.
 */
#include "model/media_size.h"

#include <gtest/gtest.h>

namespace {

using kinroll::model::envelope_medium;
using kinroll::model::medium_size;
using kinroll::model::PaperSettings;

struct SizeCase {
  const char* name;
  double width, height;  // points; 0 for a name that gives no size
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class MediumSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MediumSize, OfTheSpoolersNames) {
  auto size = medium_size(GetParam().name);
  // A width of 0 marks a name that must be refused.
  if (GetParam().width == 0) {
    // The message may read size because googletest evaluates it just on failure, when there is a
    // size to show.
    EXPECT_FALSE(size) << size->width << " x " << size->height;
    return;
  }
  ASSERT_TRUE(size);
  // The table holds points rounded to two places, 311.81 for 311.811, hence the tolerance.
  EXPECT_NEAR(size->width, GetParam().width, 0.01);
  EXPECT_NEAR(size->height, GetParam().height, 0.01);
}

// Case and a suffix such as .Fullbleed do not change the size. The shorter side is reported as the
// width: Custom.9.5x4.125in gives 4.125 * 72 = 297 by 684. A missing unit means points after
// Custom. but makes iso_dl_110x220 no size at all.
INSTANTIATE_TEST_SUITE_P(
    Names, MediumSize,
    ::testing::Values(
        SizeCase{"iso_dl_110x220mm", 311.81, 623.62},
        SizeCase{"na_number-10_4.125x9.5in", 297, 684},
        SizeCase{"iso_c5_162x229mm", 459.21, 649.13},
        SizeCase{"om_small-photo_100x150mm", 283.46, 425.20}, SizeCase{"DL", 311.81, 623.62},
        SizeCase{"EnvDL", 311.81, 623.62}, SizeCase{"envdl.Fullbleed", 311.81, 623.62},
        SizeCase{"Env10", 297, 684}, SizeCase{"EnvMonarch", 279, 540},
        SizeCase{"A4", 595.28, 841.89}, SizeCase{"Letter", 612, 792},
        // A custom size is given in points unless it names a unit;
        // landscape dimensions are the same medium.
        SizeCase{"Custom.297x684", 297, 684}, SizeCase{"Custom.9.5x4.125in", 297, 684},
        SizeCase{"Custom.11x22cm", 311.81, 623.62}, SizeCase{"Env99", 0, 0}, SizeCase{"", 0, 0},
        SizeCase{"iso_dl_110x220", 0, 0}, SizeCase{"iso_dl_0x220mm", 0, 0},
        SizeCase{"iso_dl_-110x220mm", 0, 0}, SizeCase{"iso_dl_110x220xmm", 0, 0},
        SizeCase{"Custom.", 0, 0}, SizeCase{"Custom.1e9x1e9", 0, 0}));

// The sizes a refusal lists are the sizes taken.
TEST(EnvelopeSizeNames, EveryNameListedIsAnEnvelopeWithASize) {
  std::string names = kinroll::model::envelope_size_names();
  std::string_view custom = ", or Custom.";
  ASSERT_NE(names.find(custom), std::string::npos) << names;
  // The closing part begins with the same comma and blank that separate the names, so it has to go
  // before the list is split.
  names.erase(names.find(custom));
  // With no names the loop would run zero times and the test would pass without checking anything.
  ASSERT_FALSE(names.empty()) << "no sizes listed before Custom";
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t comma = names.find(", ", start);
    // At the last name comma is npos; the huge count that results is clipped by substr to the end
    // of the string.
    std::string name = names.substr(start, comma - start);
    EXPECT_TRUE(medium_size(name)) << name;
    EXPECT_TRUE(kinroll::model::envelope_or_custom(name)) << name;
    start = comma == std::string::npos ? names.size() : comma + 2;
  }
}

constexpr const char* kDL = "iso_dl_110x220mm";
constexpr const char* kNumber10 = "na_number-10_4.125x9.5in";

// The settings stand in order of precedence: named envelope, paper, locale, machine's paper. The
// first that decides wins.
struct PaperCase {
  const char* name;
  PaperSettings settings;
  const char* medium;
};

void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeMedium : public ::testing::TestWithParam<PaperCase> {};

TEST_P(EnvelopeMedium, FollowsTheNamedEnvelopeElseThePaper) {
  EXPECT_EQ(envelope_medium(GetParam().settings), GetParam().medium);
}

// The locale's country counts, not its language, so fr_CA gives Number 10. C.UTF-8 and POSIX have
// no country and pass the choice on to the machine's paper, while de_DE settles on DL although the
// machine says letter.
INSTANTIATE_TEST_SUITE_P(
    Settings, EnvelopeMedium,
    ::testing::Values(
        PaperCase{"NothingKnownIsDL", {}, kDL},
        PaperCase{"NamedEnvelopeAsItIs", {"EnvC5", "letter", "en_US.UTF-8", "letter"}, "EnvC5"},
        PaperCase{"LetterPaper", {"", "letter", "", ""}, kNumber10},
        PaperCase{"LegalPaperInCapitals", {"", "Legal", "", ""}, kNumber10},
        PaperCase{"A4PaperOverALetterLocale", {"", "a4", "en_US.UTF-8", "letter"}, kDL},
        PaperCase{"LetterLocale", {"", "", "en_US.UTF-8", "a4"}, kNumber10},
        PaperCase{"CanadianFrench", {"", "", "fr_CA.UTF-8", ""}, kNumber10},
        PaperCase{"LocaleWithModifier", {"", "", "es_MX@euro", ""}, kNumber10},
        PaperCase{"A4LocaleOverALetterMachine", {"", "", "de_DE.UTF-8", "letter"}, kDL},
        PaperCase{
            "LocaleWithoutACountryLeavesItToTheMachine", {"", "", "C.UTF-8", "letter"}, kNumber10},
        PaperCase{"A4Machine", {"", "", "POSIX", "a4"}, kDL}));

// The PageSize choices of the generic PDF driver and of a driverless printer.
const std::vector<std::string> kPdfDriverMedia = {"Letter",
                                                  "Letter.Fullbleed",
                                                  "A4",
                                                  "EnvC5",
                                                  "EnvC5.Fullbleed",
                                                  "Env10",
                                                  "EnvDL",
                                                  "EnvDL.Fullbleed",
                                                  "EnvMonarch",
                                                  "EnvMonarch.Fullbleed",
                                                  "EnvC6.Fullbleed"};
const std::vector<std::string> kDriverlessMedia = {"A4", "Env10", "EnvDL", "Legal", "Letter"};

// An empty chosen means that no choice has the size; the nearest one is not offered instead.
struct ChoiceCase {
  const char* medium;
  std::vector<std::string> choices;
  std::optional<std::string> chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.medium << " among " << c.choices.size() << " choices";
}

class MediumAmong : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(MediumAmong, IsTheChoiceOfTheSameSizePlainBeforeVariant) {
  auto size = kinroll::model::medium_size(GetParam().medium);
  ASSERT_TRUE(size);
  EXPECT_EQ(kinroll::model::medium_among(GetParam().choices, *size), GetParam().chosen);
}

// EnvDL wins over EnvDL.Fullbleed, but C6 takes the full-bleed variant because the list has no
// plain one. 110 x 221 mm is a single millimetre, 2.83 points, longer than DL and already matches
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Queues, MediumAmong,
    ::testing::Values(ChoiceCase{"iso_dl_110x220mm", kPdfDriverMedia, "EnvDL"},
                      ChoiceCase{"DL", kDriverlessMedia, "EnvDL"},
                      ChoiceCase{"na_number-10_4.125x9.5in", kDriverlessMedia, "Env10"},
                      ChoiceCase{"Monarch", kPdfDriverMedia, "EnvMonarch"},
                      ChoiceCase{"C6", kPdfDriverMedia, "EnvC6.Fullbleed"},
                      ChoiceCase{"C5", kDriverlessMedia, std::nullopt},
                      ChoiceCase{"Custom.110x221mm", kDriverlessMedia, std::nullopt}));

// The order of the queue's list is kept. EnvC6.Fullbleed is dropped even though no plain C6 stands
// in for it.
TEST(EnvelopeMedia, AreTheEnvelopeChoicesWithoutVariants) {
  EXPECT_EQ(kinroll::model::envelope_media(kPdfDriverMedia),
            (std::vector<std::string>{"EnvC5", "Env10", "EnvDL", "EnvMonarch"}));
  EXPECT_EQ(kinroll::model::envelope_media({"iso_a4_210x297mm", "iso_dl_110x220mm",
                                            "na_number-10_4.125x9.5in", "na_monarch_3.875x7.5in",
                                            "DL", "C6", "Letter"}),
            (std::vector<std::string>{"iso_dl_110x220mm", "na_number-10_4.125x9.5in",
                                      "na_monarch_3.875x7.5in", "DL", "C6"}));
}

TEST(Millimetres, RoundToWholeMillimetres) {
  EXPECT_EQ(kinroll::model::millimetres(*kinroll::model::medium_size("DL")), "110 x 220 mm");
  // 4.125 inches are 104.775 mm and round up to 105; 9.5 inches are 241.3 mm and round down to
  // 241.
  EXPECT_EQ(kinroll::model::millimetres(*kinroll::model::medium_size("Env10")), "105 x 241 mm");
}

}  // namespace
