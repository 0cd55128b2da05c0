#include "model/line_printer_page.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "model/code_page.h"
#include "model/page_fit.h"
#include "model/page_orientation.h"

namespace console {
namespace {

constexpr double kMaximumMargin = 36;  // half an inch, where the medium has room for it
constexpr std::size_t kPrinterColumns = 80;
constexpr std::size_t kEnvelopeLines = 10;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// Collects the objects of the file and their offsets for the cross-reference table.
class PdfWriter {
 public:
  PdfWriter() { out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

  int reserve() {
    offsets_.push_back(0);
    return static_cast<int>(++objects_);
  }

  void object(int id, const std::string& body) {
    begin(id);
    out_ += body;
    out_ += "\nendobj\n";
  }

  void stream(int id, const std::string& dictionary, std::string_view data) {
    begin(id);
    out_ += "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
    out_ += data;
    out_ += "\nendstream\nendobj\n";
  }

  std::string finish(int root, int info) {
    std::size_t table = out_.size();
    out_ += "xref\n0 " + std::to_string(objects_ + 1) + "\n0000000000 65535 f \n";
    for (std::size_t id = 1; id <= objects_; ++id) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[id]);
      out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(objects_ + 1) + " /Root " + reference(root) +
            " /Info " + reference(info) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return std::move(out_);
  }

  static std::string reference(int id) { return std::to_string(id) + " 0 R"; }

 private:
  void begin(int id) {
    offsets_[static_cast<std::size_t>(id)] = out_.size();
    out_ += std::to_string(id) + " 0 obj\n";
  }

  std::string out_;
  std::size_t objects_ = 0;
  // By object id; the entry of id 0, the head of the free list, stays unused.
  std::vector<std::size_t> offsets_ = {0};
};

// Maps each glyph shown back to its character, so the text can be searched and copied.
// Only characters with a glyph are in the map, and the font has none above U+FFFF,
// so each is one UTF-16 unit.
std::string to_unicode_map(const std::map<std::uint16_t, char32_t>& characters) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto entry = characters.begin();
  while (entry != characters.end()) {
    std::size_t block = std::min<std::size_t>(100, std::distance(entry, characters.end()));
    map += std::to_string(block) + " beginbfchar\n";
    for (std::size_t i = 0; i < block; ++i, ++entry) {
      map += "<" + hex4(entry->first) + "> <" + hex4(entry->second) + ">\n";
    }
    map += "endbfchar\n";
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
}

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
  layout.lines_per_inch = lines_per_inch_for(empty.size(), room, em_height);
  double shrink = kLinesPerInch[0] / layout.lines_per_inch;
  layout.font_size = size * shrink;
  layout.spacing = advance * (1 - shrink);
  double glyph_height = em_height * shrink;
  double line_pitch = 72 / layout.lines_per_inch;
  layout.kept = lines_kept(empty, lines_that_fit(room, layout.lines_per_inch, glyph_height));
  layout.cut = empty.size() - layout.kept.size();

  double width = static_cast<double>(kPrinterColumns) * advance;
  layout.left = std::clamp((across - width) / 2, kPageMargin, kMaximumMargin);
  std::size_t rows = std::max(layout.kept.size(), kEnvelopeLines);
  double height = static_cast<double>(rows - 1) * line_pitch + glyph_height;
  double top = std::clamp((down - height) / 2, kPageMargin, kMaximumMargin);
  layout.baseline = down - top - layout.font_size * font.ascender() / 1000;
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
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
  }
  return lines;
}

std::optional<LinePrinterPage> line_printer_pdf(const std::vector<std::u32string>& lines,
                                                const TrueTypeFont& font, MediumSize medium,
                                                int turn) {
  std::optional<TextLayout> layout = text_layout(lines, font, medium);
  if (!layout) return std::nullopt;
  PagePlacement placement = envelope_placement(medium, turn);

  PdfWriter pdf;
  int catalog = pdf.reserve();
  int page_tree = pdf.reserve();
  int type0 = pdf.reserve();
  int cid_font = pdf.reserve();
  int descriptor = pdf.reserve();
  int to_unicode = pdf.reserve();
  int font_file = pdf.reserve();
  int info = pdf.reserve();
  int page_object = pdf.reserve();
  int contents = pdf.reserve();

  std::map<std::uint16_t, char32_t> characters;
  std::string text = "q " + number(placement.a) + " " + number(placement.b) + " " +
                     number(placement.c) + " " + number(placement.d) + " " + number(placement.e) +
                     " " + number(placement.f) + " cm\nBT\n/F1 " + number(layout->font_size) +
                     " Tf\n" + number(layout->spacing) + " Tc\n" +
                     number(72 / layout->lines_per_inch) + " TL\n" + number(layout->left) + " " +
                     number(layout->baseline) + " Td\n";
  for (std::size_t line : layout->kept) {
    std::u32string_view shown = without_trailing_blanks(lines[line]);
    if (!shown.empty()) {
      text += "<";
      for (char32_t character : shown) {
        std::uint16_t glyph = font.glyph(character);
        if (glyph != 0) characters.emplace(glyph, character);
        text += hex4(glyph);
      }
      text += "> Tj ";
    }
    text += "T*\n";
  }
  text += "ET\nQ";
  pdf.object(page_object, "<< /Type /Page /Parent " + PdfWriter::reference(page_tree) +
                              " /MediaBox [0 0 " + number(placement.page_width) + " " +
                              number(placement.page_height) + "] /Resources << /Font << /F1 " +
                              PdfWriter::reference(type0) + " >> >> /Contents " +
                              PdfWriter::reference(contents) + " >>");
  pdf.stream(contents, "", text);

  const std::string name = "/" + font.postscript_name();
  pdf.object(catalog, "<< /Type /Catalog /Pages " + PdfWriter::reference(page_tree) + " >>");
  pdf.object(page_tree,
             "<< /Type /Pages /Kids [" + PdfWriter::reference(page_object) + "] /Count 1 >>");
  pdf.object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                        " /Encoding /Identity-H /DescendantFonts [" +
                        PdfWriter::reference(cid_font) + "] /ToUnicode " +
                        PdfWriter::reference(to_unicode) + " >>");
  pdf.object(cid_font, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                           "/Supplement 0 >> /FontDescriptor " +
                           PdfWriter::reference(descriptor) + " /DW " +
                           std::to_string(font.advance()) + " /CIDToGIDMap /Identity >>");
  // Flags 33: fixed pitch, non-symbolic.
  pdf.object(descriptor, "<< /Type /FontDescriptor /FontName " + name + " /Flags 33 /FontBBox [" +
                             std::to_string(font.x_min()) + " " + std::to_string(font.y_min()) +
                             " " + std::to_string(font.x_max()) + " " +
                             std::to_string(font.y_max()) + "] /ItalicAngle 0 /Ascent " +
                             std::to_string(font.ascender()) + " /Descent " +
                             std::to_string(font.descender()) + " /CapHeight " +
                             std::to_string(font.ascender()) + " /StemV 80 /FontFile2 " +
                             PdfWriter::reference(font_file) + " >>");
  pdf.stream(to_unicode, "", to_unicode_map(characters));
  pdf.stream(font_file, "/Length1 " + std::to_string(font.bytes().size()), font.bytes());
  pdf.object(info, "<< /Title (Envelope) /Creator (KINROLL) >>");
  return LinePrinterPage{pdf.finish(catalog, info), layout->characters_per_inch,
                         layout->lines_per_inch, layout->cut};
}

}  // namespace console
