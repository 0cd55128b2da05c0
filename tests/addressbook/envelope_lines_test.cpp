// The envelope's ten lines from the return address and the record alone: the
// markings' positions, return-address lines already at or past their target
// length, and the addressee behind its indent.
#include "addressbook/envelope_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using addressbook::envelope_lines;
using addressbook::EnvelopeLine;
using addressbook::EnvelopeLines;
using addressbook::ReturnAddress;

std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string letters(std::size_t count, char letter) { return std::string(count, letter); }

const console::ContactRecord kTo = {"MARGARET O'CONNELL", "77 HARBOR VIEW LANE",
                                    "PORTSMOUTH, NH 03801", "3/14/1950", "555-0142"};

TEST(EnvelopeLines, ReturnAddressFourEmptyLinesAndTheIndentedAddressee) {
  EnvelopeLines lines = envelope_lines({"ANN OWNER", "7 HOME ST", "MYTOWN ST 11111"}, kTo, false);
  EnvelopeLines expected = {EnvelopeLine{"", "ANN OWNER"},
                            {"", "7 HOME ST"},
                            {"", "MYTOWN ST 11111"},
                            {},
                            {},
                            {},
                            {},
                            {blanks(26), "MARGARET O'CONNELL"},
                            {blanks(26), "77 HARBOR VIEW LANE"},
                            {blanks(26), "PORTSMOUTH, NH 03801"}};
  EXPECT_EQ(lines, expected) << "birth date and phone number are not printed";
}

TEST(EnvelopeLines, EmptyFieldsStillGiveTheirLines) {
  EnvelopeLines lines = envelope_lines({}, {}, false);
  for (int line = 0; line < 7; ++line) EXPECT_EQ(lines[line], EnvelopeLine{}) << line;
  for (int line = 7; line < 10; ++line) EXPECT_EQ(lines[line], (EnvelopeLine{blanks(26), ""}));
}

struct MarkingCase {
  const char* name;
  std::string name_line, street_line;        // as read from the return-address file
  std::string printed_name, printed_street;  // the first two printed lines
};

void PrintTo(const MarkingCase& c, std::ostream* os) { *os << c.name; }

class Marking : public testing::TestWithParam<MarkingCase> {};

TEST_P(Marking, NameAndStreetLinesGetTheirMarkings) {
  const MarkingCase& c = GetParam();
  EnvelopeLines lines = envelope_lines({c.name_line, c.street_line, "MYTOWN ST 11111"}, kTo, true);
  EXPECT_EQ(lines[0].text, c.printed_name);
  EXPECT_EQ(lines[1].text, c.printed_street);
  EXPECT_EQ(lines[2].text, "MYTOWN ST 11111") << "the city line is never marked";
  EXPECT_EQ(lines[0].lead, "");
  EXPECT_EQ(lines[1].lead, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Marking,
    testing::Values(
        // FREE MATTER at positions 67-77, FOR THE BLIND at 66-78: both centred on 72.
        MarkingCase{"ShortLinesArePaddedToTheirTargets", "ANN OWNER", "7 HOME ST",
                    "ANN OWNER" + blanks(57) + "FREE MATTER",
                    "7 HOME ST" + blanks(56) + "FOR THE BLIND"},
        MarkingCase{"EmptyLinesBecomeBlanksAndTheMarking", "", "", blanks(66) + "FREE MATTER",
                    blanks(65) + "FOR THE BLIND"},
        MarkingCase{"OneShortOfTheTargetGetsOneBlank", letters(65, 'N'), letters(64, 'S'),
                    letters(65, 'N') + " FREE MATTER", letters(64, 'S') + " FOR THE BLIND"},
        // A line already at its target keeps all its text and still gets a
        // blank, so the marking never runs into it.
        MarkingCase{"AtTheTargetGetsOneBlank", letters(66, 'N'), letters(65, 'S'),
                    letters(66, 'N') + " FREE MATTER", letters(65, 'S') + " FOR THE BLIND"},
        MarkingCase{"PastTheTargetKeepsItsTextAndGetsOneBlank", letters(70, 'N'), letters(79, 'S'),
                    letters(70, 'N') + " FREE MATTER", letters(79, 'S') + " FOR THE BLIND"}));

TEST(EnvelopeLines, WithoutMarkingLongLinesStayAsRead) {
  ReturnAddress from = {letters(70, 'N'), letters(66, 'S'), letters(90, 'C')};
  EnvelopeLines lines = envelope_lines(from, kTo, false);
  EXPECT_EQ(lines[0].text, from.name);
  EXPECT_EQ(lines[1].text, from.street);
  EXPECT_EQ(lines[2].text, from.city);
}

}  // namespace
