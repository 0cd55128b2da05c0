#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/label_sheet.h"

namespace kinroll::model {

// What the layout needs of a monospaced font, in ems (its size is 1).
struct TypeMetrics {
  double advance = 0.6;    // of every glyph
  double ascender = 0.8;   // above the baseline
  double descender = 0.2;  // below the baseline, as a positive length
};

// One line of a label as it is set, in points from the page's top left corner.
struct SetLine {
  double x = 0, baseline = 0;
  double font_size = 0;
  // The advance of one character: the font's own at 10 per inch, less where
  // the line is set narrower.
  double character_pitch = 0;
  std::u32string text;
};

// A line too long for its label even at the narrowest pitch: the label (its
// place among those laid out), the line, and how many characters it kept.
struct CutLine {
  std::size_t label = 0;
  std::size_t line = 0;
  std::size_t kept = 0;
  bool operator==(const CutLine&) const = default;
};

struct LabelLayout {
  std::vector<std::vector<SetLine>> pages;  // the lines of each sheet
  std::vector<CutLine> cuts;
};

// Each label's lines on the sheets, one label after the other from label
// `skip` of the first sheet, each block of lines centred in its label's
// printable part from the left: at 10 characters and 6 lines per inch; a line
// too wide at 12, 15 or 17 characters per inch; one too wide even then cut
// at 17. A block too high for its label is set at 8 lines per inch, and the
// lines that still do not fit are left off (cut, keeping nothing).
LabelLayout lay_out_labels(const LabelSheet& sheet,
                           const std::vector<std::vector<std::u32string>>& labels, int skip,
                           const TypeMetrics& type);

// The same for one label: its lines set in the label at `slot` (counted
// from the first label of the first sheet), and its lines cut or left off
// added to `cuts` as those of the label numbered `label`.
std::vector<SetLine> lay_out_label(const LabelSheet& sheet,
                                   const std::vector<std::u32string>& lines, std::size_t slot,
                                   const TypeMetrics& type, std::size_t label,
                                   std::vector<CutLine>& cuts);

}  // namespace kinroll::model
