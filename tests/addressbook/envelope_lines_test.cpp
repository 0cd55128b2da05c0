// The envelope's ten lines from the return address and the record alone: the
// markings' positions, return-address lines already at or past their target
// length, and the addressee behind its indent; then the lines printed.
#include "addressbook/envelope_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_printer.h"

namespace {

using kinroll::addressbook::envelope_lines;
using kinroll::addressbook::EnvelopeLine;
using kinroll::addressbook::EnvelopeLines;
using kinroll::addressbook::ReturnAddress;
using kinroll::model::ContactRecord;
using kinroll::system::Printer;
using testing_support::MemoryPrinter;

// The expected lines are built from counts, so that the column arithmetic of the markings can be
// read off the numbers.
std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string letters(std::size_t count, char letter) { return std::string(count, letter); }

// The fields stand in record order: name, street address, city-state-zip, birth date, phone
// number. The last two are filled in so that a test can show they stay off the envelope.
const ContactRecord kTo = {"MARGARET O'CONNELL", "77 HARBOR VIEW LANE", "PORTSMOUTH, NH 03801",
                           "3/14/1950", "555-0142"};

TEST(EnvelopeLines, ReturnAddressFourEmptyLinesAndTheIndentedAddressee) {
  // The last argument asks for the markings. Each line has a lead and a text, and the addressee's
  // 26 blanks belong in the lead: a line with the same characters all in its text would not
  // compare equal.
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
  // With an empty return address and an empty record there are still ten lines. The first seven
  // have neither lead nor text, while the last three keep their indent, so the layout does not
  // depend on what the record holds.
  EnvelopeLines lines = envelope_lines({}, {}, false);
  for (int line = 0; line < 7; ++line) EXPECT_EQ(lines[line], EnvelopeLine{}) << line;
  for (int line = 7; line < 10; ++line) EXPECT_EQ(lines[line], (EnvelopeLine{blanks(26), ""}));
}

// One return address and the two lines it should give when the markings are asked for. The name
// also becomes the test's label in the output.
struct MarkingCase {
  const char* name;
  std::string name_line, street_line;        // as read from the return-address file
  std::string printed_name, printed_street;  // the first two printed lines
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const MarkingCase& c, std::ostream* os) { *os << c.name; }

class Marking : public testing::TestWithParam<MarkingCase> {};

TEST_P(Marking, NameAndStreetLinesGetTheirMarkings) {
  const MarkingCase& c = GetParam();
  // The city line and the addressee are the same for each case, so only the name and street lines
  // vary.
  EnvelopeLines lines = envelope_lines({c.name_line, c.street_line, "MYTOWN ST 11111"}, kTo, true);
  EXPECT_EQ(lines[0].text, c.printed_name);
  EXPECT_EQ(lines[1].text, c.printed_street);
  EXPECT_EQ(lines[2].text, "MYTOWN ST 11111") << "the city line is never marked";
  EXPECT_EQ(lines[0].lead, "");
  EXPECT_EQ(lines[1].lead, "");
}

// The name line is filled up to 66 characters and the street line to 65 before the marking
// follows. ANN OWNER has 9 characters, so 57 blanks bring it to 66 and the marking starts at
// position 67; 7 HOME ST also has 9 and takes 56 blanks to reach 65. The letter cases walk across
// the limit: one short of the target, exactly at it, and past it, each giving a single blank.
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

// These lengths lie at or past the marking targets, and the city line is longer than the printer's
// 80 columns. Nothing is cut or wrapped at this stage, since the line width is applied when the
// lines are printed.
TEST(EnvelopeLines, WithoutMarkingLongLinesStayAsRead) {
  ReturnAddress from = {letters(70, 'N'), letters(66, 'S'), letters(90, 'C')};
  EnvelopeLines lines = envelope_lines(from, kTo, false);
  EXPECT_EQ(lines[0].text, from.name);
  EXPECT_EQ(lines[1].text, from.street);
  EXPECT_EQ(lines[2].text, from.city);
}

// ---------------------------------------------------------------------------
// The envelope's ten lines printed

const ReturnAddress kFrom = {"HAROLD P. WINTERBOTTOM", "1442 OLD MILL ROAD",
                             "CEDAR FALLS, IA 50613"};

// Joins the two steps the program takes, building the lines and then sending them, so that the
// tests below see the printer's bytes.
void print_envelope(Printer& printer, const ReturnAddress& from, const ContactRecord& to,
                    bool free_matter) {
  kinroll::addressbook::print_envelope_lines(
      printer, kinroll::addressbook::envelope_lines(from, to, free_matter));
}

// The indent is written out here and not built with blanks(26), which checks the helper's count as
// well.
const std::string kAddressee =
    "                          MARGARET O'CONNELL\r\n"
    "                          77 HARBOR VIEW LANE\r\n"
    "                          PORTSMOUTH, NH 03801\r\n";

TEST(Envelope, TenLinesWithoutMarking) {
  MemoryPrinter printer;
  print_envelope(*printer.printer, kFrom, kTo, false);
  EXPECT_EQ(printer.port->bytes(),
            "HAROLD P. WINTERBOTTOM\r\n"
            "1442 OLD MILL ROAD\r\n"
            "CEDAR FALLS, IA 50613\r\n"
            "\r\n\r\n\r\n\r\n" +
                kAddressee);
  // The ten lines go out as one document, so the end of the document has to be sent once, after
  // the last line.
  EXPECT_EQ(printer.port->documents(), 1);
}

TEST(Envelope, TenLinesWithMarking) {
  MemoryPrinter printer;
  print_envelope(*printer.printer, kFrom, kTo, true);
  const std::string& bytes = printer.port->bytes();
  // The name has 22 characters and takes 44 blanks to reach 66; the street has 18 and takes 47 to
  // reach 65.
  EXPECT_EQ(bytes, "HAROLD P. WINTERBOTTOM" + blanks(44) + "FREE MATTER\r\n" +
                       "1442 OLD MILL ROAD" + blanks(47) + "FOR THE BLIND\r\n" +
                       "CEDAR FALLS, IA 50613\r\n"
                       "\r\n\r\n\r\n\r\n" +
                       kAddressee);
  // Both markings centred on position 72, one under the other.
  std::size_t second_line = bytes.find("\r\n") + 2;
  // Offsets count from 0, so position 67 is offset 66. The second marking's offset is taken from
  // the start of its own line, one past the first CR LF.
  EXPECT_EQ(bytes.find("FREE MATTER"), 66u);
  EXPECT_EQ(bytes.find("FOR THE BLIND") - second_line, 65u);
}

TEST(Envelope, EmptyReturnNameGetsTheMarkingAfter66Blanks) {
  MemoryPrinter printer;
  ReturnAddress from = kFrom;
  from.name = "";
  ContactRecord to = kTo;
  to[kinroll::model::field::street_address] = "";
  print_envelope(*printer.printer, from, to, true);
  const std::string& bytes = printer.port->bytes();
  // 66 blanks, 11 letters and the CR LF make the 79 characters compared.
  EXPECT_EQ(bytes.substr(0, 79), blanks(66) + "FREE MATTER\r\n");
  // An empty addressee field still gives its line: the 26 blanks alone.
  std::string empty_street = "MARGARET O'CONNELL\r\n" + blanks(26) + "\r\n" + blanks(26) + "PORTS";
  EXPECT_NE(bytes.find(empty_street), std::string::npos);
}

// The printer's line is 80 columns wide and the indent uses 26. A name of 54 letters fills the
// line exactly, so the printer ends it, and the line end that follows gives an empty line. A
// street of 55 letters would need 81 columns, so it moves whole to the next line and leaves the
// indent alone on the line before.
TEST(Envelope, LongAddresseeFieldsMoveToTheNextLine) {
  MemoryPrinter printer;
  ContactRecord to = kTo;
  to[kinroll::model::field::name] = letters(54, 'N');
  to[kinroll::model::field::street_address] = letters(55, 'S');
  print_envelope(*printer.printer, kFrom, to, false);
  const std::string& bytes = printer.port->bytes();
  std::string expected_tail = blanks(26) + letters(54, 'N') + "\r\n\r\n" +  //
                              blanks(26) + "\r\n" + letters(55, 'S') + "\r\n" + blanks(26) +
                              "PORTSMOUTH, NH 03801\r\n";
  ASSERT_GE(bytes.size(), expected_tail.size());
  // Only the tail is compared, since the return address above it is covered by the earlier tests.
  EXPECT_EQ(bytes.substr(bytes.size() - expected_tail.size()), expected_tail);
}

// The second envelope's bytes have to equal the first's, which would fail if the printer carried a
// column or an unfinished line over from one envelope to the next.
TEST(Envelope, SecondEnvelopeStartsAtColumnZeroAsItsOwnDocument) {
  MemoryPrinter printer;
  print_envelope(*printer.printer, kFrom, kTo, false);
  std::size_t first = printer.port->bytes().size();
  print_envelope(*printer.printer, kFrom, kTo, false);
  EXPECT_EQ(printer.port->bytes().substr(first), printer.port->bytes().substr(0, first));
  EXPECT_EQ(printer.port->documents(), 2);
}

}  // namespace
