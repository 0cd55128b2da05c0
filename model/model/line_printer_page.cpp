#include "model/line_printer_page.h"

#include <algorithm>
#include <vector>

#include "model/code_page.h"
#include "model/pdf_document.h"

namespace console {
namespace {

constexpr double kCharacterPitch = 72.0 / 10;
constexpr double kLinePitch = 72.0 / 6;
constexpr double kLineWidth = 80 * kCharacterPitch;
constexpr double kMaximumMargin = 36;  // half an inch, where the medium has room for it

// The lines on pages of the medium, from a new page.
void add_pages(PdfDocument& pdf, const std::vector<std::u32string>& lines, const TrueTypeFont& font,
               MediumSize medium) {
  // The page is turned a quarter (the medium's height runs along the lines).
  double across = medium.height;
  double down = medium.width;
  double left = std::clamp((across - kLineWidth) / 2, 0.0, kMaximumMargin);
  double top = std::clamp((down - 10 * kLinePitch) / 2, 0.0, kMaximumMargin);
  std::size_t per_page = std::max(1, static_cast<int>((down - 2 * top) / kLinePitch));
  // The font size at which one advance is exactly a tenth of an inch.
  double size = kCharacterPitch * 1000 / font.advance();
  double baseline = down - top - 0.75 * kLinePitch;

  std::size_t pages = std::max<std::size_t>(1, (lines.size() + per_page - 1) / per_page);
  for (std::size_t page = 0; page < pages; ++page) {
    std::string text = "q 0 1 -1 0 " + pdf_number(medium.width) + " 0 cm\nBT\n/F1 " +
                       pdf_number(size) + " Tf\n" + pdf_number(kLinePitch) + " TL\n" +
                       pdf_number(left) + " " + pdf_number(baseline) + " Td\n";
    std::size_t end = std::min(lines.size(), (page + 1) * per_page);
    for (std::size_t line = page * per_page; line < end; ++line) {
      if (!lines[line].empty()) text += pdf.shown(lines[line]) + " Tj ";
      text += "T*\n";
    }
    text += "ET\nQ";
    pdf.add_page(medium, text, 90);
  }
}

}  // namespace

std::vector<std::u32string> printed_lines(std::string_view bytes, const CodePage& page) {
  std::vector<std::u32string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    std::u32string& line = lines.emplace_back();
    for (char code : bytes.substr(0, end))
      line += page.to_unicode(static_cast<unsigned char>(code));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
  }
  return lines;
}

std::string line_printer_pdf(const std::vector<std::u32string>& lines, const TrueTypeFont& font,
                             MediumSize medium) {
  return line_printer_batch_pdf({lines}, font, medium);
}

std::string line_printer_batch_pdf(const std::vector<std::vector<std::u32string>>& documents,
                                   const TrueTypeFont& font, MediumSize medium) {
  PdfDocument pdf(font, "Envelope");
  for (const std::vector<std::u32string>& lines : documents) add_pages(pdf, lines, font, medium);
  return pdf.finish();
}

}  // namespace console
