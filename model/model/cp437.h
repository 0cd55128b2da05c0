#pragma once

#include <optional>
#include <string>

namespace console {

// The glyph of a code page 437 code as a Unicode character (codes 0-31 as the
// PC shows them: smileys, card suits, arrows; 0 and 255 as blanks).
char32_t cp437_to_unicode(unsigned char code);

// The code page 437 code showing this character, if there is one.
std::optional<unsigned char> unicode_to_cp437(char32_t character);

// Appends the UTF-8 form of a Unicode character.
void append_utf8(std::string& out, char32_t character);

}  // namespace console
