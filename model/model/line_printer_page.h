#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"
#include "model/media_size.h"
#include "model/true_type.h"

namespace console {

// The lines of a printer byte stream (bytes of the code page, CR LF line
// ends), each code as the glyph the screen shows for it.
std::vector<std::u32string> printed_lines(std::string_view bytes, const CodePage& page);

// A PDF of text as a line printer prints it: in a monospaced font at 10
// characters and 6 lines per inch, from the top left, across the long edge of
// the medium (landscape, as envelopes feed); a new page where one is full.
// The font file goes in whole, so every character shows as its own glyph.
std::string line_printer_pdf(const std::vector<std::u32string>& lines, const TrueTypeFont& font,
                             MediumSize medium);

// The same for several documents in one file, each from a page of its own.
std::string line_printer_batch_pdf(const std::vector<std::vector<std::u32string>>& documents,
                                   const TrueTypeFont& font, MediumSize medium);

}  // namespace console
