#pragma once

#include <array>
#include <span>
#include <string_view>

#include "model/media_size.h"

namespace kinroll::model {

// A rectangle on a page, in points from the page's top left corner, y downwards.
struct Box {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// A paper the sheets come on.
struct Paper {
  std::string_view name;   // as people call it: "Letter"
  std::string_view media;  // as the spooler names it: "na_letter_8.5x11in"
  MediumSize size;
};

// A sheet of address labels with the maker's figures: every length in
// points, the labels placed from the top left corner of the sheet.
struct LabelSheet {
  std::string_view code;                        // as on the packet: "5160", "L7160"
  std::array<std::string_view, 3> equivalents;  // codes of the same sheet; empty ones unused
  std::string_view label_size;                  // as the maker states it: "2-5/8 x 1 in"
  Paper paper;
  int columns = 0, rows = 0;
  double label_width = 0, label_height = 0;
  double left = 0, top = 0;  // of the first label
  double column_pitch = 0, row_pitch = 0;
  double inner_margin = 0;  // the maker's margin for print inside a label

  int labels() const { return columns * rows; }
  // The label at index 0 to labels() - 1, row by row from the top left.
  Box label(int index) const;
  // The part of that label that print may cover.
  Box printable(int index) const;
};

// The sheets known here, Letter ones first.
std::span<const LabelSheet> label_sheets();

// The sheet with this code or an equivalent one, in any case ("l7160"); null if none.
const LabelSheet* label_sheet(std::string_view code);

// The usual address labels of the paper: 5160 on Letter, L7160 on A4.
const LabelSheet& default_label_sheet(bool letter_paper);

}  // namespace kinroll::model
