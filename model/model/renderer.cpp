#include "model/renderer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/code_page.h"

namespace console {
namespace {

constexpr Cell kErased{kBlank, kStartAttribute};
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

int ansi_color(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }
int foreground_sgr(int pc) {
  int ansi = ansi_color(pc);
  return ansi >= 8 ? 90 + ansi - 8 : 30 + ansi;
}

std::string csi(int number, char final) {
  if (number == 1) return std::string("\x1b[") + final;
  return "\x1b[" + std::to_string(number) + final;
}

std::string cursor_position(int row, int column) {
  if (column == 1) return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Writes one frame into a buffer while keeping track of what the terminal shows.
class FrameWriter {
 public:
  FrameWriter(Display& display, std::string& out, const CodePage& page)
      : display_(display), out_(out), page_(page) {
    visible_rows_ = std::min(display.size.rows, kRows);
    row_offset_ = (display.size.rows - visible_rows_) / 2 - (display.first_row - 1);
    column_offset_ = (display.size.columns - kColumns) / 2;
  }

  // Nothing on the terminal is known: every cell becomes a blank in colour 7 on 0.
  void erase_all() {
    out_ += kHideCursor;
    out_ += "\x1b[0;37;40m\x1b[2J";
    for (auto& row : display_.cells) row.fill(kErased);
    display_.attribute = kStartAttribute;
    display_.cursor_visible = false;
    display_.cursor_row = display_.cursor_column = 0;
  }
  void draw_changes(const Screen& screen);
  void place_cursor(const Screen& screen, CursorShape shape);
  void set_cursor_visible(bool visible) {
    if (display_.cursor_visible == visible) return;
    out_ += visible ? kShowCursor : kHideCursor;
    display_.cursor_visible = visible;
  }

 private:
  void move_to(int row, int column);
  bool write_gap(int row, int column);
  std::string shortest_move(int row, int column) const;
  void set_attribute(unsigned char attribute);
  void put(int row, int column, const Cell& cell);

  Display& display_;
  std::string& out_;
  const CodePage& page_;
  int visible_rows_;
  int row_offset_;  // terminal row minus screen row
  int column_offset_;
};

void FrameWriter::draw_changes(const Screen& screen) {
  for (int row = display_.first_row; row < display_.first_row + visible_rows_; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (cell == display_.cells[row - 1][column - 1]) continue;
      move_to(row, column);
      set_attribute(cell.attribute);
      put(row, column, cell);
    }
  }
}

void FrameWriter::place_cursor(const Screen& screen, CursorShape shape) {
  if (shape == CursorShape::hidden) return;
  move_to(screen.row(), std::min(screen.column(), kColumns));
  int style = shape == CursorShape::underline ? 4 : 2;
  if (display_.cursor_style != style) {
    out_ += "\x1b[" + std::to_string(style) + " q";
    display_.cursor_style = style;
  }
}

// Moves the terminal's cursor to a cell of the screen, by the fewest bytes.
void FrameWriter::move_to(int row, int column) {
  int target_row = row + row_offset_;
  int target_column = column + column_offset_;
  if (display_.cursor_row == target_row && display_.cursor_column == target_column) return;
  if (write_gap(row, column)) return;
  out_ += shortest_move(target_row, target_column);
  display_.cursor_row = target_row;
  display_.cursor_column = target_column;
}

// Rewrites the unchanged cells up to the target when that is shorter than a
// cursor move and needs no change of colours.
bool FrameWriter::write_gap(int row, int column) {
  int from = display_.cursor_column - column_offset_;
  if (display_.cursor_row != row + row_offset_ || from < 1 || from >= column) return false;
  std::size_t bytes = 0;
  for (int gap = from; gap < column; ++gap) {
    const Cell& cell = display_.cells[row - 1][gap - 1];
    if (cell.attribute != display_.attribute) return false;
    bytes += page_.utf8(cell.code).size();
  }
  if (bytes > shortest_move(row + row_offset_, column + column_offset_).size()) return false;
  for (int gap = from; gap < column; ++gap) put(row, gap, display_.cells[row - 1][gap - 1]);
  return true;
}

std::string FrameWriter::shortest_move(int row, int column) const {
  std::string best = cursor_position(row, column);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  int from_row = display_.cursor_row;
  int from_column = display_.cursor_column;
  if (from_row == 0) return best;
  std::string across = "\r";
  if (column != 1) across += csi(column - 1, 'C');
  if (from_row == row) {
    consider(across);
    consider(csi(column, 'G'));
    if (from_column != 0 && column > from_column) consider(csi(column - from_column, 'C'));
    if (from_column != 0 && column < from_column) consider(csi(from_column - column, 'D'));
    return best;
  }
  // A line feed never scrolls here: it only moves down from a row above the target.
  if (row > from_row && row - from_row <= 4) {
    std::string feeds(row - from_row, '\n');
    consider("\r" + feeds + across.substr(1));
    if (from_column == column) consider(feeds);
  }
  if (from_column == column) {
    consider(row > from_row ? csi(row - from_row, 'B') : csi(from_row - row, 'A'));
    consider(csi(row, 'd'));
  }
  return best;
}

void FrameWriter::set_attribute(unsigned char attribute) {
  unsigned char old = display_.attribute;
  if (attribute == old) return;
  std::string parameters;
  auto add = [&parameters](int number) {
    if (!parameters.empty()) parameters += ';';
    parameters += std::to_string(number);
  };
  if ((attribute & 0x0f) != (old & 0x0f)) add(foreground_sgr(attribute & 0x0f));
  if ((attribute & 0x70) != (old & 0x70)) add(40 + ansi_color((attribute >> 4) & 0x07));
  if ((attribute & 0x80) != (old & 0x80)) add(attribute & 0x80 ? 5 : 25);
  out_ += "\x1b[" + parameters + "m";
  display_.attribute = attribute;
}

void FrameWriter::put(int row, int column, const Cell& cell) {
  out_ += page_.utf8(cell.code);
  display_.cells[row - 1][column - 1] = cell;
  // Without autowrap the cursor stays in the last column; terminals differ in
  // what they report there, so the next move is absolute.
  int next = display_.cursor_column + 1;
  display_.cursor_column = next > display_.size.columns ? 0 : next;
}

// The text in lines of at most `width` characters, broken at blanks where it can.
std::vector<std::string_view> wrap_words(std::string_view text, int width) {
  std::vector<std::string_view> lines;
  auto limit = static_cast<std::size_t>(width);
  while (!text.empty()) {
    std::size_t length = text.size();
    if (length > limit) {
      std::size_t blank = text.rfind(' ', limit);
      length = blank == std::string_view::npos || blank == 0 ? limit : blank;
    }
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

Frame render_notice(const std::optional<Display>& shown, TerminalSize size) {
  Frame frame;
  if (shown && shown->notice && shown->size == size) {
    frame.shown = *shown;
    return frame;
  }
  frame.shown.size = size;
  frame.shown.notice = true;
  frame.shown.cursor_style = shown ? shown->cursor_style : 0;
  frame.bytes = "\x1b[0m\x1b[?25l\x1b[2J";
  std::vector<std::string_view> lines = wrap_words(kSizeNotice, std::max(size.columns, 1));
  int rows = std::min(static_cast<int>(lines.size()), size.rows);
  for (int row = 1; row <= rows; ++row) {
    frame.bytes += cursor_position(row, 1);
    frame.bytes += lines[row - 1];
  }
  return frame;
}

// Whether the view of a 24-row terminal moves down a row to show row 25.
bool row_25_in_use(const Screen& screen) {
  for (int column = 1; column <= kColumns; ++column) {
    unsigned char code = screen.at(kRows, column).code;
    if (code != kBlank && code != 0 && code != 255) return true;
  }
  return false;
}

}  // namespace

Frame render_frame(const std::optional<Display>& shown, const Screen& screen, CursorShape cursor,
                   int bells, TerminalSize size, const CodePage& page) {
  Frame frame;
  if (shows_notice(size)) {
    frame = render_notice(shown, size);
  } else {
    int first_row = size.rows < kRows && row_25_in_use(screen) ? 2 : 1;
    bool redraw = !shown || shown->notice || shown->size != size || shown->first_row != first_row;
    if (!redraw) frame.shown = *shown;
    frame.shown.size = size;
    frame.shown.first_row = first_row;
    if (redraw && shown) frame.shown.cursor_style = shown->cursor_style;
    // A cursor on the row out of view is not shown.
    if (screen.row() < first_row || screen.row() >= first_row + size.rows) {
      cursor = CursorShape::hidden;
    }
    FrameWriter writer(frame.shown, frame.bytes, page);
    if (redraw) writer.erase_all();
    if (cursor == CursorShape::hidden) writer.set_cursor_visible(false);
    writer.draw_changes(screen);
    writer.place_cursor(screen, cursor);
    if (cursor != CursorShape::hidden) writer.set_cursor_visible(true);
  }
  frame.bytes.append(static_cast<std::size_t>(std::max(bells, 0)), '\a');
  return frame;
}

}  // namespace console
