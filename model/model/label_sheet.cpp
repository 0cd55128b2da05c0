#include "model/label_sheet.h"

#include <algorithm>

#include "model/ascii.h"

namespace kinroll::model {
namespace {

constexpr double inches(double value) { return value * 72; }
constexpr double millimetres(double value) { return value * 72 / 25.4; }

constexpr Paper kLetter{"Letter", "na_letter_8.5x11in", {inches(8.5), inches(11)}};
constexpr Paper kA4{"A4", "iso_a4_210x297mm", {millimetres(210), millimetres(297)}};

// The figures are those of the makers' templates as gLabels keeps them, in
// the units written there (a test compares the two). L7173 is not among
// them; its figures are those of the sheet of the same layout that is.
// clang-format off
constexpr LabelSheet kSheets[] = {
    // code, equivalents, size, paper, columns, rows,
    // label width, height, first label's left, top, pitch across, down, margin inside
    {"5160", {"8160", "5260", "5960"}, "2-5/8 x 1 in", kLetter, 3, 10,
     inches(2.625), inches(1), inches(0.15625), inches(0.5), inches(2.78125), inches(1), inches(0.0625)},
    {"5161", {"8161", "5261", "5961"}, "4 x 1 in", kLetter, 2, 10,
     inches(4), inches(1), inches(0.15625), inches(0.5), inches(4.1875), inches(1), inches(0.0625)},
    {"5162", {"8162", "5262", "5962"}, "4 x 1-1/3 in", kLetter, 2, 7,
     inches(4), inches(1.333333333), inches(0.15625), inches(0.833333333), inches(4.1875),
     inches(1.333333333), inches(0.0625)},
    {"5163", {"8163", "5263", "5963"}, "4 x 2 in", kLetter, 2, 5,
     inches(4), inches(2), inches(0.1625), inches(0.5), inches(4.1875), inches(2), inches(0.125)},
    {"L7160", {"7160", "J8160", ""}, "63.5 x 38.1 mm", kA4, 3, 7,
     181.4, 108.0, 21.2, 43.9, 187.2, 108.0, 5},
    {"L7161", {"7161", "J8161", ""}, "63.5 x 46.6 mm", kA4, 3, 6,
     180.2, 132.6, 21, 23, 186.9, 132.5, 5},
    {"L7162", {"7162", "", ""}, "99.1 x 33.9 mm", kA4, 2, 8,
     280.9, 96.1, 11.3, 36.8, 290.5, 96.1, 5},
    {"L7163", {"7163", "", ""}, "99.1 x 38.1 mm", kA4, 2, 7,
     280.9, 108, 9.5, 43, 292, 108, 5},
    {"L7173", {"", "", ""}, "99.1 x 57 mm", kA4, 2, 5,
     millimetres(99.1), millimetres(57), millimetres(4.63), millimetres(6), millimetres(101.64),
     millimetres(57), 5},
};
// clang-format on

bool has_code(const LabelSheet& sheet, std::string_view code) {
  if (ascii_lowercase(sheet.code) == code) return true;
  return std::any_of(
      sheet.equivalents.begin(), sheet.equivalents.end(),
      [&](std::string_view other) { return !other.empty() && ascii_lowercase(other) == code; });
}

}  // namespace

Box LabelSheet::label(int index) const {
  return {left + (index % columns) * column_pitch, top + (index / columns) * row_pitch, label_width,
          label_height};
}

Box LabelSheet::printable(int index) const {
  Box box = label(index);
  return {box.left + inner_margin, box.top + inner_margin, box.width - 2 * inner_margin,
          box.height - 2 * inner_margin};
}

std::span<const LabelSheet> label_sheets() { return kSheets; }

const LabelSheet* label_sheet(std::string_view code) {
  std::string wanted = ascii_lowercase(code);
  for (const LabelSheet& sheet : kSheets) {
    if (has_code(sheet, wanted)) return &sheet;
  }
  return nullptr;
}

const LabelSheet& default_label_sheet(bool letter_paper) {
  return *label_sheet(letter_paper ? "5160" : "L7160");
}

}  // namespace kinroll::model
