#include "model/true_type.h"

#include "model/ascii.h"

namespace kinroll::model {
namespace {

// Big-endian fields of the font file; every read is checked against its end.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  bool has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::uint16_t u16(std::size_t offset) const {
    if (!has(offset, 2)) return 0;
    return static_cast<std::uint16_t>(byte(offset) << 8 | byte(offset + 1));
  }
  std::int16_t s16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::uint32_t u32(std::size_t offset) const {
    return static_cast<std::uint32_t>(u16(offset)) << 16 | u16(offset + 2);
  }
  std::string_view text(std::size_t offset, std::size_t length) const {
    return has(offset, length) ? bytes_.substr(offset, length) : std::string_view();
  }

 private:
  unsigned byte(std::size_t offset) const { return static_cast<unsigned char>(bytes_[offset]); }
  std::string_view bytes_;
};

struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
};

std::optional<Table> find_table(const Bytes& font, std::string_view tag) {
  std::uint16_t tables = font.u16(4);
  for (std::size_t entry = 12; entry < 12 + 16u * tables; entry += 16) {
    if (font.text(entry, 4) != tag) continue;
    Table table{font.u32(entry + 8), font.u32(entry + 12)};
    if (!font.has(table.offset, table.length)) return std::nullopt;
    return table;
  }
  return std::nullopt;
}

// The format 4 subtable of the Unicode character map, Windows or Unicode platform.
std::optional<std::size_t> find_unicode_map(const Bytes& font, Table cmap) {
  std::uint16_t subtables = font.u16(cmap.offset + 2);
  for (std::size_t entry = cmap.offset + 4; entry < cmap.offset + 4 + 8u * subtables; entry += 8) {
    std::uint16_t platform = font.u16(entry);
    std::uint16_t encoding = font.u16(entry + 2);
    bool unicode = platform == 0 || (platform == 3 && encoding == 1);
    std::size_t subtable = cmap.offset + font.u32(entry + 4);
    if (!unicode || font.u16(subtable) != 4) continue;
    std::size_t segments = font.u16(subtable + 6) / 2u;
    if (font.has(subtable, 16 + 8 * segments)) return subtable;
  }
  return std::nullopt;
}

// The PostScript name (name 6), reduced to what a PDF name may hold plainly.
std::string read_postscript_name(const Bytes& font, std::optional<Table> names) {
  std::string name;
  if (names) {
    std::uint16_t count = font.u16(names->offset + 2);
    std::size_t strings = names->offset + font.u16(names->offset + 4);
    for (std::size_t entry = names->offset + 6; entry < names->offset + 6 + 12u * count;
         entry += 12) {
      std::uint16_t platform = font.u16(entry);
      if (font.u16(entry + 6) != 6 || (platform != 1 && platform != 3)) continue;
      std::string_view text = font.text(strings + font.u16(entry + 10), font.u16(entry + 8));
      // The Windows names are UTF-16: their ASCII letters are every second byte.
      for (std::size_t i = platform == 3 ? 1 : 0; i < text.size(); i += platform == 3 ? 2 : 1) {
        char c = text[i];
        if (is_letter(c) || is_digit(c) || c == '-') {
          name += c;
        }
      }
      if (!name.empty()) break;
    }
  }
  return name.empty() ? "Monospace" : name;
}

// Whether every glyph that moves on moves by advance: combining marks, which
// move by nothing, and the missing-glyph box (glyph 0) may stand apart in a
// monospaced font. The post table's flag is no guide, since some monospaced
// fonts leave it unset.
bool all_advances_are(const Bytes& font, Table hmtx, std::uint16_t metrics, int advance) {
  for (std::size_t glyph = 1; glyph < metrics; ++glyph) {
    std::uint16_t width = font.u16(hmtx.offset + 4 * glyph);
    if (width != 0 && width != advance) return false;
  }
  return true;
}

}  // namespace

std::optional<TrueTypeFont> TrueTypeFont::read(std::string bytes) {
  Bytes font(bytes);
  std::uint32_t version = font.u32(0);
  if (version != 0x00010000 && version != 0x74727565) return std::nullopt;  // 'true'
  auto head = find_table(font, "head");
  auto hhea = find_table(font, "hhea");
  auto hmtx = find_table(font, "hmtx");
  auto cmap = find_table(font, "cmap");
  auto post = find_table(font, "post");
  if (!head || !hhea || !hmtx || !cmap || !post || !find_table(font, "glyf")) return std::nullopt;
  if (head->length < 54 || hhea->length < 36 || post->length < 16) return std::nullopt;
  // A font whose licence restricts embedding (fsType bit 1) is not copied into a job.
  if (auto os2 = find_table(font, "OS/2"); os2 && (font.u16(os2->offset + 8) & 0x0002) != 0) {
    return std::nullopt;
  }
  auto unicode_map = find_unicode_map(font, *cmap);
  if (!unicode_map) return std::nullopt;

  TrueTypeFont result;
  result.units_per_em_ = font.u16(head->offset + 18);
  if (result.units_per_em_ < 16) return std::nullopt;
  result.x_min_ = font.s16(head->offset + 36);
  result.y_min_ = font.s16(head->offset + 38);
  result.x_max_ = font.s16(head->offset + 40);
  result.y_max_ = font.s16(head->offset + 42);
  result.ascender_ = font.s16(hhea->offset + 4);
  result.descender_ = font.s16(hhea->offset + 6);
  result.character_map_ = *unicode_map;
  result.postscript_name_ = read_postscript_name(font, find_table(font, "name"));

  std::uint16_t metrics = font.u16(hhea->offset + 34);
  if (metrics == 0 || hmtx->length < 4u * metrics) return std::nullopt;
  result.bytes_ = std::move(bytes);
  std::uint16_t space = result.glyph(U' ');
  Bytes kept(result.bytes_);
  result.advance_ = kept.u16(hmtx->offset + 4u * std::min<std::uint16_t>(space, metrics - 1));
  // An advance that rounds to nothing in thousandths of the em would size the page's font to
  // infinity.
  if (result.advance() <= 0) return std::nullopt;
  result.fixed_pitch_ = all_advances_are(kept, *hmtx, metrics, result.advance_);
  return result;
}

std::uint16_t TrueTypeFont::glyph(char32_t character) const {
  if (character > 0xFFFF) return 0;
  Bytes font(bytes_);
  std::size_t segments = font.u16(character_map_ + 6) / 2u;
  std::size_t ends = character_map_ + 14;
  std::size_t starts = ends + 2 * segments + 2;
  std::size_t deltas = starts + 2 * segments;
  std::size_t range_offsets = deltas + 2 * segments;
  for (std::size_t segment = 0; segment < segments; ++segment) {
    if (font.u16(ends + 2 * segment) < character) continue;
    std::uint16_t start = font.u16(starts + 2 * segment);
    if (start > character) return 0;
    std::uint16_t delta = font.u16(deltas + 2 * segment);
    std::size_t range_offset_at = range_offsets + 2 * segment;
    std::uint16_t range_offset = font.u16(range_offset_at);
    if (range_offset == 0) return static_cast<std::uint16_t>(character + delta);
    std::uint16_t glyph = font.u16(range_offset_at + range_offset + 2 * (character - start));
    return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + delta);
  }
  return 0;
}

// Rounded half away from zero, in whole numbers: std::lround would be the
// only call that makes the programs load the maths library.
int TrueTypeFont::scaled(int units) const {
  long long twice = 2000LL * (units < 0 ? -units : units);
  long long rounded = (twice + units_per_em_) / (2LL * units_per_em_);
  return static_cast<int>(units < 0 ? -rounded : rounded);
}

}  // namespace kinroll::model
