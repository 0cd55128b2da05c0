#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace kinroll::model {

// The pitches a line printer sets text at, widest and tallest first: pica,
// elite, and the condensed modes; 6 and 8 lines per inch.
inline constexpr double kCharactersPerInch[] = {10, 12, 15, 17};
inline constexpr double kLinesPerInch[] = {6, 8};

// What every printed character keeps clear of the medium's edges, in points.
inline constexpr double kPageMargin = 18;  // a quarter of an inch

// The widest pitch at which a line of columns characters fits in width
// points; none when it does not fit even at the narrowest.
std::optional<double> characters_per_inch_for(std::size_t columns, double width);

// How many lines fit in height points at a pitch, each line's glyphs
// glyph_height points tall (the first line's top to the last one's bottom).
std::size_t lines_that_fit(double height, double lines_per_inch, double glyph_height);

// The tallest pitch at which rows lines fit, with glyphs that shrink with the
// pitch from em_height points at 6 lines per inch; the shortest when none does.
double lines_per_inch_for(std::size_t rows, double height, double em_height);

// Lines kept of a page that holds only room of them: empty lines that follow
// another empty line go first (from the top), then the lines at the bottom.
std::vector<std::size_t> lines_kept(const std::vector<bool>& empty, std::size_t room);

}  // namespace kinroll::model
