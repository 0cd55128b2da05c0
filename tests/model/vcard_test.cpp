/*
 * Checks the vCard reader and writer against literal cards, fixture files and generated records.
 * Small helpers build the card text, turn the expected UTF-8 into code page bytes and run the
 * reader with a fake charset decoder. Each read result is then compared by its fields, its list of
 * changes and its error text. Reading is also tried piece by piece through the streaming reader,
 * where a result must not depend on how the text was cut. The writer is pinned by exact lines, and
 * the last tests send records through writer and reader and expect the same bytes back. The
 * decoder is one shared object that logs its calls, so a test that looks at the log has to clear
 * it first.
 */
#include "model/vcard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "model/charsets.h"
#include "model/composition_table.h"
#include "model/nearest_letter.h"
#include "model/utf8.h"
#include "tests/support/code_page_text.h"
#include "tests/support/vcard_text.h"

namespace kinroll::model::vcard {
namespace {

using model::utf8_to_bytes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing_support::read_vcards;
using testing_support::ReadResult;
using namespace std::string_literals;
using namespace std::string_view_literals;

// The page that the helpers below read, write and encode with, so that expected and actual fields
// are bytes of the same page unless a test names another.
const CodePage& kCp437 = code_page_437();
// The writer cases with two-digit years hang on this date: 12/20/26 lies one day back and becomes
// 2026, while 12/25/26 is still to come and becomes 1926. Changing the date changes those
// expectations.
const CalendarDate kToday{2026, 12, 21};

// Stands in for the system's converter: Windows-1252 as far as the tests use
// it (its quotes, and 0x81 unassigned), Latin-1 under any other name but
// X-UNKNOWN, and UTF-16LE; it keeps the names it was asked for.
class FakeCharsets : public CharsetDecoder {
 public:
  std::optional<std::u32string> decode(std::string_view bytes,
                                       std::string_view charset) const override {
    // Logged before anything is decided, so a name the decoder does not know is in the list as
    // well.
    asked.emplace_back(charset);
    if (charset == "X-UNKNOWN") return std::nullopt;
    std::u32string text;
    if (charset == "UTF-16LE") {
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first. The casts to unsigned char matter where char is signed: a byte such as
        // 0xEB would otherwise widen to a negative number and fill the upper bits of the unit.
        char32_t unit =
            static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        // 0xD800 to 0xDBFF is the first half of a surrogate pair, which stands for one character
        // beyond 0xFFFF.
        bool high = unit >= 0xD800 && unit < 0xDC00;
        // The second half takes the bytes i + 2 and i + 3, so both must lie inside the text before
        // they are read.
        if (high && i + 3 < bytes.size()) {
          char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                         static_cast<unsigned char>(bytes[i + 3]) << 8;
          // For 😀 the halves are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          // Passes the second half; the step of the loop itself passes the first.
          i += 2;
        } else if (high) {
          // A first half at the very end has no partner and becomes one unreadable character.
          unit = kUnreadable;
        }
        text.push_back(unit);
      }
      // The loop stops before a last single byte, which is half a unit; it still counts as one
      // unreadable character instead of vanishing.
      if (bytes.size() % 2 != 0) text.push_back(kUnreadable);
      return text;
    }
    for (char byte : bytes) {
      auto code = static_cast<unsigned char>(byte);
      bool windows = charset == "WINDOWS-1252";
      if (windows && code == 0x81) {
        text.push_back(kUnreadable);
      } else if (windows && (code == 0x93 || code == 0x94)) {
        // The curly quotes have code points far from their byte values, so they need a mapping of
        // their own, unlike the bytes handled below.
        text.push_back(code == 0x93 ? U'\u201C' : U'\u201D');
      } else {
        // In Latin-1 the byte value is the code point, so 0xE9 is é without any table.
        text.push_back(code);
      }
    }
    return text;
  }
  // Mutable because decode is const and the tests hold the decoder as a constant. It grows over
  // all tests of the process that reach the decoder.
  mutable std::vector<std::string> asked;
};

// One instance serves every test; apart from its log it has no state that could carry over from
// one test to the next.
const FakeCharsets kCharsets;

ReadResult read(std::string_view text, const CodePage& page = kCp437) {
  return read_vcards(text, page, kCharsets);
}

// Date and UID are fixed, so the output depends on the fields alone and can be compared as a
// literal.
std::string written(const Fields& fields) { return write_vcard(fields, kCp437, kToday, "u1"); }

// UTF-8 text as the code page 437 bytes a record holds.
std::string cp437(std::string_view utf8) {
  std::optional<std::string> bytes = utf8_to_bytes(kCp437, utf8);
  // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. After a
  // failure the helper goes on with an empty string, and the test is already marked as failed.
  EXPECT_TRUE(bytes.has_value()) << utf8;
  return bytes.value_or("");
}

// The order here is the order of the indexes used in the tests: 0 name, 1 street, 2 city line, 3
// birth date, 4 phone.
Fields record(std::string_view name, std::string_view street, std::string_view city,
              std::string_view birth, std::string_view phone) {
  return {cp437(name), cp437(street), cp437(city), cp437(birth), cp437(phone)};
}

// Lines joined with CR LF, inside BEGIN and END of a card of that version.
std::string card(std::string_view version, std::initializer_list<std::string_view> lines) {
  std::string text = "BEGIN:VCARD\r\nVERSION:" + std::string(version) + "\r\n";
  // An element need not be a whole property: it can be the rest of a soft-broken value, a fold
  // that starts with a blank, or empty for the blank line after Base64 data.
  for (std::string_view line : lines) text += std::string(line) + "\r\n";
  // The closing CR LF lets cards be joined with + into one file.
  return text + "END:VCARD\r\n";
}

std::string fixture(const std::string& name) {
  // Binary mode keeps CR LF as stored; a text mode that translates line ends would hide them from
  // the reader.
  std::ifstream in(std::string(KINROLL_FIXTURES) + "/vcard/" + name, std::ios::binary);
  // A missing file is reported here by name; the function then returns an empty string.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Fields only_card(const std::string& text) {
  ReadResult result = read(text);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.cards.size(), 1u);
  // front() on an empty vector is undefined, so a failed read gives empty fields and lets the test
  // finish with its messages.
  return result.cards.empty() ? Fields{} : result.cards.front().fields;
}

// UTF-8 text as UTF-16LE, after its byte-order mark.
std::string utf16le(std::string_view utf8) {
  // These two bytes are U+FEFF with the low byte first, which marks the order used for the units
  // below.
  std::string bytes = "\xFF\xFE";
  auto unit = [&bytes](char32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  };
  for (std::size_t at = 0; at < utf8.size();) {
    Utf8Step step = read_utf8(utf8, at);
    if (step.character >= 0x10000) {
      // The reverse of what the fake decoder does: 0x1F600 less 0x10000 is 0xF600, whose upper ten
      // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      unit(0xD800 + ((step.character - 0x10000) >> 10));
      unit(0xDC00 + ((step.character - 0x10000) & 0x3FF));
    } else {
      unit(step.character);
    }
    at += step.length;
  }
  return bytes;
}

// In changes, no value means that the list is not looked at, while an empty vector demands that
// the reader reported nothing. Leave it out where a case is not about the changes.
struct ReadCase {
  const char* name;
  std::string text;
  Fields fields;
  // Checked where given.
  std::optional<std::vector<std::string>> changes = std::nullopt;
};

// GoogleTest finds this by the type of its argument and prints the short name in its output
// instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadsCards : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsCards, IntoTheFiveFields) {
  ReadResult result = read(GetParam().text);
  // ASSERT for the error and the count, because the lines after them index the first card.
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.cards.size(), 1u);
  EXPECT_EQ(result.cards[0].fields, GetParam().fields);
  if (GetParam().changes) {
    EXPECT_EQ(result.cards[0].changes, *GetParam().changes);
  }
}

// Unfolding takes away the line end and exactly one blank or tab: "Ann" and "  Marie" join with
// the second blank left, while "Bo" and " Yang" give "BoYang". Literals are split after some hex
// escapes because such an escape swallows every hex digit that follows, as the F of Frank would
// be. In "1\0002" the octal escape stops after three digits, so it is a NUL and then the digit 2,
// and the sv suffix keeps the text from ending at that NUL. A line break inside a value becomes a
// blank in a name and ", " in a street.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadsCards,
    testing::Values(
        ReadCase{"FoldedWithBlankAndTab",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n  Marie\r\n\t Lee\r\nEND:VCARD\r\n",
                 record("Ann Marie Lee", "", "", "", "")},
        ReadCase{"LfOnlyAndBareCrLineEnds",
                 "BEGIN:VCARD\nVERSION:3.0\rFN:Bo\n Yang\r\nTEL:1\nEND:VCARD",
                 record("BoYang", "", "", "", "1")},
        ReadCase{
            "ByteOrderMarkAndBlankLines",
            "\xEF\xBB\xBF\r\n  \r\nBEGIN:VCARD\r\n\r\nVERSION:3.0\r\nFN:Cy\r\n\r\nEND:VCARD\r\n",
            record("Cy", "", "", "", "")},
        ReadCase{"NamesAndParametersInAnyCase",
                 "begin:vcard\r\nversion:3.0\r\nfn:Di\r\nTel;Type=Home:2\r\nend:VCard\r\n",
                 record("Di", "", "", "", "2")},
        ReadCase{"GroupPrefixes", card("3.0", {"item1.FN:Ed", "item2.TEL:3", "item2.X-ABLabel:x"}),
                 record("Ed", "", "", "", "3")},
        ReadCase{"EscapesOfVersion3",
                 card("3.0", {"FN:Doe\\, John\\; Jr\\\\", "ADR:;;1 Elm St\\nApt 2;Town;;;"}),
                 record("Doe, John; Jr\\", "1 Elm St, Apt 2", "Town", "", "")},
        ReadCase{"Version21KeepsBackslashN", card("2.1", {"FN:C:\\new", "ADR:;;a\\;b;c;;;"}),
                 record("C:\\new", "a;b", "c", "", "")},
        // A backslash before a character it does not escape stays, as does a last one.
        ReadCase{"BackslashesThatEscapeNothingStay",
                 card("3.0", {"FN:\\\\a\\b\\:c\\", "ADR:;;1 Elm\\\\;T;;;"}),
                 record("\\a\\b:c\\", "1 Elm\\", "T", "", "")},
        ReadCase{"Version21BackslashesThatEscapeNothingStay", card("2.1", {"FN:x\\:y\\,z\\n\\"}),
                 record("x\\:y,z\\n\\", "", "", "", "")},
        ReadCase{"QuotedPrintableWithSoftBreak",
                 card("2.1", {"FN;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Jos=C3=A9 Mu=", "ller"}),
                 record("José Muller", "", "", "", "")},
        ReadCase{"BareQuotedPrintableAndLatin1",
                 card("2.1", {"FN;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Ren=E9e"}),
                 record("Renée", "", "", "", "")},
        ReadCase{"Windows1252WithoutCharset",
                 card("2.1", {"FN:Fran\xE7ois \x93"
                              "Frank\x94"}),
                 record("François \"Frank\"", "", "", "", "")},
        ReadCase{"QuotedParameterWithColon",
                 card("4.0", {"TEL;X-NOTE=\"a:b;c\";TYPE=home:5", "FN:Gil"}),
                 record("Gil", "", "", "", "5")},
        ReadCase{"RawControlBytesLeftOutOfTheirValueAlone",
                 card("3.0", {"FN:A\x01"
                              "B",
                              "NOTE:x\x07y", "TEL:1\0002\x1b"sv}),
                 record("AB", "", "", "", "12"),
                 std::vector<std::string>{"name: a control character left out",
                                          "phone number: a control character left out"}},
        ReadCase{"CtrlZAfterTheLastCard", card("3.0", {"FN:A"}) + "\x1a",
                 record("A", "", "", "", ""), std::vector<std::string>{}},
        ReadCase{"Utf16WithByteOrderMark", utf16le(card("3.0", {"FN:Zoë Ørsted", "TEL:1"})),
                 record("Zoë Orsted", "", "", "", "1"), std::vector<std::string>{"name: Ø -> O"}},
        ReadCase{"LineBreaksInsideValues",
                 card("3.0", {"FN:Ann\\nLee\\n", "ADR:;;1 Elm St\\nApt 2;Town;;;"}),
                 record("Ann Lee", "1 Elm St, Apt 2", "Town", "", ""),
                 std::vector<std::string>{"name: line break -> blank",
                                          "street address: line break -> ', '"}},
        ReadCase{"NestedAgentCardIgnored",
                 card("2.1",
                      {"FN:Hal", "AGENT:", "BEGIN:VCARD", "FN:Ida", "TEL:9", "END:VCARD", "TEL:7"}),
                 record("Hal", "", "", "", "7")}));

// N is put together as prefix, given, further, family, suffix; FN goes before N, and N before the
// first part of ORG. Phones are chosen in the order home, cell, any other, and a fax number only
// if there is nothing else. A label gives the city line only when its street is that of the
// address. A birth date note wins over BDAY when it reads as the same date: 5/7/60 agrees with
// 1960-05-07 and is kept as typed, but loses to 1961-06-08. 05/07/1960 is no date to the reader,
// so BDAY wins there too.
INSTANTIATE_TEST_SUITE_P(
    Mapping, ReadsCards,
    testing::Values(
        ReadCase{"NameFromNWithoutFn", card("2.1", {"N:Lee;Ann;Marie;Dr.;PhD"}),
                 record("Dr. Ann Marie Lee PhD", "", "", "", "")},
        ReadCase{"NameFromOrgWithoutFnOrN", card("3.0", {"FN:", "N:;;;;", "ORG:Acme;Sales"}),
                 record("Acme", "", "", "", "")},
        ReadCase{"ListComponentsJoinedWithBlanks",
                 card("4.0", {"N:Lee;Ann;Marie,Jo;Dr.,Prof.;PhD,MD"}),
                 record("Dr. Prof. Ann Marie Jo Lee PhD MD", "", "", "", "")},
        ReadCase{"Version21CommasAreLetters", card("2.1", {"N:Lee, Jr.;Ann"}),
                 record("Ann Lee, Jr.", "", "", "", "")},
        ReadCase{"Base64Name", card("3.0", {"FN;ENCODING=b:QmrDtnJr"}),
                 record("Björk", "", "", "", ""), std::vector<std::string>{}},
        ReadCase{"Base64OfVersion21OverLines",
                 card("2.1", {"FN;ENCODING=BASE64;CHARSET=UTF-8:", " QmrDtn", " Jr", ""}),
                 record("Björk", "", "", "", "")},
        ReadCase{"DecomposedLettersComposed", card("3.0", {"FN:Zoe\u0308 Rene\u0301e"}),
                 record("Zoë Renée", "", "", "", ""), std::vector<std::string>{}},
        ReadCase{
            "AlternativeFormTheCodePageShows",
            card("4.0", {"FN;ALTID=1;LANGUAGE=ja:佐藤 太郎", "FN;ALTID=1;LANGUAGE=en:Taro Sato",
                         "TEL;ALTID=2:1", "TEL;ALTID=2:2"}),
            record("Taro Sato", "", "", "", "1"), std::vector<std::string>{}},
        ReadCase{
            "FaxNeverChosenWhileAVoiceNumberExists",
            card("3.0", {"FN:A", "TEL;TYPE=HOME,FAX:1", "TEL;TYPE=PAGER:2", "TEL;TYPE=WORK:3"}),
            record("A", "", "", "", "3")},
        ReadCase{"FaxOfVersion21WhenItIsTheOnlyNumber", card("2.1", {"FN:A", "TEL;FAX:1"}),
                 record("A", "", "", "", "1")},
        ReadCase{"HomeAddressFirst",
                 card("3.0", {"FN:A", "ADR;TYPE=WORK:;;9 Work Rd;Big;NY;10001;",
                              "ADR;TYPE=HOME:;Apt 2;1 Elm St;Town;ST;12345;USA"}),
                 record("A", "1 Elm St, Apt 2", "Town ST 12345", "", "")},
        ReadCase{"FirstAddressWithoutHome",
                 card("3.0", {"FN:A", "ADR;TYPE=WORK:PO Box 7;;;Big;NY;10001;",
                              "ADR;TYPE=OTHER:;;2 Oak;Small;;;"}),
                 record("A", "PO Box 7", "Big NY 10001", "", "")},
        ReadCase{"TwoLineLabelGivesTheCityLineAsWritten",
                 card("3.0", {"FN:A", "ADR;TYPE=HOME:;;1 Elm St;Town;ST;12345;",
                              "LABEL;TYPE=HOME:1 Elm St\\nTown, ST 12345"}),
                 record("A", "1 Elm St", "Town, ST 12345", "", "")},
        ReadCase{"LabelOfAnotherStreetIgnored",
                 card("3.0", {"FN:A", "ADR;TYPE=HOME:;;1 Elm St;Town;ST;12345;",
                              "LABEL;TYPE=WORK:9 Work Rd\\nBig, NY 10001"}),
                 record("A", "1 Elm St", "Town ST 12345", "", "")},
        ReadCase{"PhoneHomeThenCellThenAny",
                 card("3.0", {"FN:A", "TEL;TYPE=WORK:1", "TEL;TYPE=CELL:2", "TEL;TYPE=home:3"}),
                 record("A", "", "", "", "3")},
        ReadCase{"PhoneCellBeforeOther", card("2.1", {"FN:A", "TEL;WORK:1", "TEL;CELL:2"}),
                 record("A", "", "", "", "2")},
        ReadCase{"PhoneUriOfVersion4",
                 card("4.0", {"FN:A", "TEL;VALUE=uri;TYPE=\"home,voice\":tel:+1-555-0100"}),
                 record("A", "", "", "", "+1-555-0100")},
        ReadCase{"BirthDateNoteGivesTheTextBack",
                 card("3.0", {"FN:A", "BDAY:1960-05-07", "NOTE:Birth date: 5/7/60"}),
                 record("A", "", "", "5/7/60", "")},
        ReadCase{"BirthDateNoteThatIsNoDateLosesToBday",
                 card("3.0", {"FN:A", "BDAY:1960-05-07", "NOTE:Birth date: 05/07/1960"}),
                 record("A", "", "", "5/7/1960", "")},
        ReadCase{"BirthDateNoteWithoutBday", card("3.0", {"FN:A", "NOTE:x\\nBirth date: N/A"}),
                 record("A", "", "", "N/A", "")},
        ReadCase{"StaleBirthDateNoteLosesToBday",
                 card("3.0", {"FN:A", "BDAY:1961-06-08", "NOTE:Birth date: 5/7/60"}),
                 record("A", "", "", "6/8/1961", "")}));

struct BdayCase {
  std::string line;
  std::string birth_date;
};

// The year 1604 counts as "no year" with or without the Apple parameter, but 1900 only when the
// parameter names it. February 29 stands without a year and in 1972, not in 1973. A value that
// gives no date is kept behind "? " so that its text is not lost, and an empty one stays empty.
TEST(VcardBday, EveryFormGivesTheDateTheSorterReads) {
  const BdayCase cases[] = {
      {"BDAY:19600507", "5/7/1960"},
      {"BDAY:1960-05-07", "5/7/1960"},
      {"BDAY;VALUE=DATE:1960-5-7", "5/7/1960"},
      {"BDAY:--0507", "5/7"},
      {"BDAY:--05-07", "5/7"},
      {"BDAY:1960-05-07T00:00:00Z", "5/7/1960"},
      {"BDAY:19601225T120000+0100", "12/25/1960"},
      {"BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-07", "5/7"},
      {"BDAY:1604-05-07", "5/7"},
      {"BDAY;X-APPLE-OMIT-YEAR=1900:1900-05-07", "5/7"},
      {"BDAY:1900-05-07", "5/7/1900"},
      {"BDAY:--0229", "2/29"},
      {"BDAY:1972-02-29", "2/29/1972"},
      {"BDAY:1973-02-29", "? 1973-02-29"},
      {"BDAY:1960-13-01", "? 1960-13-01"},
      {"BDAY:1960", "? 1960"},
      {"BDAY;VALUE=text:circa 1950", "? circa 1950"},
      {"BDAY:", ""},
  };
  for (const BdayCase& c : cases) {
    // Index 3 is the birth date. The line goes into the message because all cases share this one
    // test.
    EXPECT_EQ(only_card(card("4.0", {"FN:A", c.line}))[3], c.birth_date) << c.line;
  }
}

// Replacements are listed in the order they occur in the text. The ó is not among them since code
// page 437 has it, nor are the street and city, whose ß and ó fit. The Ж in the note leaves no
// entry, as the note reaches no field.
TEST(VcardCodePage, LettersTheCodePageLacksBecomeTheirNearestAndAreListed) {
  ReadResult result = read_vcards(card("3.0", {"FN:Łukasz Ørsted-Żółć", "ADR:;;Straße 1;Kraków;;;",
                                               "TEL:555\t0101", "NOTE:ignored Ж"}),
                                  kCp437, kCharsets);
  ASSERT_EQ(result.cards.size(), 1u);
  const Card& c = result.cards.front();
  EXPECT_EQ(c.fields, record("Lukasz Orsted-Zólc", "Straße 1", "Kraków", "", "555 0101"));
  // The card's name keeps the UTF-8 spelling of the file, while fields[0] holds the replaced one.
  EXPECT_EQ(c.name, "Łukasz Ørsted-Żółć");
  EXPECT_THAT(c.changes, ElementsAre("name: Ł -> L, Ø -> O, Ż -> Z, ł -> l, ć -> c",
                                     "phone number: tab -> blank"));
}

// Page 852 has the Polish letters and no Cyrillic, page 866 the reverse, and 437 just the ó of the
// two names. On 866 even the ó is missing and becomes o.
TEST(VcardCodePage, EachCodePageKeepsTheLettersItHas) {
  struct PageCase {
    int page;
    std::string polish, russian;
  };
  const PageCase cases[] = {
      {437, "Lukasz Zólkiewski", "???? ??????"},
      {852, "Łukasz Żółkiewski", "???? ??????"},
      {866, "Lukasz Zolkiewski", "Иван Петров"},
  };
  const std::string text = card("3.0", {"FN:Łukasz Żółkiewski"}) + card("3.0", {"FN:Иван Петров"});
  for (const PageCase& c : cases) {
    const CodePage* page = code_page_named(std::to_string(c.page));
    // Must stop the test here, as the pointer is dereferenced in the next line.
    ASSERT_NE(page, nullptr);
    ReadResult result = read(text, *page);
    ASSERT_EQ(result.cards.size(), 2u);
    // The fields are bytes of the page under test, so they are turned back to UTF-8 with that same
    // page; the cp437 helper would encode the expectation for the wrong one.
    EXPECT_EQ(bytes_to_utf8(*page, result.cards[0].fields[0]), c.polish) << c.page;
    EXPECT_EQ(bytes_to_utf8(*page, result.cards[1].fields[0]), c.russian) << c.page;
    // Compares two truth values: the list must be empty on 852 and must not be empty on the other
    // pages.
    EXPECT_EQ(result.cards[0].changes.empty(), c.page == 852) << c.page;
    EXPECT_EQ(result.cards[1].changes.empty(), c.page == 866) << c.page;
  }
}

TEST(VcardCodePage, CharactersWithoutALetterBecomeQuestionMarks) {
  ReadResult result = read(card("3.0", {"FN:Иван 李"}));
  ASSERT_EQ(result.cards.size(), 1u);
  EXPECT_EQ(result.cards[0].fields[0], "???? ?");
  EXPECT_THAT(result.cards[0].changes,
              ElementsAre("name: И -> ?, в -> ?, а -> ?, н -> ?, 李 -> ?"));
}

TEST(VcardCodePage, NothingThatWouldBreakTheRecordFileGetsIn) {
  // → is code 26 in code page 437, the end of a data file; a control
  // character is no letter; a quote in a field that needs quoting cannot stay.
  ReadResult result = read_vcards(card("3.0", {"FN:A → B", "ADR:;;1 \"Elm\"\\, St;;;;",
                                               "TEL;ENCODING=QUOTED-PRINTABLE:5=3D=01"}),
                                  kCp437, kCharsets);
  ASSERT_EQ(result.cards.size(), 1u);
  // The phone value 5=3D=01 decodes to 5, the equals sign and byte 1; the last is dropped, which
  // leaves "5=". The street holds a comma and so needs quoting, which is why its double quotes
  // turn into apostrophes.
  EXPECT_EQ(result.cards[0].fields, record("A -> B", "1 'Elm', St", "", "", "5="));
  EXPECT_THAT(result.cards[0].changes, ElementsAre("name: → -> ->", "street address: \" -> '",
                                                   "phone number: a control character left out"));
}

// The glyphs of codes 7-13 and 26-31 would act on the screen as the bytes of
// those codes, so the keyboard refuses them and so does an import.
TEST(VcardCodePage, GlyphsOfControlCodesBecomeLettersOrQuestionMarks) {
  ReadResult result = read(card("3.0", {"FN:♪ Ann • Lee ○", "TEL:← ↔ ▲ ♂ ☺ ↑"}));
  ASSERT_EQ(result.cards.size(), 1u);
  // ☺ is code 1 and ↑ code 24, both outside the refused ranges, so they stay and have no entry in
  // the list.
  EXPECT_EQ(result.cards[0].fields, record("? Ann * Lee o", "", "", "", "<- <-> ? ? ☺ ↑"));
  EXPECT_THAT(result.cards[0].changes,
              ElementsAre("name: ♪ -> ?, • -> *, ○ -> o",
                          "phone number: ← -> <-, ↔ -> <->, ▲ -> ?, ♂ -> ?"));
}

TEST(VcardCharsets, TheDecoderIsAskedForEverySetButUtf8) {
  // The decoder is shared, and earlier tests in the same process have left names in its log.
  kCharsets.asked.clear();
  ReadResult result = read(card("2.1", {"FN;CHARSET=ISO-8859-2:A\xA3", "TEL;CHARSET=UTF-8:\xC3\xA9",
                                        "ADR;CHARSET=US-ASCII:;;\x93x\x94;;;;"}));
  ASSERT_EQ(result.cards.size(), 1u);
  // The set named in the card is passed on as written. The address claims US-ASCII but holds 0x93
  // and 0x94, so it is decoded as Windows-1252, and the UTF-8 phone value never reaches the
  // decoder.
  EXPECT_THAT(kCharsets.asked, ElementsAre("ISO-8859-2", "WINDOWS-1252"));
  EXPECT_EQ(result.cards[0].fields[4], cp437("é"));
}

TEST(VcardCharsets, AnUnknownSetKeepsTheCardAndIsNamed) {
  ReadResult result =
      read(card("2.1", {"FN;CHARSET=X-UNKNOWN:Ann \xC1\xC2", "TEL;CHARSET=X-UNKNOWN:12"}));
  ASSERT_EQ(result.cards.size(), 1u);
  // ASCII bytes survive an unknown set; only the two high bytes become question marks. The phone
  // number is pure ASCII and loses nothing, so the list has an entry for the name alone.
  EXPECT_EQ(result.cards[0].fields, record("Ann ??", "", "", "", "12"));
  EXPECT_THAT(result.cards[0].changes,
              ElementsAre("name: X-UNKNOWN is a character set not known here, its letters -> ?"));
}

TEST(VcardCharsets, BytesNotOfTheirSetAreListed) {
  ReadResult result = read(card("2.1", {"FN:Ann\x81 \x93Jo\x94"}));
  ASSERT_EQ(result.cards.size(), 1u);
  EXPECT_EQ(result.cards[0].fields[0], "Ann? \"Jo\"");
  // The bytes are not UTF-8, so Windows-1252 is tried, where 0x81 has no character. That finding
  // stands first in the entry, before the replaced quotes. The straight quotes can stay here,
  // unlike in the street with a comma, because this name needs no quoting.
  EXPECT_THAT(
      result.cards[0].changes,
      ElementsAre("name: bytes that are neither UTF-8 nor Windows-1252 -> ?, “ -> \", ” -> \""));
}

TEST(VcardCodePage, LongFieldsAreCutAndListed) {
  std::string long_name(300, 'x');
  ReadResult result = read(card("3.0", {"FN:" + long_name}));
  ASSERT_EQ(result.cards.size(), 1u);
  EXPECT_EQ(result.cards[0].fields[0], std::string(255, 'x'));
  // The entry gives the original length too, so the user can tell how much was lost.
  EXPECT_THAT(result.cards[0].changes, ElementsAre("name: cut to 255 characters from 300"));
}

TEST(VcardCodePage, NearestLettersOfTheTable) {
  // The result is a string because one letter can become two, as ß and Œ do. It is empty when the
  // table has nothing to offer: for Ж, and for a plain a, which needs no replacement. The last two
  // letters are the Cyrillic ones that look like i and I.
  EXPECT_EQ(nearest_letters(U'ø'), "o");
  EXPECT_EQ(nearest_letters(U'Ł'), "L");
  EXPECT_EQ(nearest_letters(U'ß'), "ss");
  EXPECT_EQ(nearest_letters(U'Œ'), "OE");
  EXPECT_EQ(nearest_letters(U'’'), "'");
  EXPECT_EQ(nearest_letters(U'—'), "-");
  EXPECT_EQ(nearest_letters(U'Ж'), "");
  EXPECT_EQ(nearest_letters(U'a'), "");
  EXPECT_EQ(nearest_letters(U'і'), "i");
  EXPECT_EQ(nearest_letters(U'І'), "I");
}

// Every letter that Unicode makes of a plain Latin letter and marks (ḉ is c,
// U+0327, U+0301) comes down to that letter.
TEST(VcardCodePage, EveryLatinLetterWithMarksHasItsPlainLetter) {
  // Gives the letter itself when no entry composes it, and this is what ends the walk below.
  auto base_of = [](char32_t letter) {
    for (const kinroll::model::Composition& entry : kinroll::model::kCompositions) {
      if (entry.composed == letter) return entry.base;
    }
    return letter;
  };
  for (const kinroll::model::Composition& entry : kinroll::model::kCompositions) {
    char32_t root = entry.base;
    // An entry takes off one mark, so a letter with several needs several steps: ḉ leads to ç, and
    // ç to c. The walk ends when a step changes nothing.
    for (char32_t next = base_of(root); next != root; next = base_of(root)) root = next;
    bool latin = (root >= U'A' && root <= U'Z') || (root >= U'a' && root <= U'z');
    // Entries whose root lies outside A to Z and a to z, Greek or Cyrillic ones for instance, are
    // not covered by this rule.
    if (!latin) continue;
    // The cast to char loses nothing, as the root is an ASCII letter by now.
    EXPECT_EQ(nearest_letters(entry.composed), std::string(1, static_cast<char>(root)))
        << "U+" << std::hex << static_cast<unsigned>(entry.composed);
  }
}

TEST(VcardCodePage, ALookalikeOfTheLetterDrawnIsListed) {
  ReadResult result = read(card("3.0", {"FN:Ada βαλ", "TEL:5 μF"}));
  ASSERT_EQ(result.cards.size(), 1u);
  // Code page 437 draws ß for β and has α; λ it lacks.
  EXPECT_EQ(result.cards[0].fields, record("Ada ßα?", "", "", "", "5 µF"));
  // In the last entry the left sign is the Greek letter mu and the right one the micro sign. They
  // look alike but are different characters, and an export would give back the second, so the
  // change is reported.
  EXPECT_THAT(result.cards[0].changes, ElementsAre("name: β -> ß, λ -> ?", "phone number: μ -> µ"));
}

TEST(VcardCards, ACardWithoutAnyNameIsMarked) {
  // The five cards cover a missing FN, a proper name, an empty FN, names made of blanks and line
  // breaks alone, and an empty FN in a card that carries this program's own product id.
  ReadResult result =
      read(card("3.0", {"TEL:1", "N:;;;;"}) + card("3.0", {"FN:B"}) +
           card("3.0", {"N:;;;;", "FN:", "TEL:2"}) + card("4.0", {"FN: \\n ", "ORG:;", "TEL:3"}) +
           card("3.0", {"PRODID:" + std::string(kProductId), "FN:", "N:;;;;", "TEL:4"}));
  ASSERT_EQ(result.cards.size(), 5u);
  EXPECT_FALSE(result.cards[0].named);
  EXPECT_EQ(result.cards[0].line, 1);
  EXPECT_TRUE(result.cards[1].named);
  EXPECT_EQ(result.cards[1].line, 6);
  EXPECT_FALSE(result.cards[2].named);
  EXPECT_FALSE(result.cards[3].named);
  // A record without a name is written with an empty FN, and comes back.
  EXPECT_TRUE(result.cards[4].named);
  EXPECT_EQ(result.cards[4].fields, record("", "", "", "", "4"));
}

// The error text is compared in full, with its line number, so rewording a message in the reader
// means changing it here.
struct MalformedCase {
  const char* name;
  std::string text;
  std::string error;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class RefusesMalformedText : public testing::TestWithParam<MalformedCase> {};

TEST_P(RefusesMalformedText, NamingTheLine) {
  ReadResult result = read(GetParam().text);
  EXPECT_EQ(result.error, GetParam().error);
}

// A card without an end is reported at its own BEGIN, and for nested ones at the outer BEGIN. The
// s suffix on literals with NUL bytes is needed, as a plain literal would end at the first NUL
// when made into a string. A line with many NULs is refused as binary, whereas the single NUL in a
// phone number further up is just left out. Four nested BEGIN lines are accepted and the fifth is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusesMalformedText,
    testing::Values(
        MalformedCase{"NotVcard", "name,phone\r\nAnn,555\r\n",
                      "line 1: not a vCard file (BEGIN:VCARD expected)"},
        MalformedCase{"Empty", "", "line 1: no card in the file"},
        MalformedCase{"OnlyBlankLines", "\r\n\r\n", "line 2: no card in the file"},
        MalformedCase{"CardWithoutEnd", card("3.0", {"FN:A"}) + "BEGIN:VCARD\r\nFN:B\r\n",
                      "line 5: the card that begins here has no END:VCARD"},
        MalformedCase{"NestedCardWithoutEnd",
                      "BEGIN:VCARD\r\nAGENT:\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
                      "line 1: the card that begins here has no END:VCARD"},
        MalformedCase{"ImageAfterACard", card("3.0", {"FN:A"}) + "\x89PNG\r\n\x1a\n\0\0"s,
                      "line 5: binary data, not text"},
        MalformedCase{"NulHeavyLineInsideACard", "BEGIN:VCARD\r\nFN:A\0\0B\0\0\r\nEND:VCARD\r\n"s,
                      "line 2: binary data, not text"},
        MalformedCase{"Zip", "PK\x03\x04\x14\0\0\0\x08\0"s, "line 1: binary data, not text"},
        MalformedCase{"Jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01"s, "line 1: binary data, not text"},
        MalformedCase{"Utf16WithoutByteOrderMark", "B\0E\0G\0I\0N\0:\0V\0C\0\r\0\n\0"s,
                      "line 1: binary data, not text"},
        MalformedCase{"Utf16ThatIsNoVcard",
                      "\xFF\xFE"
                      "B\0E\0G\0"s,
                      "line 1: not a vCard file (BEGIN:VCARD expected)"},
        MalformedCase{"LineWithoutColon", card("3.0", {"FN:A", "just words"}),
                      "line 4: not a vCard line (NAME:value expected)"},
        MalformedCase{"TextAfterACard", card("3.0", {"FN:A"}) + "trailing words\r\n",
                      "line 5: text after a card (BEGIN:VCARD expected)"},
        MalformedCase{"EndWithoutBegin", "END:VCARD\r\n",
                      "line 1: not a vCard file (BEGIN:VCARD expected)"},
        MalformedCase{"TooDeep",
                      "BEGIN:VCARD\r\nBEGIN:VCARD\r\nBEGIN:VCARD\r\nBEGIN:VCARD\r\n"
                      "BEGIN:VCARD\r\n",
                      "line 5: cards nested too deep"}));

// The reader holds one line at a time: a line past the limit is refused as
// soon as it passes it, whatever follows, fed in any pieces.
TEST(VcardReader, ALineLongerThanTheLimitIsRefusedWhileItIsRead) {
  Reader reader(kCp437, kCharsets);
  ASSERT_TRUE(reader.feed("BEGIN:VCARD\r\nNOTE:"));
  // 1 MiB without any line end, so the note keeps growing within one line.
  std::string piece(1 << 20, 'n');
  bool accepted = true;
  std::size_t fed = 0;
  // The bound of twice the limit ends the loop even if the reader never refuses, so a failure
  // shows as a failed check and not as an endless run.
  while (accepted && fed < 2 * Reader::kLineLimit) {
    accepted = reader.feed(piece);
    fed += piece.size();
  }
  EXPECT_FALSE(accepted);
  // Refusal must come with the piece that passes the limit, so at most one piece more than the
  // limit has been fed.
  EXPECT_LE(fed, Reader::kLineLimit + piece.size());
  EXPECT_EQ(reader.error(), "line 2: a line longer than 8 MiB");
  // An error stays: finish cannot turn a refused text into a good one.
  EXPECT_FALSE(reader.finish());
}

TEST(VcardReader, AFoldedLineLongerThanTheLimitIsRefusedToo) {
  Reader reader(kCp437, kCharsets);
  ASSERT_TRUE(reader.feed("BEGIN:VCARD\r\nNOTE:"));
  // Each physical line is about 64 KiB and far below the limit; only the joined value passes it. A
  // check of single physical lines would let this through.
  std::string fold = " " + std::string(1 << 16, 'n') + "\r\n";
  bool accepted = true;
  for (std::size_t fed = 0; accepted && fed < 2 * Reader::kLineLimit; fed += fold.size()) {
    accepted = reader.feed(fold);
  }
  // The number is that of the line where the folded value begins, not of the fold that went over
  // the limit.
  EXPECT_EQ(reader.error(), "line 2: a line longer than 8 MiB");
}

TEST(VcardReader, PiecesOfAnySizeReadAsTheWhole) {
  // Two exports of different versions joined, so that the cuts also fall between cards.
  std::string text = fixture("phone_2_1.vcf") + fixture("desktop_4_0.vcf");
  ReadResult whole = read(text);
  ASSERT_EQ(whole.error, "");
  // Pieces of one byte separate everything that belongs together, such as CR from LF and the bytes
  // of one UTF-8 character. The other sizes move the cuts to other places.
  for (std::size_t size : {1u, 2u, 3u, 7u, 64u}) {
    Reader reader(kCp437, kCharsets);
    for (std::size_t at = 0; at < text.size(); at += size) {
      // substr shortens the last piece by itself when fewer than size bytes are left.
      ASSERT_TRUE(reader.feed(std::string_view(text).substr(at, size)));
    }
    // finish has to come before the cards are counted, since the end of the input is known only
    // then.
    ASSERT_TRUE(reader.finish()) << reader.error();
    ASSERT_EQ(reader.cards().size(), whole.cards.size());
    for (std::size_t i = 0; i < whole.cards.size(); ++i) {
      EXPECT_EQ(reader.cards()[i].fields, whole.cards[i].fields) << "pieces of " << size;
    }
  }
}

// A unit, or a surrogate pair, split between two pieces waits for the rest.
TEST(VcardReader, Utf16InPiecesOfAnySizeReadsAsTheWhole) {
  std::string text = utf16le(card("3.0", {"FN:Zoë 😀 Lee", "TEL:1"}) + card("3.0", {"FN:Bo"}));
  ReadResult whole = read(text);
  ASSERT_EQ(whole.error, "");
  ASSERT_EQ(whole.cards.size(), 2u);
  // Fixes the result of the whole text first; otherwise the loop below could find two equal but
  // wrong results. The 😀 gives one question mark, not one for each half of its pair.
  EXPECT_EQ(whole.cards[0].fields, record("Zoë ? Lee", "", "", "", "1"));
  // Odd sizes cut in the middle of a unit, and size 1 even splits the byte-order mark.
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u}) {
    Reader reader(kCp437, kCharsets);
    for (std::size_t at = 0; at < text.size(); at += size) {
      ASSERT_TRUE(reader.feed(std::string_view(text).substr(at, size)));
    }
    ASSERT_TRUE(reader.finish()) << reader.error();
    ASSERT_EQ(reader.cards().size(), 2u);
    EXPECT_EQ(reader.cards()[0].fields, whole.cards[0].fields) << "pieces of " << size;
    EXPECT_EQ(reader.cards()[0].changes, whole.cards[0].changes) << "pieces of " << size;
  }
}

// records and changes run in parallel, one entry for each card in file order. Both are indexed by
// the card number, so a card without changes still needs its empty list.
struct FixtureCase {
  const char* file;
  std::vector<Fields> records;
  std::vector<std::vector<std::string>> changes;
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class ReadsExports : public testing::TestWithParam<FixtureCase> {};

TEST_P(ReadsExports, AsTheirProgramsWriteThem) {
  ReadResult result = read(fixture(GetParam().file));
  ASSERT_EQ(result.error, "");
  // The count is checked before the loop because the expected vectors are indexed by the cards
  // that were read.
  ASSERT_EQ(result.cards.size(), GetParam().records.size());
  for (std::size_t i = 0; i < result.cards.size(); ++i) {
    EXPECT_EQ(result.cards[i].fields, GetParam().records[i]) << "card " << i + 1;
    EXPECT_EQ(result.cards[i].changes, GetParam().changes[i]) << "card " << i + 1;
  }
}

// The entries are compared in order as well: in desktop_4_0.vcf the birth date comes before the
// name. In desktop_2_1.vcf the name is listed although no letter was replaced, because the charset
// had to be assumed.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadsExports,
    testing::Values(
        FixtureCase{"phone_2_1.vcf",
                    {record("Zoë Sondergård", "Norregade 12", "Kobenhavn 1165", "5/7/1960",
                            "+45 33 12 34 56"),
                     record("Chidi Okafor", "", "", "", "555-0142")},
                    {{"name: ø -> o", "street address: ø -> o", "city-state-zip: ø -> o"}, {}}},
        FixtureCase{"phone_3_0.vcf",
                    {record("Astrid Lindqvist", "742 Evergreen Terrace", "Springfield IL 62704",
                            "11/30", "(555) 010-1234"),
                     record("Seán O'Brien", "", "", "2/29/1972", "+353 1 555 0199")},
                    {{}, {}}},
        FixtureCase{"webmail_3_0.vcf",
                    {record("Marie-Claire Dubois", "12 rue de l'Église, bâtiment B", "Paris 75004",
                            "4/14", "+33 6 12 34 56 78"),
                     record("Acme Plumbing", "", "", "", "555-0100"),
                     record("Wang Xiu Ying", "", "", "3/12/1985", "")},
                    {{}, {}, {}}},
        FixtureCase{"desktop_2_1.vcf",
                    {record("Jürgen Müller", "17 Oak Ave", "Troy, NY 12180-3590", "9/18/1945",
                            "(555) 010-3000")},
                    {{"name: read as windows-1252"}}},
        FixtureCase{"desktop_4_0.vcf",
                    {record("Dr. Ada Ngozi Eze", "221 Baker Street", "Portland, OR 97201",
                            "1/1/1978", "+1-555-010-5555"),
                     record("Lukasz Zólkiewski", "", "", "? circa 1950", "+48-22-555-0100")},
                    {{},
                     {"birth date: circa 1950 is no date, kept as ? circa 1950",
                      "name: Ł -> L, Ż -> Z, ł -> l"}}}));

// ---- the writer

TEST(VcardWriter, ARecordAsVersion3) {
  // The one test that fixes a whole filled card, with the order of its properties. The city line
  // appears twice: split into parts in ADR, and as typed in LABEL, from which the reader can take
  // it back unchanged.
  EXPECT_EQ(written(record("John Q Public", "1 Elm St", "Town ST 12345", "5/7/1960", "555-0101")),
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "PRODID:-//KINROLL//Address book//EN\r\n"
            "UID:u1\r\n"
            "FN:John Q Public\r\n"
            "N:Public;John;Q;;\r\n"
            "ADR;TYPE=HOME:;;1 Elm St;Town;ST;12345;\r\n"
            "LABEL;TYPE=HOME:1 Elm St\\nTown ST 12345\r\n"
            "BDAY:1960-05-07\r\n"
            "TEL;TYPE=HOME,VOICE:555-0101\r\n"
            "END:VCARD\r\n");
}

TEST(VcardWriter, AnEmptyRecordHasOnlyItsNames) {
  // FN and N are written even when empty; address, label, birth date and phone lines are left out.
  EXPECT_EQ(written(Fields{}),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//KINROLL//Address book//EN\r\nUID:u1\r\n"
            "FN:\r\nN:;;;;\r\nEND:VCARD\r\n");
}

TEST(VcardWriter, TextIsUtf8AndEscaped) {
  // The comma does two jobs: FN keeps it, escaped, while N uses it to tell the family name from
  // the given name and drops it. In ADR the semicolon has to be escaped, as a bare one would start
  // the next component.
  std::string card = written(record("Müller, Jürgen", "a;b\\c", "", "", "☺"));
  EXPECT_THAT(card, HasSubstr("FN:Müller\\, Jürgen\r\n"));
  EXPECT_THAT(card, HasSubstr("N:Müller;Jürgen;;;\r\n"));
  EXPECT_THAT(card, HasSubstr("ADR;TYPE=HOME:;;a\\;b\\\\c;;;;\r\n"));
  EXPECT_THAT(card, HasSubstr("TEL;TYPE=HOME,VOICE:☺\r\n"));
}

struct LineCase {
  std::string field;
  std::vector<std::string> lines;  // the lines of the card that carry it
};

// Picks lines by how they begin, in card order. A name can include the colon, as "N:" does so that
// it does not match NOTE. Continuation lines of a fold begin with a blank and are not picked up,
// so the cases use short values.
std::vector<std::string> lines_with(const std::string& card,
                                    std::initializer_list<const char*> names) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < card.size()) {
    std::size_t end = card.find("\r\n", start);
    std::string line = card.substr(start, end - start);
    for (const char* name : names) {
      if (line.starts_with(name)) found.push_back(line);
    }
    // Steps over the CR LF, which the writer puts after every line.
    start = end + 2;
  }
  return found;
}

// Each case's text put into one field of the record; the lines of the card
// with those property names.
void expect_lines(Fields record, int field, std::initializer_list<const char*> names,
                  std::initializer_list<LineCase> cases) {
  for (const LineCase& c : cases) {
    // The record is the function's own copy; each case overwrites the same field and leaves the
    // others as they were passed in.
    record[field] = cp437(c.field);
    EXPECT_EQ(lines_with(written(record), names), c.lines) << c.field;
  }
}

// A note goes along whenever BDAY alone would not give back the typed text: 5/7/60 would return as
// 5/7/1960. 2/29/1961 does not exist, so BDAY carries just the month and day. 05/07/1960 with its
// leading zeros is not read as a date and is written as a note only.
TEST(VcardWriter, BirthDatesAsBdayAndNote) {
  expect_lines(record("A", "", "", "", ""), 3, {"BDAY", "NOTE"},
               {
                   {"5/7/1960", {"BDAY:1960-05-07"}},
                   {"12/25/1950", {"BDAY:1950-12-25"}},
                   {"5/7", {"BDAY:--0507"}},
                   {"2/29", {"BDAY:--0229"}},
                   {"5/7/60", {"BDAY:1960-05-07", "NOTE:Birth date: 5/7/60"}},
                   {"12/25/26", {"BDAY:1926-12-25", "NOTE:Birth date: 12/25/26"}},
                   {"12/20/26", {"BDAY:2026-12-20", "NOTE:Birth date: 12/20/26"}},
                   {"12-25-1950", {"BDAY:1950-12-25", "NOTE:Birth date: 12-25-1950"}},
                   {"5/7 call first", {"BDAY:--0507", "NOTE:Birth date: 5/7 call first"}},
                   {"2/29/1961", {"BDAY:--0229", "NOTE:Birth date: 2/29/1961"}},
                   {"05/07/1960", {"NOTE:Birth date: 05/07/1960"}},
                   {"1960-05-07", {"NOTE:Birth date: 1960-05-07"}},
                   {"N/A", {"NOTE:Birth date: N/A"}},
                   {"?", {"NOTE:Birth date: ?"}},
                   {"2/30/1960", {"NOTE:Birth date: 2/30/1960"}},
                   {"Nov 5, 1950", {"NOTE:Birth date: Nov 5\\, 1950"}},
                   {"", {}},
               });
}

// The line is split only if it ends in two capital letters and a ZIP of five digits, or five and
// four, with a town before them. Otherwise it goes whole into the town component, as with four
// digits in "TOWN ST 1234" or no town in "ST 12345". The comma after the town is dropped by the
// split.
TEST(VcardWriter, AddressSplitWhereItHasTheUsualShape) {
  expect_lines(record("A", "1 Elm", "", "", ""), 2, {"ADR"},
               {
                   {"TOWN ST 12345", {"ADR;TYPE=HOME:;;1 Elm;TOWN;ST;12345;"}},
                   {"New York, NY 10001-1234", {"ADR;TYPE=HOME:;;1 Elm;New York;NY;10001-1234;"}},
                   {"SALT LAKE CITY UT 84101", {"ADR;TYPE=HOME:;;1 Elm;SALT LAKE CITY;UT;84101;"}},
                   {"10115 Berlin", {"ADR;TYPE=HOME:;;1 Elm;10115 Berlin;;;"}},
                   {"TOWN ST 1234", {"ADR;TYPE=HOME:;;1 Elm;TOWN ST 1234;;;"}},
                   {"ST 12345", {"ADR;TYPE=HOME:;;1 Elm;ST 12345;;;"}},
                   {"London SW1A 1AA", {"ADR;TYPE=HOME:;;1 Elm;London SW1A 1AA;;;"}},
               });
}

// Without a comma the last word is the family name, the first the given name, and those between
// are further names. With a comma, what stands before it is the family name, however many words it
// has. A JR at the end moves to the suffix, and a single word counts as family name.
TEST(VcardWriter, BestEffortStructuredNames) {
  expect_lines(record("", "", "", "", ""), 0, {"N:"},
               {
                   {"JOHN DOE", {"N:DOE;JOHN;;;"}},
                   {"John Q Public", {"N:Public;John;Q;;"}},
                   {"Mary Ann Lee Smith", {"N:Smith;Mary;Ann Lee;;"}},
                   {"Doe, John Q", {"N:Doe;John;Q;;"}},
                   {"Van Der Berg, Anna", {"N:Van Der Berg;Anna;;;"}},
                   {"JOHN DOE JR", {"N:DOE;JOHN;;;JR"}},
                   {"MOM", {"N:MOM;;;;"}},
                   {"", {"N:;;;;"}},
               });
}

TEST(VcardWriter, LinesFoldAt75OctetsNeverInsideACharacter) {
  // "FN:" and seventy letters make 73 octets, and the two of é fill the line to exactly 75. In the
  // record é is a single byte, so the limit has to be counted on the UTF-8 output.
  std::string name = cp437(std::string(70, 'a') + "é" + std::string(150, 'u') + "ü");
  Fields fields{name, "", "", "", ""};
  std::string card = written(fields);
  std::string unfolded;
  std::size_t start = 0;
  while (start < card.size()) {
    std::size_t end = card.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // Leaves out the CR LF, which does not count toward the 75 octets.
    std::string_view line(card.data() + start, end - start);
    EXPECT_LE(line.size(), 75u);
    // Each physical line has to be valid UTF-8 by itself; a fold between the two octets of é or ü
    // would fail here.
    ASSERT_TRUE(decode_utf8(line).has_value()) << "a character was split";
    if (line.starts_with(" ")) {
      // Takes off just the one blank that marks the fold, as a reader does.
      unfolded += line.substr(1);
    } else {
      unfolded += (unfolded.empty() ? "" : "\n") + std::string(line);
    }
    start = end + 2;
  }
  EXPECT_THAT(unfolded, HasSubstr("FN:" + std::string(70, 'a') + "é"));
  // The reader must undo the folds as well and return the same code page bytes.
  EXPECT_EQ(read(card).cards.at(0).fields[0], name);
}

// ---- export then import

TEST(VcardRoundTrip, TheProgramsOwnKindsOfRecords) {
  // Each record is hard to carry in its own way: quotes in a field without a comma, blanks at both
  // ends, glyphs of control codes, a date with leading zeros, escaped characters, and a record
  // with nothing in it.
  const std::vector<Fields> records = {
      record("JOHN DOE", "1 ELM ST", "TOWN ST 12345", "5/7/1960", "555-0101"),
      record("Doe, Jane", "The \"Elms\"", "Town, ST 12345", "12/25", "(555) 010-2000"),
      record("MARY O'NEIL", "", "", "N/A", ""),
      record("ZÖE ÆRÅ", "Rue Ça-ira 1", "75004 PARIS FRANCE", "03/15/1960", "+33 1 55"),
      record("☺ GLYPHS ♥", "│┤╡", "░▒▓", "?", "αßΓ"),
      record("  BLANKS  ", " a ", "b ", " 5/7 ", " "),
      record("", "", "", "", ""),
      record("A;B\\C", "x,y", "p;q", "5/7/60", "1,2"),
  };
  std::string text;
  for (const Fields& r : records) text += written(r);
  ReadResult result = read(text);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.cards.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(result.cards[i].fields, records[i]) << "record " << i + 1;
    // An import of the program's own export must not report changes, or users would be warned
    // about losses that did not happen.
    EXPECT_THAT(result.cards[i].changes, IsEmpty()) << "record " << i + 1;
  }
}

// Fields of any codes a line of text can hold, in every code page: all but
// the double quote, which a field that needs quoting cannot hold, and a glyph
// of codes 1-31 that the page also has as a letter (§ in 850), which comes
// back as the letter.
std::string alphabet_of(const CodePage& page) {
  std::string alphabet;
  // An int, because an unsigned char could never reach 256 and the loop would not end. Code 0 is
  // left out.
  for (int code = 1; code < 256; ++code) {
    auto byte = static_cast<unsigned char>(code);
    // The way to Unicode and back must lead to the same byte; if two codes of a page share a
    // character, only the one that from_unicode picks is used.
    if (is_text_code(byte) && code != '"' && page.from_unicode(page.to_unicode(byte)) == byte) {
      alphabet += static_cast<char>(code);
    }
  }
  return alphabet;
}

TEST(VcardRoundTrip, GeneratedRecords) {
  // A fixed seed gives the same records in each run, so a record number in a failure message can
  // be found again. Plain % is used below because the results of the standard distributions differ
  // between libraries.
  std::mt19937 random(20261221);
  // Vectors cannot hold references, hence the wrapper.
  const std::vector<std::reference_wrapper<const CodePage>> pages =
      testing_support::every_code_page();
  // These follow different paths through the writer: dates that BDAY carries alone, dates that
  // need a note beside it or instead of it, text that is no date, and nothing at all.
  const std::string dates[] = {"1/1/1900", "12/31/2025", "2/29/2000", "7/4", "07/04/1976",
                               "9/9/99",   "?",          "N/A",       ""};
  for (int n = 0; n < 2000; ++n) {
    const CodePage& page = pages[n % pages.size()];
    const std::string alphabet = alphabet_of(page);
    Fields fields;
    for (int f = 0; f < 5; ++f) {
      // Every tenth record has fields of up to 255 characters, the length at which the reader
      // starts to cut; the others stay below 30.
      std::size_t length = random() % (n % 10 == 0 ? 256 : 30);
      for (std::size_t i = 0; i < length; ++i) fields[f] += alphabet[random() % alphabet.size()];
    }
    // Random characters hardly ever form a date, so every second record gets its birth date from
    // the list.
    if (n % 2 == 0) fields[3] = dates[random() % std::size(dates)];
    // Written and read with the same page, since the bytes of the fields mean other letters in
    // another one.
    ReadResult result = read(write_vcard(fields, page, kToday, "u"), page);
    ASSERT_EQ(result.error, "") << "record " << n;
    ASSERT_EQ(result.cards.size(), 1u);
    // Stops at the first mismatch, and the message names the record and the page needed to repeat
    // it.
    ASSERT_EQ(result.cards[0].fields, fields) << "record " << n << " in " << page.number();
  }
}

}  // namespace
}  // namespace kinroll::model::vcard
