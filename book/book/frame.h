#pragma once

#include <string_view>

#include "system/console.h"

namespace kinroll::book {

// The green band of block characters over rows 1-3, each cell placed by its own locate.
void draw_top_band(system::Console& console);

// The frame of the stand-alone programs: the top band, two block columns on
// each side from first_side_row to row 24, and a solid row 24.
void draw_frame(system::Console& console, int first_side_row);

// The opening of the stand-alone programs: the screen cleared and set up, the
// green frame, and the title in bright white at (title_row, 26).
void open_framed_screen(system::Console& console, int first_side_row, int title_row,
                        std::string_view title);

}  // namespace kinroll::book
