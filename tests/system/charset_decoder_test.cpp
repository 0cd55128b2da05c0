/*
 * Checks that bytes in a named character set come out as Unicode text, and that a name the decoder
 * does not know yields no value. One parameterized test runs a table of bytes and expected text,
 * and a plain test tries the refused names. Each call uses a fresh decoder, so no state passes
 * between cases.
 */
#include "system/charset_decoder.h"

#include <gtest/gtest.h>

#include "model/charsets.h"

namespace kinroll::system {
namespace {

struct DecodeCase {
  const char* name;
  std::string charset;
  std::string bytes;
  std::u32string text;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodesWithIconv : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodesWithIconv, ByAnyOfTheSetsNames) {
  std::optional<std::u32string> text = IconvDecoder().decode(GetParam().bytes, GetParam().charset);
  ASSERT_TRUE(text.has_value());
  // Both sides go through UTF-8 so that a mismatch prints as text.
  EXPECT_EQ(model::encode_utf8(*text), model::encode_utf8(GetParam().text));
}

using namespace std::string_literals;

// The UTF-16 strings need the s suffix, as a plain literal would stop at the NUL. FF FE marks
// little-endian, so 16 04 is U+0416. Bytes that make no character, or only half of one, become
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Sets, DecodesWithIconv,
    testing::Values(DecodeCase{"Windows1251", "windows-1251", "\xC8\xE2\xE0\xED", U"Иван"},
                    DecodeCase{"Windows1250", "WINDOWS-1250", "\xA3\xF3\xE6", U"Łóć"},
                    DecodeCase{"Koi8R", "KOI8-R", "\xE9\xD7\xC1\xCE", U"Иван"},
                    DecodeCase{"Cp866", "CP866", "\x88\xA2\xA0\xAD", U"Иван"},
                    DecodeCase{"Iso8859_2", "iso-8859-2", "\xA3\xF3", U"Łó"},
                    DecodeCase{"ShiftJis", "Shift_JIS", "\x93\xFA\x96\x7B", U"日本"},
                    DecodeCase{"Big5", "BIG5", "\xA4\xA4\xA4\xE5", U"中文"},
                    DecodeCase{"Gbk", "GBK", "\xD6\xD0\xCE\xC4", U"中文"},
                    DecodeCase{"EucKr", "EUC-KR", "\xC7\xD1\xB1\xB9", U"한국"},
                    DecodeCase{"Utf16WithMark", "UTF-16", "\xFF\xFE\x16\x04\x00\x00"s, U"Ж\0"s},
                    DecodeCase{"ByteNotOfTheSet", "windows-1252", "a\x81z", U"a\uFFFDz"},
                    DecodeCase{"TextEndingInsideACharacter", "Shift_JIS", "a\x93", U"a\uFFFD"},
                    DecodeCase{"LongerThanOneBuffer", "KOI8-R", std::string(5000, '\xE9'),
                               std::u32string(5000, U'И')}));

// A suffix such as //IGNORE would tell iconv how to convert, so the name is refused although UTF-8
// itself is a set.
TEST(IconvDecoder, UnknownSetsAndNamesThatAreInstructionsAreNotKnown) {
  for (const char* charset : {"X-NO-SUCH-SET", "", "UTF-8//IGNORE", "KOI8-R//TRANSLIT", "../x"}) {
    EXPECT_FALSE(IconvDecoder().decode("abc", charset).has_value()) << charset;
  }
}

}  // namespace
}  // namespace kinroll::system
