/*
 * Turns laid out label lines into PDF text operators, gathered in text_ one sheet at a time;
 * end_page hands them to the document as a page and starts the next sheet empty.
 */
#include "model/label_page.h"

#include "model/pdf_document.h"

namespace kinroll::model {

// The font counts in thousandths of an em, its descender negative below the baseline.
TypeMetrics type_metrics(const TrueTypeFont& font) {
  return {font.advance() / 1000.0, font.ascender() / 1000.0, -font.descender() / 1000.0};
}

std::string label_pdf(const LabelSheet& sheet, const LabelLayout& layout,
                      const TrueTypeFont& font) {
  StringSink file;
  LabelPdf pdf(sheet, font, file);
  for (std::size_t page = 0; page < layout.pages.size(); ++page) pdf.add(page, layout.pages[page]);
  pdf.finish();
  return std::move(file.text());
}

LabelPdf::LabelPdf(const LabelSheet& sheet, const TrueTypeFont& font, ByteSink& out)
    : sheet_(sheet),
      advance_(font.advance() / 1000.0),
      pdf_(font, "Labels " + std::string(sheet.code), out) {}

// A sheet passed over still gets its page, a blank one: going from 0 to 2 ends pages 0 and 1.
void LabelPdf::add(std::size_t sheet_index, const std::vector<SetLine>& lines) {
  while (sheet_index_ < sheet_index) end_page();
  for (const SetLine& line : lines) {
    if (line.text.empty()) continue;
    // The type keeps its height; a narrower pitch narrows the glyphs, as a
    // line printer's condensed type does.
    double scale = 100 * line.character_pitch / (advance_ * line.font_size);
    // PDF counts y from the bottom of the page. At size 12, advance 0.6 and pitch 6 the scale is
    // 100 * 6 / 7.2, about 83.3 percent.
    text_ += "BT\n/F1 " + pdf_number(line.font_size) + " Tf\n" + pdf_number(scale) + " Tz\n" +
             pdf_number(line.x) + " " + pdf_number(sheet_.paper.size.height - line.baseline) +
             " Td\n" + pdf_.shown(line.text) + " Tj\nET\n";
  }
}

void LabelPdf::finish() {
  end_page();
  pdf_.finish();
}

void LabelPdf::end_page() {
  pdf_.add_page(sheet_.paper.size, text_);
  text_.clear();
  ++sheet_index_;
}

}  // namespace kinroll::model
