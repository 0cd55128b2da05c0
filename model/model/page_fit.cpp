/*
 * Fits text into an area measured in points, 72 to the inch, by trying pitches from the largest
 * type down and by dropping lines.
 */
#include "model/page_fit.h"

#include <cmath>

namespace kinroll::model {

std::optional<double> characters_per_inch_for(std::size_t columns, double width) {
  for (double pitch : kCharactersPerInch) {
    if (static_cast<double>(columns) * 72 / pitch <= width) return pitch;
  }
  return std::nullopt;
}

std::size_t lines_that_fit(double height, double lines_per_inch, double glyph_height) {
  if (height < glyph_height) return 0;
  // The first line needs only its glyphs, later ones a full pitch: 100 points at 6 per inch with
  // 12-point glyphs give 1 + floor(7.33) = 8.
  return 1 + static_cast<std::size_t>(std::floor((height - glyph_height) * lines_per_inch / 72));
}

double lines_per_inch_for(std::size_t rows, double height, double em_height) {
  for (double pitch : kLinesPerInch) {
    if (lines_that_fit(height, pitch, em_height * kLinesPerInch[0] / pitch) >= rows) return pitch;
  }
  return std::end(kLinesPerInch)[-1];
}

std::vector<std::size_t> lines_kept(const std::vector<bool>& empty, std::size_t room) {
  std::vector<std::size_t> kept;
  std::size_t surplus = empty.size() > room ? empty.size() - room : 0;
  for (std::size_t line = 0; line < empty.size(); ++line) {
    // The first empty line of a run stays, and dropping stops once the surplus is gone.
    if (surplus > 0 && line > 0 && empty[line] && empty[line - 1]) {
      --surplus;
      continue;
    }
    kept.push_back(line);
  }
  if (kept.size() > room) kept.resize(room);
  return kept;
}

}  // namespace kinroll::model
