/*
 * Turns a screen into a grid of glyphs, colours and a cursor, and writes such grids as text that a
 * test can compare. picture_of splits each attribute byte into its parts. text_rows and color_rows
 * share the layout code in rows and differ only in the character they give for a cell, while
 * attribute_rows puts the byte together again and names each distinct value by a legend. Rows and
 * columns count from 1 in the calls and from 0 in the arrays.
 */
#include "tests/support/picture.h"

#include <cstdio>
#include <map>

#include "model/code_page.h"
#include "model/utf8.h"

namespace testing_support {
namespace {

std::string row_label(int row) {
  std::string label = std::to_string(row);
  if (label.size() < 2) label.insert(0, 1, '0');
  return label + "|";
}

template <typename CellText>
std::string rows(const Picture& picture, int first_row, int last_row, CellText cell_text) {
  std::string out;
  for (int row = first_row; row <= last_row; ++row) {
    std::string line;
    // The length in bytes up to the end of the last cell that is not blank. It is taken after a
    // whole glyph is appended, so the resize below cannot cut through a UTF-8 sequence.
    std::size_t kept = 0;
    for (const PictureCell& cell : picture.cells[row - 1]) {
      bool blank = cell.glyph == U' ';
      kinroll::model::append_utf8(line, blank ? U' ' : cell_text(cell));
      if (!blank) kept = line.size();
    }
    line.resize(kept);
    out += row_label(row) + line + "\n";
  }
  return out;
}

}  // namespace

Picture picture_of(const kinroll::model::Screen& screen) {
  Picture picture;
  for (int row = 1; row <= kinroll::model::kRows; ++row) {
    for (int column = 1; column <= kinroll::model::kColumns; ++column) {
      const kinroll::model::Cell& cell = screen.at(row, column);
      PictureCell& out = picture.cells[row - 1][column - 1];
      out.glyph = kinroll::model::code_page_437().to_unicode(cell.code);
      // Low four bits, next three, top bit: 9E gives foreground 14, background 1 and blink.
      out.foreground = cell.attribute & 0x0f;
      out.background = (cell.attribute >> 4) & 0x07;
      out.blink = (cell.attribute & 0x80) != 0;
    }
  }
  picture.cursor_row = screen.row();
  // The model's column is one past the last while a wrap is pending; the picture then holds the
  // last column.
  picture.cursor_column = std::min(screen.column(), kinroll::model::kColumns);
  return picture;
}

std::string text_rows(const Picture& picture, int first_row, int last_row) {
  return rows(picture, first_row, last_row, [](const PictureCell& cell) { return cell.glyph; });
}

std::string text_rows(const Picture& picture) {
  return text_rows(picture, 1, kinroll::model::kRows);
}

std::string color_rows(const Picture& picture, int first_row, int last_row) {
  return rows(picture, first_row, last_row, [](const PictureCell& cell) {
    static constexpr char32_t kSteady[] = U"0123456789abcdef";
    static constexpr char32_t kBlinking[] = U"ghijklmnopqrstuv";
    // Foreground 14 gives e when steady and u when blinking; the mask keeps the index inside the
    // tables.
    return (cell.blink ? kBlinking : kSteady)[cell.foreground & 0x0f];
  });
}

std::string color_rows(const Picture& picture) {
  return color_rows(picture, 1, kinroll::model::kRows);
}

std::string attribute_rows(const Picture& picture, int first_row, int last_row) {
  // Colours a terminal emulator left at its defaults have no attribute byte.
  constexpr int kDefaultColours = -1;
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::map<int, char> legend{{kinroll::model::kStartAttribute, '.'}};
  std::string legend_line = "attributes: .=07";
  std::string out;
  for (int row = first_row; row <= last_row; ++row) {
    std::string line;
    for (const PictureCell& cell : picture.cells[row - 1]) {
      int attribute = cell.foreground < 0 || cell.background < 0
                          ? kDefaultColours
                          : (cell.blink ? 0x80 : 0) | cell.background << 4 | cell.foreground;
      // The start attribute already fills one place, so the first new attribute gets number 0 and
      // the letter a. Once the 62 letters are used up, further ones share the question mark.
      std::size_t number = legend.size() - 1;
      auto [entry, added] =
          legend.try_emplace(attribute, number < kLetters.size() ? kLetters[number] : '?');
      if (added) {
        char byte[12] = "default";
        if (attribute != kDefaultColours) {
          std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>(attribute));
        }
        legend_line += std::string(" ") + entry->second + "=" + byte;
      }
      line += entry->second;
    }
    // In a row of dots only, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of('.') + 1);
    out += row_label(row) + line + "\n";
  }
  if (legend.size() == 1) return "attributes: all 07\n";
  return legend_line + "\n" + out;
}

// Takes the cursor from the screen and not from the picture, whose column is capped, so that a
// pending wrap stays visible.
std::string screen_picture(const kinroll::model::Screen& screen, int first_row, int last_row) {
  Picture picture = picture_of(screen);
  return "text:\n" + text_rows(picture, first_row, last_row) +
         attribute_rows(picture, first_row, last_row) + "cursor " + std::to_string(screen.row()) +
         "," + std::to_string(screen.column()) + "\n";
}

std::string snapshot(const Picture& picture) {
  return "text:\n" + text_rows(picture) + "colors:\n" + color_rows(picture) + "cursor " +
         std::to_string(picture.cursor_row) + "," + std::to_string(picture.cursor_column) +
         (picture.cursor_visible ? " visible" : " hidden") + "\n";
}

}  // namespace testing_support
