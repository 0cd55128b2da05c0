/*
 * Paints block characters cell by cell in whatever colour the console has, since neither drawing
 * function sets one. Opening a screen therefore clears it and sets it up first, picks green, draws
 * the frame with its top band, and only then turns to bright white for the title.
 */
#include "book/frame.h"

#include <string>

#include "model/colors.h"

namespace kinroll::book {
namespace {

const std::string kBlockText(1, static_cast<char>(model::kBlock));

}  // namespace

void draw_top_band(system::Console& console) {
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= model::kColumns; ++column) {
      console.locate(row, column);
      console.print_line(kBlockText);
    }
  }
}

void draw_frame(system::Console& console, int first_side_row) {
  draw_top_band(console);
  for (int row = first_side_row; row <= model::kWindowBottom; ++row) {
    // The side rows run through kWindowBottom, so the four outer cells of the bottom row are
    // placed here and again below.
    for (int column : {1, 2, model::kColumns - 1, model::kColumns}) {
      console.locate(row, column);
      console.print_inline(kBlockText);
    }
  }
  for (int column = 1; column <= model::kColumns; ++column) {
    console.locate(model::kWindowBottom, column);
    console.print_inline(kBlockText);
  }
}

void open_framed_screen(system::Console& console, int first_side_row, int title_row,
                        std::string_view title) {
  console.clear_screen();
  console.set_up_screen();
  console.set_color(model::kGreen, model::kBlack);
  draw_frame(console, first_side_row);
  console.set_color(model::kBrightWhite, model::kBlack);
  console.locate(title_row, 26);
  console.print_inline(title);
}

}  // namespace kinroll::book
