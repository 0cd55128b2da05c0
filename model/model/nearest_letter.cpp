/*
 * Maps accented letters, ligatures and typographic signs to plain ASCII text. The groups are
 * written for easy editing; at compile time make_table flattens them into one array of character
 * and text pairs sorted by code point, and nearest_letters finds a character there by binary
 * search. No table is built at run time, and a character listed twice stops the build.
 */
#include "model/nearest_letter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kinroll::model {
namespace {

// Each group: the characters that come down to one plain text.
struct Group {
  // Each char32_t here becomes an entry of its own, so letters must be precomposed: a base letter
  // with a separate combining mark would enter both.
  std::u32string_view characters;
  // Must not be empty, because an empty answer from nearest_letters means that nothing was found.
  std::string_view letters;
};

// The order of groups, and of characters within one, is free, as make_table sorts the entries.
constexpr Group kGroups[] = {
    {U"ÀÁÂÃÄÅĀĂĄǍǺȀȂȦẠẢẤẦẨẪẬẮẰẲẴẶǞǠḀ", "A"},
    {U"àáâãäåāăąǎǻȁȃȧạảấầẩẫậắằẳẵặǟǡḁ", "a"},
    {U"ḂḄƁḆ", "B"},
    {U"ḃḅɓḇ", "b"},
    {U"ÇĆĈĊČƇḈ", "C"},
    {U"çćĉċčƈḉ", "c"},
    {U"ĎĐÐḊḌƊḎḐḒ", "D"},
    {U"ďđðḋḍɗḏḑḓ", "d"},
    {U"ÈÉÊËĒĔĖĘĚȄȆȨẸẺẼẾỀỂỄỆḔḖḘḚḜ", "E"},
    {U"èéêëēĕėęěȅȇȩẹẻẽếềểễệḕḗḙḛḝ", "e"},
    {U"ḞƑ", "F"},
    {U"ḟ", "f"},
    {U"ĜĞĠĢǦǴḠ", "G"},
    {U"ĝğġģǧǵḡ", "g"},
    {U"ĤĦḤȞḢḦḨḪ", "H"},
    {U"ĥħḥȟḣḧḩḫẖ", "h"},
    {U"ÌÍÎÏĨĪĬĮİǏȈȊỈỊḬḮІ", "I"},
    {U"ìíîïĩīĭįıǐȉȋỉịḭḯі", "i"},
    {U"ĴЈ", "J"},
    {U"ĵǰȷј", "j"},
    {U"ĶǨḲḰḴ", "K"},
    {U"ķǩḳĸḱḵ", "k"},
    {U"ĹĻĽĿŁḶḸḺḼ", "L"},
    {U"ĺļľŀłḷḹḻḽ", "l"},
    {U"ṀṂḾ", "M"},
    {U"ṁṃḿ", "m"},
    {U"ÑŃŅŇǸṄṆṈṊ", "N"},
    {U"ñńņňŉǹṅṇṉṋ", "n"},
    {U"ÒÓÔÕÖØŌŎŐƠǑǾȌȎȪȬȮȰỌỎỐỒỔỖỘỚỜỞỠỢǪǬṌṎṐṒ", "O"},
    {U"òóôõöøōŏőơǒǿȍȏȫȭȯȱọỏốồổỗộớờởỡợǫǭṍṏṑṓ", "o"},
    {U"ṖṔ", "P"},
    {U"ṗṕ", "p"},
    {U"ŔŖŘȐȒṘṚṜṞ", "R"},
    {U"ŕŗřȑȓṙṛṝṟ", "r"},
    {U"ŚŜŞŠȘṠṢṤṦṨЅ", "S"},
    {U"śŝşšșṡṣṥṧṩѕ", "s"},
    {U"ŢŤŦȚṪṬṮṰ", "T"},
    {U"ţťŧțṫṭṯṱẗ", "t"},
    {U"ÙÚÛÜŨŪŬŮŰŲƯǓǕǗǙǛȔȖỤỦỨỪỬỮỰṲṴṶṸṺ", "U"},
    {U"ùúûüũūŭůűųưǔǖǘǚǜȕȗụủứừửữựṳṵṷṹṻ", "u"},
    {U"ṼṾ", "V"},
    {U"ṽṿ", "v"},
    {U"ŴẀẂẄẆẈ", "W"},
    {U"ẊẌ", "X"},
    {U"ẋẍ", "x"},
    {U"ŵẁẃẅẇẉẘ", "w"},
    {U"ÝŶŸỲỴỶỸȲẎ", "Y"},
    {U"ýÿŷỳỵỷỹȳẏẙ", "y"},
    {U"ŹŻŽẒẐẔ", "Z"},
    {U"źżžẓẑẕ", "z"},
    {U"Æ", "AE"},
    {U"æ", "ae"},
    {U"Œ", "OE"},
    {U"œ", "oe"},
    {U"Ĳ", "IJ"},
    {U"ĳ", "ij"},
    {U"Þ", "TH"},
    {U"þ", "th"},
    {U"ẞ", "SS"},
    {U"ß", "ss"},
    {U"‘’‚‛′ʼ", "'"},
    {U"“”„‟″«»", "\""},
    {U"‐‑‒–—―−", "-"},
    {U"…", "..."},
    {U"\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F\u205F\u3000", " "},
    {U"‹", "<"},
    {U"→", "->"},
    {U"←", "<-"},
    {U"↔", "<->"},
    {U"•◦", "*"},
    {U"○", "o"},
    {U"›", ">"},
    {U"€", "EUR"},
    {U"©", "(C)"},
    {U"®", "(R)"},
    {U"™", "TM"},
};

// Gives the array its exact length, so make_table fills it with no slot left over.
constexpr std::size_t count_entries() {
  std::size_t count = 0;
  for (const Group& group : kGroups) count += group.characters.size();
  return count;
}

using Entry = std::pair<char32_t, std::string_view>;
using Table = std::array<Entry, count_entries()>;

constexpr Table make_table() {
  Table table{};
  std::size_t next = 0;
  for (const Group& group : kGroups) {
    for (char32_t character : group.characters) table[next++] = {character, group.letters};
  }
  // The binary search in nearest_letters and the neighbour check in characters_unique both depend
  // on this order.
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return a.first < b.first; });
  return table;
}

constexpr Table kTable = make_table();

// After sorting, equal characters stand side by side, so comparing neighbours is enough.
constexpr bool characters_unique() {
  for (std::size_t i = 1; i < kTable.size(); ++i) {
    if (kTable[i - 1].first == kTable[i].first) return false;
  }
  return true;
}
static_assert(characters_unique(), "a character stands in two groups");

}  // namespace

std::string_view nearest_letters(char32_t character) {
  auto found = std::lower_bound(kTable.begin(), kTable.end(), character,
                                [](const Entry& entry, char32_t c) { return entry.first < c; });
  // lower_bound stops at the first entry not below the character, which may be a different one, or
  // the end. Plain ASCII letters are not in the table, so 'A' gives an empty view.
  if (found == kTable.end() || found->first != character) return {};
  // The view points at a string literal, so it stays valid for the whole run.
  return found->second;
}

}  // namespace kinroll::model
