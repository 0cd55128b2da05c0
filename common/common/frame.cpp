/*
 * Draws a border of block characters cell by cell, and opens a cleared screen with that border in
 * green and a bright white title.
 */
#include "common/frame.h"

#include <string>

#include "model/colors.h"

namespace console {
namespace {

const std::string kBlockText(1, static_cast<char>(kBlock));

}  // namespace

void draw_top_band(Console& console) {
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      console.locate(row, column);
      console.print_line(kBlockText);
    }
  }
}

void draw_frame(Console& console, int first_side_row) {
  draw_top_band(console);
  // Includes kWindowBottom, whose four side cells the solid row below prints again; a
  // first_side_row past it gives no sides.
  for (int row = first_side_row; row <= kWindowBottom; ++row) {
    for (int column : {1, 2, kColumns - 1, kColumns}) {
      console.locate(row, column);
      console.print_inline(kBlockText);
    }
  }
  for (int column = 1; column <= kColumns; ++column) {
    console.locate(kWindowBottom, column);
    console.print_inline(kBlockText);
  }
}

void open_framed_screen(Console& console, int first_side_row, int title_row,
                        std::string_view title) {
  console.clear_screen();
  console.set_up_screen();
  // Set before the frame because draw_frame picks no colour itself.
  console.set_color(kGreen, kBlack);
  draw_frame(console, first_side_row);
  console.set_color(kBrightWhite, kBlack);
  // The title is not centred: 30 characters would take columns 26 to 55.
  console.locate(title_row, 26);
  console.print_inline(title);
}

}  // namespace console
