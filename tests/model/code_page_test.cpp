/*
 * Checks the DOS code pages: which character each byte shows, which byte a typed character gives,
 * and how whole texts convert to and from UTF-8. Code page 437 is checked against a table of
 * glyphs, and the other pages are then tied to it by comparing their lower 128 codes. Loops over
 * every_code_page look for properties that must hold in each page, while short tables pin letters
 * that differ between pages.
 */
#include "model/code_page.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/utf8.h"
#include "tests/support/code_page_text.h"

namespace kinroll::model {
namespace {

using model::utf8_to_bytes;
using testing_support::every_code_page;

struct GlyphCase {
  unsigned char code;
  char32_t glyph;
};

TEST(CodePage437Test, CodesShowTheirPcGlyphs) {
  const GlyphCase cases[] = {
      {0, U' '},   {1, U'☺'},   {2, U'☻'},        {3, U'♥'},   {4, U'♦'},   {5, U'♣'},
      {6, U'♠'},   {7, U'•'},   {8, U'◘'},        {9, U'○'},   {10, U'◙'},  {11, U'♂'},
      {12, U'♀'},  {13, U'♪'},  {14, U'♫'},       {15, U'☼'},  {16, U'►'},  {17, U'◄'},
      {18, U'↕'},  {19, U'‼'},  {20, U'¶'},       {21, U'§'},  {22, U'▬'},  {23, U'↨'},
      {24, U'↑'},  {25, U'↓'},  {26, U'→'},       {27, U'←'},  {28, U'∟'},  {29, U'↔'},
      {30, U'▲'},  {31, U'▼'},  {32, U' '},       {48, U'0'},  {65, U'A'},  {92, U'\\'},
      {126, U'~'}, {127, U'⌂'}, {128, U'Ç'},      {143, U'Å'}, {154, U'Ü'}, {155, U'¢'},
      {158, U'₧'}, {159, U'ƒ'}, {168, U'¿'},      {169, U'⌐'}, {175, U'»'}, {176, U'░'},
      {177, U'▒'}, {178, U'▓'}, {179, U'│'},      {191, U'┐'}, {192, U'└'}, {196, U'─'},
      {197, U'┼'}, {201, U'╔'}, {205, U'═'},      {206, U'╬'}, {217, U'┘'}, {218, U'┌'},
      {219, U'█'}, {220, U'▄'}, {221, U'▌'},      {222, U'▐'}, {223, U'▀'}, {224, U'α'},
      {225, U'ß'}, {226, U'Γ'}, {227, U'π'},      {228, U'Σ'}, {230, U'µ'}, {234, U'Ω'},
      {236, U'∞'}, {238, U'ε'}, {239, U'∩'},      {240, U'≡'}, {241, U'±'}, {244, U'⌠'},
      {245, U'⌡'}, {248, U'°'}, {249, U'∙'},      {250, U'·'}, {251, U'√'}, {252, U'ⁿ'},
      {253, U'²'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const GlyphCase& c : cases) {
    // The code is widened to int so that a failure prints a number rather than a raw character.
    EXPECT_EQ(code_page_437().to_unicode(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(CodePage437Test, OnlyCodeZeroSharesItsGlyph) {
  std::map<char32_t, int> first_code;
  for (int code = 0; code < 256; ++code) {
    auto [it, inserted] = first_code.emplace(code_page_437().to_unicode(code), code);
    // emplace keeps the first code stored for a glyph, so a repeat finds the earlier code in
    // it->second. The one repeat allowed is the blank, at 0 and again at 32, which leaves 256 - 1
    // = 255 glyphs.
    if (!inserted) {
      EXPECT_EQ(it->second, 0) << "code " << code;
      EXPECT_EQ(code, 32);
    }
  }
  EXPECT_EQ(first_code.size(), 255u);
}

struct InputCase {
  const char* name;
  char32_t character;
  std::optional<unsigned char> code;
};

TEST(CodePage437Test, TypedCharacters) {
  // Typing is more generous than showing: several characters may lead to one code. Code 225 shows
  // the sharp s, yet Greek beta types it too. A character with neither a glyph nor a lookalike
  // gives nullopt, not a substitute code.
  const InputCase cases[] = {
      {"no-break space is code 255", U'\u00A0', 255},
      {"full block", U'█', 219},
      {"Greek beta is the sharp s", U'β', 225},
      {"Greek mu is the micro sign", U'μ', 230},
      {"ohm sign is omega", U'\u2126', 234},
      {"n-ary summation is sigma", U'∑', 228},
      {"angstrom sign is A with ring", U'\u212B', 143},
      {"element of is epsilon", U'∈', 238},
      {"empty set is phi", U'∅', 237},
      {"euro sign has no code", U'€', std::nullopt},
      {"A with macron has no code", U'\u0100', std::nullopt},
      {"CJK ideograph has no code", U'\u4E2D', std::nullopt},
      {"replacement character has no code", U'\uFFFD', std::nullopt},
      {"emoji has no code", U'\U0001F600', std::nullopt},
      {"beyond Unicode has no code", char32_t{0x110000}, std::nullopt},
  };
  for (const InputCase& c : cases) {
    EXPECT_EQ(code_page_437().from_unicode(c.character), c.code) << c.name;
  }
}

// Codes 1-31 show the same PC glyphs in every page; in 850, 852 and 858 the
// page's own § and ¶ are letters higher up, and typing them gives those.
TEST(CodePageTest, EveryCodeRoundTripsThroughUtf8InEveryPage) {
  for (const CodePage& page : every_code_page()) {
    // Code 0 is left out because it shows a blank, and a blank types as code 32, so it cannot come
    // back as itself.
    for (int code = 1; code < 256; ++code) {
      auto byte = static_cast<unsigned char>(code);
      std::string utf8 = bytes_to_utf8(page, std::string(1, static_cast<char>(byte)));
      std::optional<std::string> back = utf8_to_bytes(page, utf8);
      ASSERT_TRUE(back) << page.number() << " code " << code;
      ASSERT_EQ(back->size(), 1u);
      auto returned = static_cast<unsigned char>((*back)[0]);
      // In page 850, code 21 shows § but returns as 245, where the page has its own §. Such a
      // change is accepted just for codes below 32, and both codes must then show the same
      // character.
      if (code < 32 && returned != byte) {
        EXPECT_GE(returned, 128) << page.number() << " code " << code;
        EXPECT_EQ(page.to_unicode(returned), page.to_unicode(byte));
      } else {
        EXPECT_EQ(returned, byte) << page.number() << " code " << code;
      }
    }
  }
}

TEST(CodePageTest, CodesAboveOneTwentySevenShowDistinctCharacters) {
  for (const CodePage& page : every_code_page()) {
    std::set<char32_t> seen;
    // Starts at 32 because § and ¶ among the low codes may appear again higher up. From there on
    // characters must be distinct, or typing one would have two possible codes; insert reports a
    // repeat by a false second.
    for (int code = 32; code < 256; ++code) {
      EXPECT_TRUE(seen.insert(page.to_unicode(code)).second) << page.number() << " code " << code;
    }
  }
}

TEST(CodePageTest, LowCodesAndAsciiAreTheSameInEveryPage) {
  for (const CodePage& page : every_code_page()) {
    // Covers the glyphs of codes 0 to 31 and 127 as well as printable ASCII, so text in plain
    // ASCII has the same bytes whichever page is in use.
    for (int code = 0; code < 128; ++code) {
      EXPECT_EQ(page.to_unicode(code), code_page_437().to_unicode(code))
          << page.number() << " code " << code;
    }
    EXPECT_EQ(page.to_unicode(219), U'█') << page.number();
    // Code 0 shows a blank too, so this settles which of the two a typed blank gives.
    EXPECT_EQ(page.from_unicode(U' '), 32) << page.number();
  }
}

TEST(CodePageTest, Utf8FormsAreTheGlyphs) {
  for (const CodePage& page : every_code_page()) {
    for (int code = 0; code < 256; ++code) {
      std::string expected;
      // The expected form is encoded afresh from to_unicode, so utf8() cannot drift from the
      // page's own characters.
      append_utf8(expected, page.to_unicode(code));
      EXPECT_EQ(page.utf8(code), expected) << page.number() << " code " << code;
    }
  }
}

struct LetterCase {
  int page;
  const char* text;  // UTF-8
  std::string bytes;
};

TEST(CodePageTest, NamesInTheirOwnLetters) {
  // Some byte strings are split because a hex escape takes in every hex digit that follows: "\x9b"
  // joined to "bing" would swallow the b. Byte 0xD5 appears twice on purpose, as the euro sign in
  // 858 and the dotless i in 850.
  const LetterCase cases[] = {
      {865, "Ærøskøbing",
       "\x92r\x9b"
       "sk\x9b"
       "bing"},
      {852, "Łódź",
       "\x9d\xa2"
       "d\xab"},
      {866, "Москва", "\x8c\xae\xe1\xaa\xa2\xa0"},
      {858, "5 €", "5 \xd5"},
      {850, "Ørsted ı", "\x9drsted \xd5"},
      {850, "§ ¶", "\xf5 \xf4"},
      {437, "§ ¶ ♥", "\x15 \x14 \x03"},
  };
  for (const LetterCase& c : cases) {
    const CodePage* page = code_page_named(std::to_string(c.page));
    ASSERT_NE(page, nullptr);
    std::optional<std::string> bytes = utf8_to_bytes(*page, c.text);
    EXPECT_EQ(bytes, c.bytes) << c.page << " " << c.text;
    EXPECT_EQ(bytes_to_utf8(*page, c.bytes), c.text) << c.page;
  }
}

TEST(CodePageTest, CharactersAPageLacksAreRefused) {
  const CodePage& cyrillic = *code_page_named("866");
  EXPECT_EQ(cyrillic.from_unicode(U'é'), std::nullopt);
  // Æ has a code in 437, so one missing letter is enough to refuse the whole text; no partial
  // result comes back.
  EXPECT_EQ(utf8_to_bytes(code_page_437(), "Ærø"), std::nullopt) << "437 has no ø";
  EXPECT_EQ(code_page_named("850")->from_unicode(U'€'), std::nullopt);
  EXPECT_EQ(code_page_named("858")->from_unicode(U'ı'), std::nullopt);
  // The letter é does exist in 437. The refusal comes from the lone byte 0xE9, which in UTF-8
  // opens a three-byte sequence that is not there.
  EXPECT_EQ(utf8_to_bytes(code_page_437(), "caf\xe9"), std::nullopt) << "Latin-1, not UTF-8";
}

TEST(CodePageTest, LookalikesTypeTheGlyphOnlyWhereThePageHasIt) {
  EXPECT_EQ(code_page_named("850")->from_unicode(U'\u03BC'), 230) << "Greek mu is the micro sign";
  // Å stands in for the angstrom sign only where the page has Å, so a lookalike does not bring in
  // a code from another page.
  EXPECT_EQ(code_page_named("866")->from_unicode(U'\u212B'), std::nullopt) << "866 has no Å";
}

TEST(CodePageTest, NamedByTheirNumbers) {
  EXPECT_EQ(code_page_named(""), &code_page_437());
  EXPECT_EQ(code_page_named("437"), &code_page_437());
  std::vector<int> numbers;
  for (const CodePage& page : every_code_page()) {
    // Addresses are compared, so a lookup must return the same object that the list holds, not an
    // equal copy. The loop therefore takes its pages by reference.
    EXPECT_EQ(code_page_named(std::to_string(page.number())), &page);
    numbers.push_back(page.number());
  }
  EXPECT_EQ(numbers, (std::vector<int>{437, 850, 852, 858, 865, 866}));
  // A name must match a page number exactly: prefixes, padding, blanks and a "cp" in front are all
  // unknown and give a null pointer, which callers have to check for.
  for (const char* unknown : {"1252", "cp850", " 850", "850 ", "utf-8", "0437", "8", "43"}) {
    EXPECT_EQ(code_page_named(unknown), nullptr) << unknown;
  }
}

}  // namespace
}  // namespace kinroll::model
