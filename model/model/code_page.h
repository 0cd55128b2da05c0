#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kinroll::model {

// The character set that gives each byte of the screen, the keyboard and the
// files its glyph. Codes 32-126 are ASCII and codes 0-31 and 127 show the PC
// glyphs (smileys, card suits, arrows, the house) in every page; codes 128-255
// are the page's own.
class CodePage {
 public:
  CodePage(int number, const char32_t* upper_half);

  int number() const { return number_; }

  // The glyph of a code as a Unicode character (0 shows as a blank).
  char32_t to_unicode(unsigned char code) const { return glyphs_[code]; }

  // The same glyph in UTF-8, as the terminal is sent it.
  std::string_view utf8(unsigned char code) const {
    return {utf8_[code].data(), static_cast<std::size_t>(utf8_[code].back())};
  }

  // The code showing this character, or a lookalike of it (Greek mu for the
  // micro sign); none when the page lacks it. Where a glyph of codes 1-31 is
  // also a letter of the page (§ in 850), the letter's code is given.
  std::optional<unsigned char> from_unicode(char32_t character) const;

 private:
  int number_;
  std::array<char32_t, 256> glyphs_;
  // Up to three bytes of UTF-8 and, last, their number: every glyph lies in
  // the Basic Multilingual Plane.
  std::array<std::array<char, 4>, 256> utf8_{};
  // (character, code) for every code but the ASCII ones, sorted by character.
  std::array<std::pair<char32_t, unsigned char>, 256> inverse_{};
  std::size_t inverse_size_ = 0;
};

// Whether a code may stand in a line of text, typed or imported. Codes 7-13
// act on the screen (bell, tab, line ends), 26 ends a data file, and 27-31
// start printer commands or move the cursor; the glyphs of 1-6 and 14-25 are
// harmless wherever the text goes.
inline bool is_text_code(unsigned char code) {
  return code >= 32 || (code >= 1 && code <= 6) || (code >= 14 && code <= 25);
}

// The default: code page 437, the PC character set the files were made in.
const CodePage& code_page_437();

// The code page a KINROLL_CODEPAGE value names ("850"); an unset or empty value
// is 437. Null for any other value.
const CodePage* code_page_named(std::string_view value);

// The text of a file's bytes as UTF-8, each byte as its glyph (a tab is ○).
std::string bytes_to_utf8(const CodePage& page, std::string_view bytes);

// The bytes of a UTF-8 text in the page; none when it holds a character the
// page lacks or is not valid UTF-8.
std::optional<std::string> utf8_to_bytes(const CodePage& page, std::string_view utf8);

}  // namespace kinroll::model
