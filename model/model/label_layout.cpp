#include "model/label_layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/page_fit.h"

namespace kinroll::model {
namespace {

constexpr double kInch = 72;

// Characters of an advance that fit a width; a hair's tolerance, so a line
// that fills the width exactly is not taken for one too long.
std::size_t characters_within(double width, double advance) {
  return static_cast<std::size_t>(std::max(0.0, std::floor(width / advance + 1e-9)));
}

// The advance of a character at the widest pitch at which the line fits, or at the narrowest.
double pitch_for(std::size_t characters, double width) {
  return kInch /
         characters_per_inch_for(characters, width).value_or(std::end(kCharactersPerInch)[-1]);
}

struct Block {
  std::size_t lines = 0;  // that fit the height
  double line_pitch = kInch / kLinesPerInch[0];
};

// How many of the lines the height holds, and at which line pitch.
Block block_for(std::size_t lines, double height, double type_height) {
  for (double lines_per_inch : kLinesPerInch) {
    if (lines_that_fit(height, lines_per_inch, type_height) >= lines) {
      return {lines, kInch / lines_per_inch};
    }
  }
  double closest = std::end(kLinesPerInch)[-1];
  return {std::min(lines, lines_that_fit(height, closest, type_height)), kInch / closest};
}

}  // namespace

LabelLayout lay_out_labels(const LabelSheet& sheet,
                           const std::vector<std::vector<std::u32string>>& labels, int skip,
                           const TypeMetrics& type) {
  LabelLayout layout;
  for (std::size_t label = 0; label < labels.size(); ++label) {
    std::size_t slot = label + static_cast<std::size_t>(std::max(skip, 0));
    std::size_t page = slot / static_cast<std::size_t>(sheet.labels());
    if (layout.pages.size() <= page) layout.pages.resize(page + 1);
    std::vector<SetLine> set = lay_out_label(sheet, labels[label], slot, type, label, layout.cuts);
    std::move(set.begin(), set.end(), std::back_inserter(layout.pages[page]));
  }
  return layout;
}

std::vector<SetLine> lay_out_label(const LabelSheet& sheet,
                                   const std::vector<std::u32string>& lines, std::size_t slot,
                                   const TypeMetrics& type, std::size_t label,
                                   std::vector<CutLine>& cuts) {
  const double font_size = kInch / kCharactersPerInch[0] / type.advance;
  const double type_height = (type.ascender + type.descender) * font_size;
  Box box = sheet.printable(static_cast<int>(slot % static_cast<std::size_t>(sheet.labels())));
  Block block = block_for(lines.size(), box.height, type_height);
  double height = block.lines == 0 ? 0 : (block.lines - 1) * block.line_pitch + type_height;
  double baseline = box.top + (box.height - height) / 2 + type.ascender * font_size;
  std::vector<SetLine> set;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (line >= block.lines) {
      cuts.push_back({label, line, 0});
      continue;
    }
    double pitch = pitch_for(lines[line].size(), box.width);
    std::size_t kept = std::min(lines[line].size(), characters_within(box.width, pitch));
    if (kept < lines[line].size()) cuts.push_back({label, line, kept});
    set.push_back({box.left, baseline + line * block.line_pitch, font_size, pitch,
                   lines[line].substr(0, kept)});
  }
  return set;
}

}  // namespace kinroll::model
