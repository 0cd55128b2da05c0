/*
 * Checks the conversion between code page 437 bytes and Unicode characters, and the encoding of
 * characters as UTF-8. A glyph table fixes the direction from byte to character; a loop over the
 * codes then shows that the reverse direction agrees with it. Further tables cover typed
 * lookalikes and the limits of each UTF-8 length.
 */
#include "model/cp437.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace console {
namespace {

struct GlyphCase {
  unsigned char code;
  char32_t glyph;
};

TEST(Cp437Test, CodesShowTheirPcGlyphs) {
  // Codes below 32 and code 127 are expected as the pictures the PC shows, not as control
  // characters; code 0 is a blank, and code 255 is the no-break space.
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
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(Cp437Test, OnlyCodeZeroSharesItsGlyph) {
  std::map<char32_t, int> first_code;
  for (int code = 0; code < 256; ++code) {
    auto [it, inserted] = first_code.emplace(cp437_to_unicode(code), code);
    if (!inserted) {
      // The stored code must be 0 and the repeating one 32: the blank is the one glyph two codes
      // may share. Any other repeat would make the reverse lookup ambiguous.
      EXPECT_EQ(it->second, 0) << "code " << code;
      EXPECT_EQ(code, 32);
    }
  }
  EXPECT_EQ(first_code.size(), 255u);
}

TEST(Cp437Test, EveryGlyphReadsBackAsItsCode) {
  // Begins at 1, since the blank shown by code 0 reads back as 32.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(code)), code) << "code " << code;
  }
}

TEST(Cp437Test, BlankIsCode32NeverZero) { EXPECT_EQ(unicode_to_cp437(U' '), 32); }

TEST(Cp437Test, AsciiMapsToItself) {
  // Control characters keep their numbers as well. Character 1 and the glyph ☺ therefore both give
  // code 1, one by this rule and the other by the round trip above.
  for (char32_t character = 0; character < 0x80; ++character) {
    EXPECT_EQ(unicode_to_cp437(character), character);
  }
}

struct InputCase {
  const char* name;
  char32_t character;
  std::optional<unsigned char> code;
};

TEST(Cp437Test, TypedCharacters) {
  // The reverse lookup accepts more than the 255 shown glyphs. The ohm sign gives 234, the code
  // that shows omega. Characters without a match, even a number beyond Unicode, give nullopt.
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
    EXPECT_EQ(unicode_to_cp437(c.character), c.code) << c.name;
  }
}

struct Utf8Case {
  const char* name;
  char32_t character;
  // A std::string rather than a C string, because the NUL case needs a length of one, which a
  // plain literal would lose.
  std::string bytes;
};

TEST(Cp437Test, Utf8Encoding) {
  // The cases sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. For é, 0xE9 is 3 * 64 + 0x29, so the bytes are 0xC0 + 3 = 0xC3 and 0x80 + 0x29 =
  // 0xA9. Surrogates and numbers above 0x10FFFF have no UTF-8 form and come out as U+FFFD.
  const Utf8Case cases[] = {
      {"ASCII is one byte", U'A', "A"},
      {"NUL is one byte", U'\0', std::string(1, '\0')},
      {"last one-byte character", U'\x7F', "\x7F"},
      {"first two-byte character", U'\u0080', "\xC2\x80"},
      {"e acute", U'é', "\xC3\xA9"},
      {"last two-byte character", U'\u07FF', "\xDF\xBF"},
      {"first three-byte character", U'\u0800', "\xE0\xA0\x80"},
      {"full block", U'█', "\xE2\x96\x88"},
      {"last three-byte character", U'\uFFFF', "\xEF\xBF\xBF"},
      {"first four-byte character", U'\U00010000', "\xF0\x90\x80\x80"},
      {"last Unicode character", U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
      {"a surrogate becomes the replacement character", char32_t{0xD800}, "\xEF\xBF\xBD"},
      {"beyond Unicode becomes the replacement character", char32_t{0x110000}, "\xEF\xBF\xBD"},
  };
  for (const Utf8Case& c : cases) {
    std::string out;
    append_utf8(out, c.character);
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

TEST(Cp437Test, Utf8AppendsToWhatIsThere) {
  std::string out = "ab";
  append_utf8(out, U'☺');
  append_utf8(out, U'c');
  // The literal is split because c is a hex digit and would otherwise be read as part of the
  // escape \xBA.
  EXPECT_EQ(out,
            "ab\xE2\x98\xBA"
            "c");
}

}  // namespace
}  // namespace console
