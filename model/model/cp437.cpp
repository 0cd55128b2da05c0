#include "model/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace console {
namespace {

// Codes 0-31 as the PC shows them; code 0 is a blank.
constexpr std::u32string_view kLowGlyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

// Codes 128-255; code 255 is a blank too, the no-break space.
constexpr std::u32string_view kHighGlyphs =
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

static_assert(kLowGlyphs.size() == 32 && kHighGlyphs.size() == 128);

constexpr std::array<char32_t, 256> make_glyphs() {
  std::array<char32_t, 256> glyphs{};
  for (std::size_t code = 0; code < 256; ++code) {
    if (code < 32) {
      glyphs[code] = kLowGlyphs[code];
    } else if (code < 127) {
      glyphs[code] = static_cast<char32_t>(code);
    } else if (code == 127) {
      glyphs[code] = U'⌂';
    } else {
      glyphs[code] = kHighGlyphs[code - 128];
    }
  }
  return glyphs;
}

constexpr std::array<char32_t, 256> kGlyphs = make_glyphs();

using Entry = std::pair<char32_t, unsigned char>;

// Characters that look the same as a glyph and are typed in its place.
constexpr std::array<Entry, 7> kLookalikes{{
    {U'\u212B', 143},  // angstrom sign, Å
    {U'\u2211', 228},  // n-ary summation, Σ
    {U'\u03B2', 225},  // Greek beta, drawn as ß
    {U'\u03BC', 230},  // Greek mu, µ
    {U'\u2126', 234},  // ohm sign, Ω
    {U'\u2208', 238},  // element of, the shape of the PC's ε
    {U'\u2205', 237},  // empty set, the shape of the PC's φ
}};

// Every glyph outside ASCII (ASCII maps to itself) and the lookalikes, sorted
// by character for a binary search.
constexpr std::size_t kNonAsciiGlyphs = 31 + 1 + 128;
using InverseTable = std::array<Entry, kNonAsciiGlyphs + kLookalikes.size()>;

constexpr InverseTable make_inverse() {
  InverseTable table{};
  std::size_t next = 0;
  for (std::size_t code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    table[next++] = {kGlyphs[code], static_cast<unsigned char>(code)};
  }
  for (const Entry& entry : kLookalikes) table[next++] = entry;
  std::sort(table.begin(), table.end());
  return table;
}

constexpr InverseTable kInverse = make_inverse();

constexpr bool characters_unique(const InverseTable& table) {
  return std::adjacent_find(table.begin(), table.end(), [](const Entry& a, const Entry& b) {
           return a.first == b.first;
         }) == table.end();
}

static_assert(characters_unique(kInverse));

}  // namespace

char32_t cp437_to_unicode(unsigned char code) { return kGlyphs[code]; }

std::optional<unsigned char> unicode_to_cp437(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  auto found =
      std::lower_bound(kInverse.begin(), kInverse.end(), character,
                       [](const Entry& entry, char32_t wanted) { return entry.first < wanted; });
  if (found == kInverse.end() || found->first != character) return std::nullopt;
  return found->second;
}

void append_utf8(std::string& out, char32_t character) {
  bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  if (surrogate || character > 0x10FFFF) character = 0xFFFD;
  auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (character < 0x80) {
    byte(character);
  } else if (character < 0x800) {
    byte(0xC0 | (character >> 6));
    byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    byte(0xE0 | (character >> 12));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  } else {
    byte(0xF0 | (character >> 18));
    byte(0x80 | ((character >> 12) & 0x3F));
    byte(0x80 | ((character >> 6) & 0x3F));
    byte(0x80 | (character & 0x3F));
  }
}

}  // namespace console
