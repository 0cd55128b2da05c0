#include "model/label_layout.h"

#include <algorithm>
#include <cmath>

namespace console {
namespace {

constexpr double kInch = 72;
// The pitches of a line printer's normal and condensed type, widest first.
constexpr double kCharactersPerInch[] = {10, 12, 15, 17};
constexpr double kLinePitch = kInch / 6;
constexpr double kNarrowestLinePitch = kInch / 8;

// Characters that fit a width at a pitch; a hair's tolerance, so a line that
// fills the width exactly is not taken for one too long.
std::size_t characters_within(double width, double pitch) {
  return static_cast<std::size_t>(std::max(0.0, std::floor(width / pitch + 1e-9)));
}

// The widest pitch at which the line fits the width, or the narrowest one.
double pitch_for(std::size_t characters, double width) {
  for (double per_inch : kCharactersPerInch) {
    double pitch = kInch / per_inch;
    if (characters <= characters_within(width, pitch)) return pitch;
  }
  return kInch / kCharactersPerInch[std::size(kCharactersPerInch) - 1];
}

struct Block {
  std::size_t lines = 0;  // that fit the height
  double line_pitch = kLinePitch;
};

// How many of the lines the height holds, and at which line pitch.
Block block_for(std::size_t lines, double height, double type_height) {
  for (double pitch : {kLinePitch, kNarrowestLinePitch}) {
    if (lines == 0 || (lines - 1) * pitch + type_height <= height) return {lines, pitch};
  }
  if (type_height > height) return {0, kNarrowestLinePitch};
  auto fit = static_cast<std::size_t>(std::floor((height - type_height) / kNarrowestLinePitch)) + 1;
  return {std::min(lines, fit), kNarrowestLinePitch};
}

}  // namespace

LabelLayout lay_out_labels(const LabelSheet& sheet,
                           const std::vector<std::vector<std::u32string>>& labels, int skip,
                           const TypeMetrics& type) {
  const double font_size = kInch / kCharactersPerInch[0] / type.advance;
  const double type_height = (type.ascender + type.descender) * font_size;
  LabelLayout layout;
  for (std::size_t label = 0; label < labels.size(); ++label) {
    std::size_t slot = label + static_cast<std::size_t>(std::max(skip, 0));
    std::size_t page = slot / static_cast<std::size_t>(sheet.labels());
    if (layout.pages.size() <= page) layout.pages.resize(page + 1);
    Box box = sheet.printable(static_cast<int>(slot % static_cast<std::size_t>(sheet.labels())));

    const std::vector<std::u32string>& lines = labels[label];
    Block block = block_for(lines.size(), box.height, type_height);
    double height = block.lines == 0 ? 0 : (block.lines - 1) * block.line_pitch + type_height;
    double baseline = box.top + (box.height - height) / 2 + type.ascender * font_size;
    for (std::size_t line = 0; line < lines.size(); ++line) {
      if (line >= block.lines) {
        layout.cuts.push_back({label, line, 0});
        continue;
      }
      double pitch = pitch_for(lines[line].size(), box.width);
      std::size_t kept = std::min(lines[line].size(), characters_within(box.width, pitch));
      if (kept < lines[line].size()) layout.cuts.push_back({label, line, kept});
      layout.pages[page].push_back({box.left, baseline + line * block.line_pitch, font_size, pitch,
                                    lines[line].substr(0, kept)});
    }
  }
  return layout;
}

}  // namespace console
