/*
 * Turns a label layout into PDF text operators, one text object for each non-empty line, and font
 * figures from thousandths of an em into ems.
 */
#include "model/label_page.h"

#include "model/pdf_document.h"

namespace kinroll::model {

TypeMetrics type_metrics(const TrueTypeFont& font) {
  // TypeMetrics wants the depth below the baseline positive, so -200 becomes 0.2.
  return {font.advance() / 1000.0, font.ascender() / 1000.0, -font.descender() / 1000.0};
}

std::string label_pdf(const LabelSheet& sheet, const LabelLayout& layout,
                      const TrueTypeFont& font) {
  const double advance = font.advance() / 1000.0;
  PdfDocument pdf(font, "Labels " + std::string(sheet.code));
  for (const std::vector<SetLine>& page : layout.pages) {
    std::string text;
    for (const SetLine& line : page) {
      if (line.text.empty()) continue;
      // The type keeps its height; a narrower pitch narrows the glyphs, as a
      // line printer's condensed type does.
      double scale = 100 * line.character_pitch / (advance * line.font_size);
      // PDF counts y up from the bottom edge, the layout down from the top. Tz is a percentage:
      // pitch 6 at size 12 and advance 0.6 gives 83.3.
      text += "BT\n/F1 " + pdf_number(line.font_size) + " Tf\n" + pdf_number(scale) + " Tz\n" +
              pdf_number(line.x) + " " + pdf_number(sheet.paper.size.height - line.baseline) +
              " Td\n" + pdf.shown(line.text) + " Tj\nET\n";
    }
    // A sheet without lines still gets its page, so later sheets keep their place.
    pdf.add_page(sheet.paper.size, text);
  }
  if (pdf.pages() == 0) pdf.add_page(sheet.paper.size, "");
  return pdf.finish();
}

}  // namespace kinroll::model
