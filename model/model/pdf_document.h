#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_stream.h"
#include "model/media_size.h"
#include "model/true_type.h"

namespace kinroll::model {

// A number as the pages' drawing operators take it: two decimals.
std::string pdf_number(double value);

// A PDF file of pages drawn in one TrueType font, which goes in whole, so
// every character shows as its own glyph and reads back as itself. Each page
// is written to the sink as it is added; what the pages share (the font, the
// page tree) follows at the end.
class PdfDocument {
 public:
  PdfDocument(const TrueTypeFont& font, std::string title, ByteSink& out);

  // The text's glyphs as an operand of Tj in the font /F1.
  std::string shown(std::u32string_view text);

  // A page of the size, turned by `rotate` degrees when shown, drawn by the
  // content stream.
  void add_page(MediumSize size, std::string_view contents, int rotate = 0);

  int pages() const { return static_cast<int>(kids_.size()); }

  // Writes the rest of the file; the document is spent.
  void finish();

 private:
  int reserve();
  void object(int id, const std::string& body);
  void stream(int id, const std::string& dictionary, std::string_view data);
  void begin(int id);
  void put(std::string_view bytes);

  const TrueTypeFont& font_;
  std::string title_;
  ByteSink& out_;
  std::size_t written_ = 0;  // bytes put to out_, the offset of the next object
  // By object id; the entry of id 0, the head of the free list, stays unused.
  std::vector<std::size_t> offsets_ = {0};
  int catalog_, page_tree_, type0_, cid_font_, descriptor_, to_unicode_, font_file_, info_;
  std::vector<int> kids_;
  // Each glyph shown and the character it shows, for the ToUnicode map.
  std::map<std::uint16_t, char32_t> characters_;
};

}  // namespace kinroll::model
