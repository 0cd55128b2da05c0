#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_stream.h"
#include "model/code_page.h"
#include "model/media_size.h"
#include "model/pdf_document.h"
#include "model/true_type.h"

namespace kinroll::model {

// The lines of a printer byte stream (bytes of the code page, CR LF line
// ends), each code as the glyph the screen shows for it.
std::vector<std::u32string> printed_lines(std::string_view bytes, const CodePage& page);

// How the lines are set on an envelope: the pitches, and the lines that
// did not fit and are left off at the bottom.
struct LinePrinterPage {
  std::string pdf;
  double characters_per_inch = 10;
  double lines_per_inch = 6;
  std::size_t lines_cut = 0;
};

// One PDF page of text as a line printer prints it on an envelope: in a
// monospaced font at 10 characters and 6 lines per inch where the envelope
// has room, narrower (12, 15, 17) where the widest line needs it, 8 lines per
// inch where the lines need it; from the top left of the envelope as one
// reads it, at least kPageMargin from every edge, on the page turned as
// envelope_placement says. None when the widest line does not fit even at 17
// per inch. The font file goes in whole, so every character shows as its own
// glyph.
std::optional<LinePrinterPage> line_printer_pdf(const std::vector<std::u32string>& lines,
                                                const TrueTypeFont& font, MediumSize medium,
                                                int turn = 0);

// The same for several documents in one file, each on a page of its own,
// written to the sink page by page as they are added.
class LinePrinterPdf {
 public:
  LinePrinterPdf(const TrueTypeFont& font, MediumSize medium, int turn, ByteSink& out);
  // False, with nothing written, where the lines fit on no page of the medium.
  bool add_page(const std::vector<std::u32string>& lines);
  // Writes the rest of the file.
  void finish() { pdf_.finish(); }

 private:
  const TrueTypeFont& font_;
  MediumSize medium_;
  int turn_;
  PdfDocument pdf_;
};

}  // namespace kinroll::model
