/*
 * Turns UTF-8 bytes into code points, taking the sequence length from each lead byte.
 */
#include "tests/e2e/harness/utf8.h"

namespace e2e {

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    // Keeps the lead byte's payload bits: 0xe2 0x96 0x88 gives 0x2, then 0x96, then 0x2588.
    char32_t character = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      character = (character << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    out.push_back(character);
    i += length;
  }
  return out;
}

}  // namespace e2e
