#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kinroll::model {

// What a PDF needs of a TrueType font file to embed it whole and show text
// in it: its metrics and the glyph of each Unicode character.
class TrueTypeFont {
 public:
  // Empty for anything but a well-formed font with TrueType outlines, a
  // Unicode character map and a licence that allows embedding it.
  static std::optional<TrueTypeFont> read(std::string bytes);

  const std::string& bytes() const { return bytes_; }
  // A PDF name: letters, digits and hyphens only.
  const std::string& postscript_name() const { return postscript_name_; }
  // Every glyph moves on by the same advance, or by none.
  bool fixed_pitch() const { return fixed_pitch_; }

  // In thousandths of the font size, as PDF wants them.
  int advance() const { return scaled(advance_); }
  int ascender() const { return scaled(ascender_); }
  int descender() const { return scaled(descender_); }
  int x_min() const { return scaled(x_min_); }
  int y_min() const { return scaled(y_min_); }
  int x_max() const { return scaled(x_max_); }
  int y_max() const { return scaled(y_max_); }

  // The glyph that shows the character; 0 (the missing-glyph box) if none.
  std::uint16_t glyph(char32_t character) const;

 private:
  TrueTypeFont() = default;
  int scaled(int units) const;

  std::string bytes_;
  std::string postscript_name_;
  bool fixed_pitch_ = false;
  int units_per_em_ = 1000;
  int advance_ = 0;  // of the space glyph: every glyph's, in a fixed-pitch font
  int ascender_ = 0, descender_ = 0;
  int x_min_ = 0, y_min_ = 0, x_max_ = 0, y_max_ = 0;
  std::size_t character_map_ = 0;  // offset of the format 4 subtable in bytes_
};

}  // namespace kinroll::model
