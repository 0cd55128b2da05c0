#pragma once

#include "console/console.h"

namespace console {

// The green band of block characters over rows 1-3, each cell placed by its own locate.
void draw_top_band(Console& console);

// The frame of the stand-alone programs: the top band, two block columns on
// each side from first_side_row to row 24, and a solid row 24.
void draw_frame(Console& console, int first_side_row);

}  // namespace console
