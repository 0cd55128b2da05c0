#include "model/code_page.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "model/code_page_tables.h"
#include "model/utf8.h"

namespace kinroll::model {
namespace {

// Codes 0-31 as the PC shows them; code 0 is a blank.
constexpr std::u32string_view kLowGlyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
static_assert(kLowGlyphs.size() == 32);

constexpr char32_t kHouse = U'⌂';  // code 127

// Characters that look the same as a glyph and are typed in its place.
constexpr std::array<std::pair<char32_t, char32_t>, 7> kLookalikes{{
    {U'\u212B', U'Å'},  // angstrom sign
    {U'\u2211', U'Σ'},  // n-ary summation
    {U'\u03B2', U'ß'},  // Greek beta, drawn as the sharp s in the PC set
    {U'\u03BC', U'µ'},  // Greek mu, the micro sign
    {U'\u2126', U'Ω'},  // ohm sign
    {U'\u2208', U'ε'},  // element of, the shape of the PC's epsilon
    {U'\u2205', U'φ'},  // empty set, the shape of the PC's phi
}};

}  // namespace

CodePage::CodePage(int number, const char32_t* upper_half) : number_(number) {
  for (std::size_t code = 0; code < 256; ++code) {
    if (code < 32) {
      glyphs_[code] = kLowGlyphs[code];
    } else if (code < 127) {
      glyphs_[code] = static_cast<char32_t>(code);
    } else if (code == 127) {
      glyphs_[code] = kHouse;
    } else {
      glyphs_[code] = upper_half[code - 128];
    }
  }
  for (std::size_t code = 0; code < 256; ++code) {
    // A control character would act on the terminal instead of showing.
    assert(glyphs_[code] >= 0x20 && (glyphs_[code] < 0x7f || glyphs_[code] >= 0xa0));
    std::string bytes;
    append_utf8(bytes, glyphs_[code]);
    assert(bytes.size() < utf8_[code].size());
    std::copy(bytes.begin(), bytes.end(), utf8_[code].begin());
    utf8_[code].back() = static_cast<char>(bytes.size());
  }
  // Letters of the page first, so a stable sort keeps them ahead of a glyph of
  // codes 1-31 that shows the same character.
  for (std::size_t code = 127; code < 256; ++code) {
    inverse_[inverse_size_++] = {glyphs_[code], static_cast<unsigned char>(code)};
  }
  for (std::size_t code = 1; code < 32; ++code) {
    inverse_[inverse_size_++] = {glyphs_[code], static_cast<unsigned char>(code)};
  }
  std::stable_sort(inverse_.begin(), inverse_.begin() + inverse_size_,
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<unsigned char> CodePage::from_unicode(char32_t character) const {
  if (character < 0x80) return static_cast<unsigned char>(character);
  auto end = inverse_.begin() + inverse_size_;
  auto found =
      std::lower_bound(inverse_.begin(), end, character,
                       [](const auto& entry, char32_t wanted) { return entry.first < wanted; });
  if (found != end && found->first == character) return found->second;
  for (const auto& [lookalike, glyph] : kLookalikes) {
    if (lookalike == character) return from_unicode(glyph);
  }
  return std::nullopt;
}

namespace {

struct PageSource {
  int number;
  const char32_t* upper_half;
};

constexpr std::array<PageSource, 6> kPageSources{{
    {437, kUpperHalf437.data()},
    {850, kUpperHalf850.data()},
    {852, kUpperHalf852.data()},
    {858, kUpperHalf858.data()},
    {865, kUpperHalf865.data()},
    {866, kUpperHalf866.data()},
}};

// Each page is built the first time it is asked for: a program's start
// builds the one page it shows, not all six.
template <std::size_t Index>
const CodePage& built_page() {
  static const CodePage page(kPageSources[Index].number, kPageSources[Index].upper_half);
  return page;
}

template <std::size_t... Indexes>
constexpr auto page_builders(std::index_sequence<Indexes...>) {
  return std::array<const CodePage& (*)(), sizeof...(Indexes)>{built_page<Indexes>...};
}

constexpr auto kBuildPage = page_builders(std::make_index_sequence<kPageSources.size()>());

}  // namespace

const CodePage& code_page_437() { return kBuildPage[0](); }

const CodePage* code_page_named(std::string_view value) {
  if (value.empty()) return &code_page_437();
  for (std::size_t index = 0; index < kPageSources.size(); ++index) {
    if (value == std::to_string(kPageSources[index].number)) return &kBuildPage[index]();
  }
  return nullptr;
}

std::string bytes_to_utf8(const CodePage& page, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    // Every page has the printable ASCII characters at their own codes.
    if (byte >= ' ' && byte < 0x7F) {
      out += byte;
    } else {
      out += page.utf8(static_cast<unsigned char>(byte));
    }
  }
  return out;
}

std::optional<std::string> utf8_to_bytes(const CodePage& page, std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    Utf8Step step = read_utf8(utf8, at);
    if (step.status != Utf8Step::Status::character) return std::nullopt;
    std::optional<unsigned char> code = page.from_unicode(step.character);
    if (!code) return std::nullopt;
    out.push_back(static_cast<char>(*code));
    at += step.length;
  }
  return out;
}

}  // namespace kinroll::model
