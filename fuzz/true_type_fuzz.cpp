// Reads a font file as the envelope page does, and lays a line out in it:
// a font on disk may be anything, and no read may leave the file's bytes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/line_printer_page.h"
#include "model/true_type.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<kinroll::model::TrueTypeFont> font = kinroll::model::TrueTypeFont::read(bytes);
  if (!font) return 0;
  if (font->bytes() != bytes || font->advance() <= 0) std::abort();
  for (char32_t character : std::u32string_view(U" AZaz\u00DC\u00DF\u2554\u2588\uFFFF")) {
    font->glyph(character);
  }
  font->fixed_pitch();
  // Two short lines fit on DL at any pitch: there is always a page.
  auto page = kinroll::model::line_printer_pdf({U"AB \u00DC", U""}, *font, {311.81, 623.62});
  if (!page || !page->pdf.starts_with("%PDF-1.4\n") || !page->pdf.ends_with("%%EOF\n")) {
    std::abort();
  }
  return 0;
}
