/*
 * Writes a PDF front to back without going back to change earlier bytes, so objects get their
 * numbers before their contents exist. The constructor puts the header and reserves the numbers of
 * the shared objects; add_page writes a page at once, pointing ahead to them. Text has to go
 * through shown before finish, which turns the glyphs collected in characters_ into the ToUnicode
 * map. Output passes through put, whose running count gives begin each object's offset; finish
 * ends with the table built from those offsets.
 */
#include "model/pdf_document.h"

#include <algorithm>
#include <cstdio>

namespace kinroll::model {
namespace {

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string reference(int id) { return std::to_string(id) + " 0 R"; }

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
    // A bfchar block may hold at most 100 entries, so 250 glyphs go out as blocks of 100, 100 and
    // 50.
    std::size_t block = std::min<std::size_t>(100, std::distance(entry, characters.end()));
    map += std::to_string(block) + " beginbfchar\n";
    for (std::size_t i = 0; i < block; ++i, ++entry) {
      map += "<" + hex4(entry->first) + "> <" + hex4(entry->second) + ">\n";
    }
    map += "endbfchar\n";
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
}

// A PDF literal string of the text.
std::string literal(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    // An unescaped parenthesis or backslash would change where the string ends or what it says:
    // a(b becomes (a\(b).
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

std::string pdf_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The font and the sink are kept by reference, so both must outlive the call to finish.
PdfDocument::PdfDocument(const TrueTypeFont& font, std::string title, ByteSink& out)
    : font_(font), title_(std::move(title)), out_(out) {
  // The four bytes above 127 in the second line mark the file as binary for tools that guess from
  // its start.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  catalog_ = reserve();
  page_tree_ = reserve();
  type0_ = reserve();
  cid_font_ = reserve();
  descriptor_ = reserve();
  to_unicode_ = reserve();
  font_file_ = reserve();
  info_ = reserve();
}

std::string PdfDocument::shown(std::u32string_view text) {
  std::string glyphs = "<";
  for (char32_t character : text) {
    std::uint16_t glyph = font_.glyph(character);
    // Glyph 0 is the missing glyph and stands for no one character, so it stays out of the map.
    // When two characters share a glyph, emplace keeps the first.
    if (glyph != 0) characters_.emplace(glyph, character);
    glyphs += hex4(glyph);
  }
  return glyphs + ">";
}

void PdfDocument::add_page(MediumSize size, std::string_view contents, int rotate) {
  int page = reserve();
  int stream_id = reserve();
  kids_.push_back(page);
  std::string turn = rotate != 0 ? " /Rotate " + std::to_string(rotate) : "";
  object(page, "<< /Type /Page /Parent " + reference(page_tree_) + " /MediaBox [0 0 " +
                   pdf_number(size.width) + " " + pdf_number(size.height) + "]" + turn +
                   " /Resources << /Font << /F1 " + reference(type0_) + " >> >> /Contents " +
                   reference(stream_id) + " >>");
  stream(stream_id, "", contents);
}

void PdfDocument::finish() {
  std::string kids;
  for (int page : kids_) kids += (kids.empty() ? "" : " ") + reference(page);
  const std::string name = "/" + font_.postscript_name();
  object(catalog_, "<< /Type /Catalog /Pages " + reference(page_tree_) + " >>");
  object(page_tree_,
         "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kids_.size()) + " >>");
  object(type0_, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                     " /Encoding /Identity-H /DescendantFonts [" + reference(cid_font_) +
                     "] /ToUnicode " + reference(to_unicode_) + " >>");
  // With no /W array, /DW gives every glyph the same width. The identity mapping makes the codes
  // written by shown glyph indices.
  object(cid_font_, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                        "/Supplement 0 >> /FontDescriptor " +
                        reference(descriptor_) + " /DW " + std::to_string(font_.advance()) +
                        " /CIDToGIDMap /Identity >>");
  // Flags 33: fixed pitch, non-symbolic.
  object(descriptor_,
         "<< /Type /FontDescriptor /FontName " + name + " /Flags 33 /FontBBox [" +
             std::to_string(font_.x_min()) + " " + std::to_string(font_.y_min()) + " " +
             std::to_string(font_.x_max()) + " " + std::to_string(font_.y_max()) +
             "] /ItalicAngle 0 /Ascent " + std::to_string(font_.ascender()) + " /Descent " +
             std::to_string(font_.descender()) + " /CapHeight " + std::to_string(font_.ascender()) +
             " /StemV 80 /FontFile2 " + reference(font_file_) + " >>");
  stream(to_unicode_, "", to_unicode_map(characters_));
  stream(font_file_, "/Length1 " + std::to_string(font_.bytes().size()), font_.bytes());
  object(info_, "<< /Title " + literal(title_) + " /Creator (KINROLL) >>");

  // Taken before the table is put, since startxref needs the offset where the table begins.
  std::size_t table = written_;
  // Entry 0 is no object: one page gives ids 1 to 10, so the table and /Size count 11.
  std::size_t objects = offsets_.size() - 1;
  std::string xref = "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
  for (std::size_t id = 1; id <= objects; ++id) {
    char entry[24];
    // Entries must be exactly 20 bytes, the blank before the line end included; the first page,
    // right after the 15-byte header, gets 0000000015.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[id]);
    xref += entry;
  }
  xref += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root " + reference(catalog_) +
          " /Info " + reference(info_) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  put(xref);
}

// The new id is its index in offsets_. The offset stays 0 until begin sets it, so each reserved id
// must be written before the table is.
int PdfDocument::reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void PdfDocument::object(int id, const std::string& body) {
  begin(id);
  put(body);
  put("\nendobj\n");
}

void PdfDocument::stream(int id, const std::string& dictionary, std::string_view data) {
  begin(id);
  // /Length counts the data alone, not the line end put before endstream.
  put("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
  put(data);
  put("\nendstream\nendobj\n");
}

void PdfDocument::begin(int id) {
  offsets_[static_cast<std::size_t>(id)] = written_;
  put(std::to_string(id) + " 0 obj\n");
}

void PdfDocument::put(std::string_view bytes) {
  out_.put(bytes);
  written_ += bytes.size();
}

}  // namespace kinroll::model
