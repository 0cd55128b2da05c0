// The hand-made cards of tests/fixtures/vcard, each written the way a big
// exporter writes it, read with the system's character sets into each code
// page: the records they give and the summary of their import.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "addressbook/vcard_transfer.h"
#include "system/charset_decoder.h"
#include "tests/support/code_page_text.h"
#include "tests/support/vcard_text.h"

namespace {

using Record = std::array<const char*, 5>;

// One card file read into one page. The same file often appears under two pages, because the page
// decides which characters survive and so changes the records, the summary and the exit status
// together.
struct FixtureCase {
  const char* file;
  int page;
  // The fields in record order: name, street address, city line, birth date, phone number. The
  // text is what the record ends up with, substitutes included, so "Łukasz" is written "Lukasz"
  // for page 437.
  std::vector<Record> records;  // UTF-8, each character as its glyph in the page
  std::string summary;          // after its first line
  // In the cases below it is 0 when the cards went in unchanged, 3 when they went in with changes
  // that the summary lists, and 1 when the only card was skipped.
  int exit_status;
};

// GoogleTest finds this overload by the argument's type and uses it to name the parameter in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file << " in " << c.page; }

// Binary mode keeps the line ends as they are in the file, which matters for the cards with a lone
// CR or CR CR LF. A file that cannot be opened is reported as a failure but still returns an empty
// string, so the test goes on and fails further down as well.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KINROLL_FIXTURES) + "/vcard/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImportFixtures : public testing::TestWithParam<FixtureCase> {};

// Follows a file through the whole import: its bytes become cards in the page's codes, the cards
// go into an empty table, and the table, the summary and the exit status are each compared with
// the case.
TEST_P(ImportFixtures, GiveTheirRecordsAndSummary) {
  const FixtureCase& c = GetParam();
  // The page is looked up by its number as text and the result is dereferenced at once, so a case
  // must name a page that the lookup knows.
  const kinroll::model::CodePage& page = *kinroll::model::code_page_named(std::to_string(c.page));
  const kinroll::system::IconvDecoder charsets;
  testing_support::ReadResult read = testing_support::read_vcards(fixture(c.file), page, charsets);
  ASSERT_EQ(read.error, "");
  kinroll::book::RecordTable table;
  kinroll::addressbook::ImportOutcome outcome = kinroll::addressbook::add_cards(table, read.cards);
  std::vector<kinroll::model::ContactRecord> expected;
  for (const Record& record : c.records) {
    kinroll::model::ContactRecord& bytes = expected.emplace_back();
    for (std::size_t field = 0; field < record.size(); ++field) {
      // The expected text is turned into the page's bytes, as table rows hold bytes and not UTF-8.
      // value() throws if there is no result, so a mistyped expectation fails the test rather than
      // comparing as something else.
      bytes[field] = kinroll::model::utf8_to_bytes(page, record[field]).value();
    }
  }
  // Must hold before the loop: rows count from 1 and expected from 0, so row 1 is checked against
  // expected[0], and a longer table would read past the end of the vector.
  ASSERT_EQ(table.count(), static_cast<int>(expected.size()));
  for (int row = 1; row <= table.count(); ++row) EXPECT_EQ(table.row(row), expected[row - 1]);
  std::string summary = kinroll::addressbook::import_summary(outcome, c.file);
  // Drops the first line, which holds the counts. If the summary had no line end, find would give
  // npos, and npos + 1 wraps to 0, so the whole text would be compared.
  EXPECT_EQ(summary.substr(summary.find('\n') + 1), c.summary);
  EXPECT_EQ(outcome.exit_status(), c.exit_status);
}

// Longer than the record's 255 characters, and than a line of the summary.
const std::string kLongName = [] {
  // "Éva " is 4 characters, the 125 pairs add 250 and the final "A" makes 255, exactly what a
  // record's field holds. É takes two bytes in UTF-8, so the string is 256 bytes long, and the
  // first 81 bytes shown in the summary are 80 characters. The string lives as long as the
  // program, so a Record can keep its c_str() pointer.
  std::string name = "Éva ";
  for (int pair = 0; pair < 125; ++pair) name += "Ab";
  return name + "A";
}();

// A summary line names each changed character once per field, in order of first appearance: the
// name Иван Жуков has в twice but lists it once. Characters the page has are not listed: for
// Łukasz Żółć in page 437 the ó stays and only Ł, Ż, ł and ć are replaced. The substitute depends
// on the page too: β becomes ß in 437, but a question mark in 866. The names at the start of a
// line keep their original characters, since the summary is UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cards, ImportFixtures,
    testing::Values(
        FixtureCase{"cyrillic_windows_1251.vcf",
                    866,
                    {{"Иван Жуков", "ул. Тверская 7", "Москва 125009", "", "+7 495 123-45-67"}},
                    "",
                    0},
        FixtureCase{"cyrillic_windows_1251.vcf",
                    437,
                    {{"???? ?????", "??. ???????? 7", "?????? 125009", "", "+7 495 123-45-67"}},
                    "  Иван Жуков (line 1): name: И -> ?, в -> ?, а -> ?, н -> ?, Ж -> ?, у -> ?, "
                    "к -> ?, о -> ?\n"
                    "  Иван Жуков (line 1): street address: у -> ?, л -> ?, Т -> ?, в -> ?, е -> "
                    "?, р -> ?, с -> ?, к -> ?, а -> ?, я -> ?\n"
                    "  Иван Жуков (line 1): city-state-zip: М -> ?, о -> ?, с -> ?, к -> ?, в -> "
                    "?, а -> ?\n",
                    3},
        FixtureCase{"polish_windows_1250_qp.vcf",
                    852,
                    {{"Łukasz Żółć", "ul. Świętokrzyska 12", "Łódź 90-001", "6/12/1983",
                      "+48 42 555 01 02"}},
                    "",
                    0},
        FixtureCase{"polish_windows_1250_qp.vcf",
                    437,
                    {{"Lukasz Zólc", "ul. Swietokrzyska 12", "Lódz 90-001", "6/12/1983",
                      "+48 42 555 01 02"}},
                    "  Łukasz Żółć (line 1): name: Ł -> L, Ż -> Z, ł -> l, ć -> c\n"
                    "  Łukasz Żółć (line 1): street address: Ś -> S, ę -> e\n"
                    "  Łukasz Żółć (line 1): city-state-zip: Ł -> L, ź -> z\n",
                    3},
        FixtureCase{
            "koi8_r.vcf", 866, {{"Анна Петрова", "", "", "3/8/1975", "8 812 555-12-34"}}, "", 0},
        FixtureCase{
            "glyphs.vcf",
            437,
            {{"DJ ? Mix * Master", "Flat 2 * 10 High St", "Leeds LS1 1AA", "", "? 0113 496 0000"}},
            "  DJ ♪ Mix • Master (line 1): name: ♪ -> ?, • -> *\n"
            "  DJ ♪ Mix • Master (line 1): street address: • -> *\n"
            "  DJ ♪ Mix • Master (line 1): phone number: ♪ -> ?\n",
            3},
        FixtureCase{
            "same_person_twice.vcf",
            437,
            {{"Maria Rossi", "Via Roma 1", "Torino 10121", "4/2/1970", "011 555 0101"},
             {"Maria Rossi", "Corso Francia 200", "Torino 10138", "4/2/1970", "011 555 0202"}},
            "",
            0},
        FixtureCase{"note_control_byte.vcf", 437, {{"Tom Hale", "", "", "", "555-0177"}}, "", 0},
        FixtureCase{"nameless_phone.vcf",
                    437,
                    {},
                    "  (no name) (line 1): skipped, the card has no name\n",
                    1},
        FixtureCase{"base64_name.vcf",
                    437,
                    {{"Björk Gudmundsdóttir", "", "", "", "+354 555 0100"}},
                    "  Björk Guðmundsdóttir (line 1): name: ð -> d\n",
                    3},
        FixtureCase{"base64_name.vcf",
                    866,
                    {{"Bjork Gudmundsdottir", "", "", "", "+354 555 0100"}},
                    "  Björk Guðmundsdóttir (line 1): name: ö -> o, ð -> d, ó -> o\n",
                    3},
        FixtureCase{
            "fax_before_voice.vcf", 437, {{"Klaus Weber", "", "", "", "+49 30 555 0100"}}, "", 0},
        FixtureCase{"nfd_name.vcf",
                    437,
                    {{"Zoë Brontë", "Rue de l'Église 3", "Genève 1204", "", "+41 22 555 01 00"}},
                    "  Zoë Brontë (line 1): street address: ’ -> '\n",
                    3},
        FixtureCase{"nfd_name.vcf",
                    852,
                    {{"Zoë Brontë", "Rue de l'Église 3", "Geneve 1204", "", "+41 22 555 01 00"}},
                    "  Zoë Brontë (line 1): street address: ’ -> '\n"
                    "  Zoë Brontë (line 1): city-state-zip: è -> e\n",
                    3},
        FixtureCase{"iphone_cr_cr_lf.vcf",
                    437,
                    {{"Ann Ios", "", "", "", "555"}, {"Nora Quist", "", "", "", "555-0199"}},
                    "",
                    0},
        FixtureCase{"lone_cr.vcf", 437, {{"Old Mac", "", "", "", "555-0100"}}, "", 0},
        // The last line of a free-text street is the city line.
        FixtureCase{"address_as_free_text.vcf",
                    437,
                    {{"Grace Hopper", "123 Home St", "Home City, HM 12345", "", "555-0123"},
                     {"Alan Kay", "Flat 2, 10 High St", "Leeds LS1 1AA", "", ""}},
                    "  Alan Kay (line 8): street address: line break -> ', '\n",
                    3},
        // The first set the card names, then UTF-8, then Windows-1252.
        FixtureCase{"charset_not_named_2_1.vcf",
                    437,
                    {{"Στα??? ?απα?", "", "", "", "+30 210 555 0100"},
                     {"Jürgen Müller", "", "", "", "555-0101"},
                     {"Zoë Brontë", "", "", "", "555-0102"}},
                    "  Σταθης Παπας (line 1): name: read as windows-1253, named on LABEL, θ -> ?, "
                    "η -> ?, ς -> ?, Π -> ?\n"
                    "  Jürgen Müller (line 8): name: read as windows-1252\n",
                    3},
        FixtureCase{"exported_copies.vcf",
                    437,
                    {{"ANN LEE", "1 ELM", "TOWN ST 12345", "5/7/1960", "555"},
                     {"ANN LEE", "1 ELM", "TOWN ST 12345", "5/7/1960", "555"}},
                    "",
                    0},
        FixtureCase{"plain_forms.vcf",
                    866,
                    {{"Олексiй Iваненко", "", "", "", "+380 44 555 0100"},
                     {"Ada ?-Test", "", "", "", "555-0103"}},
                    "  Олексій Іваненко (line 1): name: і -> i, І -> I\n"
                    "  Ada β-Test (line 7): name: β -> ?\n",
                    3},
        FixtureCase{"plain_forms.vcf",
                    437,
                    {{"?????i? I???????", "", "", "", "+380 44 555 0100"},
                     {"Ada ß-Test", "", "", "", "555-0103"}},
                    "  Олексій Іваненко (line 1): name: О -> ?, л -> ?, е -> ?, к -> ?, с -> ?, "
                    "і -> i, й -> ?, І -> I, в -> ?, а -> ?, н -> ?, о -> ?\n"
                    "  Ada β-Test (line 7): name: β -> ß\n",
                    3},
        FixtureCase{"pilcrow_and_section.vcf",
                    850,
                    {{"Ann ¶ Lee", "§ 4 Elm St", "Salem OR 97301", "", "555-0104"}},
                    "",
                    0},
        FixtureCase{
            "long_name.vcf",
            437,
            {{kLongName.c_str(), "", "", "", "555-0105"}},
            "  " + kLongName.substr(0, 81) + "... (line 1): name: cut to 255 characters from 404\n",
            3}));

// ¶ and § are the glyphs of codes 20 and 21 in every page, and letters of
// their own in some: 850 and 858 have both (244, 245), 852 only § (245).
// Those pages take the letters, so a record's 20 and 21 come back from an
// export as 244 and 245 there.
TEST(ImportFixtures, PilcrowAndSectionTakeTheLettersOfTheirPage) {
  const kinroll::system::IconvDecoder charsets;
  // Only the first entry spells out std::tuple, and the list takes its element type from it. The
  // strings hold one byte each: 14 and 15 in hex are codes 20 and 21, F4 and F5 are 244 and 245.
  for (auto [page, pilcrow, section] : {std::tuple{437, "\x14", "\x15"},
                                        {850, "\xF4", "\xF5"},
                                        {852, "\x14", "\xF5"},
                                        {858, "\xF4", "\xF5"},
                                        {866, "\x14", "\x15"}}) {
    testing_support::ReadResult read = testing_support::read_vcards(
        fixture("pilcrow_and_section.vcf"), *kinroll::model::code_page_named(std::to_string(page)),
        charsets);
    // Guards the use of cards[0] below.
    ASSERT_EQ(read.cards.size(), 1u);
    // Compares the bytes themselves, because codes 20 and 244 show the same glyph in page 850 and
    // only the byte tells which one was chosen.
    EXPECT_EQ(read.cards[0].fields[0], "Ann " + std::string(pilcrow) + " Lee") << page;
    EXPECT_EQ(read.cards[0].fields[1], std::string(section) + " 4 Elm St") << page;
  }
}

}  // namespace
