#pragma once

#include <string_view>

namespace kinroll::model {

// The plain letters nearest to a character a code page may lack: the letter
// without its accent or stroke (ø -> o, Ł -> L, ș -> s), two letters for a
// ligature (æ -> ae, ß -> ss), the Latin letter a Cyrillic one is drawn as
// (Ukrainian і -> i), plain ASCII for typographic punctuation and
// spaces (’ -> ', – -> -, … -> ...). Empty when there is no such letter.
std::string_view nearest_letters(char32_t character);

}  // namespace kinroll::model
