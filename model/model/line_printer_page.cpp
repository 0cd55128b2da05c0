/*
 * Sets lines of text on an envelope as one PDF page, the way a line printer would. Bytes first
 * become lines of Unicode in printed_lines; text_layout then picks the pitches, font size and
 * start position, and set_page turns that layout into PDF text operators and adds the page. Both
 * public routes go through set_page: line_printer_pdf builds a single page in memory, while
 * LinePrinterPdf keeps one document open on the caller's sink and needs finish() after its last
 * page.
 */
#include "model/line_printer_page.h"

#include <algorithm>
#include <vector>

#include "model/code_page.h"
#include "model/page_fit.h"
#include "model/page_orientation.h"
#include "model/pdf_document.h"

namespace kinroll::model {
namespace {

constexpr double kMaximumMargin = 36;  // half an inch, where the medium has room for it
constexpr std::size_t kPrinterColumns = 80;
constexpr std::size_t kEnvelopeLines = 10;

// Used both for measuring and for writing, so blanks at the end of a line can't force a narrower
// pitch. Only the plain space counts; the result is a view into the caller's line.
std::u32string_view without_trailing_blanks(std::u32string_view line) {
  while (!line.empty() && line.back() == U' ') line.remove_suffix(1);
  return line;
}

// Where the lines go on the envelope as one reads it, in points from its bottom left.
struct TextLayout {
  double characters_per_inch = 10;
  double lines_per_inch = 6;
  double font_size = 12;
  double spacing = 0;  // added to each advance, to keep the pitch of a font set smaller
  double left = 0;
  double baseline = 0;            // of the first line
  std::vector<std::size_t> kept;  // the lines shown, in order
  std::size_t cut = 0;            // lines with text, or between lines with text, left off
};

std::optional<TextLayout> text_layout(const std::vector<std::u32string>& lines,
                                      const TrueTypeFont& font, MediumSize medium) {
  // The text runs along the long edge, so the medium's height is the line direction and its short
  // width is what the lines stack up in.
  double across = medium.height;
  double down = medium.width;
  std::size_t widest = 0;
  std::vector<bool> empty;
  for (const std::u32string& line : lines) {
    std::size_t length = without_trailing_blanks(line).size();
    widest = std::max(widest, length);
    empty.push_back(length == 0);
  }
  while (!empty.empty() && empty.back()) empty.pop_back();

  TextLayout layout;
  std::optional<double> pitch = characters_per_inch_for(widest, across - 2 * kPageMargin);
  if (!pitch) return std::nullopt;
  layout.characters_per_inch = *pitch;
  double advance = 72 / *pitch;
  // The font size at which one advance is exactly the pitch.
  double size = advance * 1000 / font.advance();
  double em_height = size * (font.ascender() - font.descender()) / 1000;
  double room = down - 2 * kPageMargin;
  // Trailing blank lines are already gone from the count, so they don't tighten the line pitch.
  layout.lines_per_inch = lines_per_inch_for(empty.size(), room, em_height);
  double shrink = kLinesPerInch[0] / layout.lines_per_inch;
  layout.font_size = size * shrink;
  // A shrunken glyph advances only advance * shrink, and the spacing adds back the rest. At 10 per
  // inch the advance is 7.2 points; with a shrink of 0.75 the glyph takes 5.4 and the spacing 1.8,
  // so columns stay where they were.
  layout.spacing = advance * (1 - shrink);
  double glyph_height = em_height * shrink;
  double line_pitch = 72 / layout.lines_per_inch;
  layout.kept = lines_kept(empty, lines_that_fit(room, layout.lines_per_inch, glyph_height));
  layout.cut = empty.size() - layout.kept.size();

  // Centres a full 80 columns, not the widest line, so the left edge doesn't move with the text.
  // On a 220 mm envelope at 10 per inch that is (623.6 - 576) / 2 = 23.8 points before the clamp;
  // a negative result becomes kPageMargin.
  double width = static_cast<double>(kPrinterColumns) * advance;
  layout.left = std::clamp((across - width) / 2, kPageMargin, kMaximumMargin);
  // Counting at least ten rows keeps a short address near the top, and keeps rows - 1 from
  // wrapping below zero.
  std::size_t rows = std::max(layout.kept.size(), kEnvelopeLines);
  double height = static_cast<double>(rows - 1) * line_pitch + glyph_height;
  double top = std::clamp((down - height) / 2, kPageMargin, kMaximumMargin);
  layout.baseline = down - top - layout.font_size * font.ascender() / 1000;
  return layout;
}

// The lines as a page of the document; none where they fit on no page of the medium.
std::optional<TextLayout> set_page(PdfDocument& pdf, const std::vector<std::u32string>& lines,
                                   const TrueTypeFont& font, MediumSize medium, int turn) {
  std::optional<TextLayout> layout = text_layout(lines, font, medium);
  if (!layout) return std::nullopt;
  PagePlacement placement = envelope_placement(medium, turn);
  std::string text = "q " + pdf_number(placement.a) + " " + pdf_number(placement.b) + " " +
                     pdf_number(placement.c) + " " + pdf_number(placement.d) + " " +
                     pdf_number(placement.e) + " " + pdf_number(placement.f) + " cm\nBT\n/F1 " +
                     pdf_number(layout->font_size) + " Tf\n" + pdf_number(layout->spacing) +
                     " Tc\n" + pdf_number(72 / layout->lines_per_inch) + " TL\n" +
                     pdf_number(layout->left) + " " + pdf_number(layout->baseline) + " Td\n";
  // A blank line writes no string but still needs its T*, which moves down by the TL set above.
  for (std::size_t line : layout->kept) {
    std::u32string_view shown = without_trailing_blanks(lines[line]);
    if (!shown.empty()) text += pdf.shown(shown) + " Tj ";
    text += "T*\n";
  }
  text += "ET\nQ";
  pdf.add_page({placement.page_width, placement.page_height}, text);
  return layout;
}

}  // namespace

std::vector<std::u32string> printed_lines(std::string_view bytes, const CodePage& page) {
  std::vector<std::u32string> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find("\r\n");
    std::u32string& line = lines.emplace_back();
    for (char code : bytes.substr(0, end))
      line += page.to_unicode(static_cast<unsigned char>(code));
    // A final CR LF adds no empty line, but one in the middle does: "A\r\n\r\nB" gives "A", "" and
    // "B". A CR or LF on its own stays in the line as a character.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
  }
  return lines;
}

std::optional<LinePrinterPage> line_printer_pdf(const std::vector<std::u32string>& lines,
                                                const TrueTypeFont& font, MediumSize medium,
                                                int turn) {
  StringSink file;
  PdfDocument pdf(font, "Envelope", file);
  std::optional<TextLayout> layout = set_page(pdf, lines, font, medium, turn);
  if (!layout) return std::nullopt;
  // Must come before the text is taken from the sink, as it writes the rest of the file.
  pdf.finish();
  return LinePrinterPage{std::move(file.text()), layout->characters_per_inch,
                         layout->lines_per_inch, layout->cut};
}

LinePrinterPdf::LinePrinterPdf(const TrueTypeFont& font, MediumSize medium, int turn, ByteSink& out)
    : font_(font), medium_(medium), turn_(turn), pdf_(font, "Envelope", out) {}

// Lines cut off at the bottom still count as success; only a widest line that fits at no pitch
// gives false.
bool LinePrinterPdf::add_page(const std::vector<std::u32string>& lines) {
  return set_page(pdf_, lines, font_, medium_, turn_).has_value();
}

}  // namespace kinroll::model
