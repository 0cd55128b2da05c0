#include "model/renderer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/code_page.h"

namespace kinroll::model {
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

// Each number is left out where it is 1, the default.
std::string cursor_position(int row, int column) {
  std::string sequence = "\x1b[";
  if (row != 1) sequence += std::to_string(row);
  if (column != 1) {
    sequence += ';';
    sequence += std::to_string(column);
  }
  sequence += 'H';
  return sequence;
}

int background_of(unsigned char attribute) { return (attribute >> 4) & 0x07; }

// The colours a cell can be written in: its own, or for a cell without ink
// any with its background.
bool writable_in(const Cell& cell, unsigned char attribute) {
  if (shows_ink(cell)) return cell.attribute == attribute;
  return background_of(cell.attribute) == background_of(attribute);
}

constexpr std::size_t kNoWay = std::string::npos;

// Writes one frame into a buffer while keeping track of what the terminal shows.
class FrameWriter {
 public:
  FrameWriter(Display& display, std::string& out, const CodePage& page, CursorMoves moves)
      : display_(display), out_(out), page_(page), moves_(moves) {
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
  void reach(int row, int column, std::optional<unsigned char> colours);
  std::size_t gap_bytes(int row, int column, unsigned char attribute) const;
  void write_gap(int row, int column);
  std::string shortest_move(int row, int column) const;
  void set_attribute(unsigned char attribute);
  void put(int row, int column, const Cell& cell);

  Display& display_;
  std::string& out_;
  const CodePage& page_;
  CursorMoves moves_;
  int visible_rows_;
  int row_offset_;  // terminal row minus screen row
  int column_offset_;
};

void FrameWriter::draw_changes(const Screen& screen) {
  for (int row = display_.first_row; row < display_.first_row + visible_rows_; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (looks_alike(cell, display_.cells[row - 1][column - 1])) continue;
      // A cell without ink needs only its background; the other colours stay.
      unsigned char colours =
          shows_ink(cell)
              ? cell.attribute
              : static_cast<unsigned char>((display_.attribute & ~0x70) | (cell.attribute & 0x70));
      reach(row, column, colours);
      set_attribute(colours);
      put(row, column, cell);
    }
  }
}

void FrameWriter::place_cursor(const Screen& screen, CursorShape shape) {
  if (shape == CursorShape::hidden) return;
  reach(screen.row(), std::min(screen.column(), kColumns), std::nullopt);
  int style = shape == CursorShape::underline ? 4 : 2;
  if (display_.cursor_style != style) {
    out_ += "\x1b[" + std::to_string(style) + " q";
    display_.cursor_style = style;
  }
}

// Brings the terminal's cursor to a cell of the screen by the fewest bytes:
// a cursor move, or the cells up to it written again, in the colours in
// effect or in the colours the cell needs next.
void FrameWriter::reach(int row, int column, std::optional<unsigned char> colours) {
  int target_row = row + row_offset_;
  int target_column = column + column_offset_;
  if (display_.cursor_row == target_row && display_.cursor_column == target_column) return;
  std::string move = shortest_move(target_row, target_column);
  std::size_t as_they_are = gap_bytes(row, column, display_.attribute);
  std::size_t recoloured =
      colours && *colours != display_.attribute ? gap_bytes(row, column, *colours) : kNoWay;
  if (recoloured < as_they_are && recoloured <= move.size()) {
    set_attribute(*colours);
    write_gap(row, column);
  } else if (as_they_are <= move.size() && as_they_are != kNoWay) {
    write_gap(row, column);
  } else {
    out_ += move;
    display_.cursor_row = target_row;
    display_.cursor_column = target_column;
  }
}

// The bytes of the shown cells from the cursor up to the column, written in
// these colours; kNoWay when the cursor is elsewhere or a cell needs others.
std::size_t FrameWriter::gap_bytes(int row, int column, unsigned char attribute) const {
  int from = display_.cursor_column - column_offset_;
  if (display_.cursor_row != row + row_offset_ || from < 1 || from >= column) return kNoWay;
  std::size_t bytes = 0;
  for (int gap = from; gap < column; ++gap) {
    const Cell& cell = display_.cells[row - 1][gap - 1];
    if (!writable_in(cell, attribute)) return kNoWay;
    bytes += shows_ink(cell) ? page_.utf8(cell.code).size() : 1;
  }
  return bytes;
}

void FrameWriter::write_gap(int row, int column) {
  for (int gap = display_.cursor_column - column_offset_; gap < column; ++gap) {
    put(row, gap, display_.cells[row - 1][gap - 1]);
  }
}

// The shortest of the absolute position and the moves made of a column part
// (carriage return, back spaces, column moves) and a row part (line feeds,
// row moves), which add up: each row move keeps the column.
std::string FrameWriter::shortest_move(int row, int column) const {
  std::string best = cursor_position(row, column);
  int from_row = display_.cursor_row;
  int from_column = display_.cursor_column;
  if (from_row == 0) return best;
  auto shorter = [](std::string& kept, std::string candidate) {
    if (candidate.size() < kept.size()) kept = std::move(candidate);
  };
  std::string across;
  if (from_column != column) {
    across = "\r";
    if (column != 1) across += csi(column - 1, 'C');
    if (moves_.to_column) shorter(across, csi(column, 'G'));
    if (from_column != 0 && column > from_column) shorter(across, csi(column - from_column, 'C'));
    if (from_column > column) {
      shorter(across, csi(from_column - column, 'D'));
      shorter(across, std::string(from_column - column, '\b'));
    }
  }
  std::string down;
  if (row > from_row) {
    // A line feed never scrolls here: it only moves down from a row above the target.
    down = std::string(row - from_row, '\n');
    shorter(down, csi(row - from_row, 'B'));
    if (moves_.to_row) shorter(down, csi(row, 'd'));
  } else if (row < from_row) {
    down = csi(from_row - row, 'A');
    if (moves_.to_row) shorter(down, csi(row, 'd'));
  }
  shorter(best, across + down);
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
  if (shows_ink(cell)) {
    out_ += page_.utf8(cell.code);
  } else {
    out_ += ' ';
  }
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

// Codes 0 and 255 show as the space does: no glyph, only the background.
bool is_blank_code(unsigned char code) { return code == 0 || code == kBlank || code == 255; }

// Whether the view of a 24-row terminal moves down a row to show row 25.
bool row_25_in_use(const Screen& screen) {
  for (int column = 1; column <= kColumns; ++column) {
    if (!is_blank_code(screen.at(kRows, column).code)) return true;
  }
  return false;
}

}  // namespace

bool shows_ink(const Cell& cell) {
  if (is_blank_code(cell.code)) return false;
  return (cell.attribute & 0x0f) != background_of(cell.attribute);
}

bool looks_alike(const Cell& a, const Cell& b) {
  if (background_of(a.attribute) != background_of(b.attribute)) return false;
  bool ink = shows_ink(a);
  if (ink != shows_ink(b)) return false;
  return !ink || a == b;
}

Frame render_frame(const std::optional<Display>& shown, const Screen& screen, CursorShape cursor,
                   int bells, TerminalSize size, const CodePage& page, CursorMoves moves) {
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
    FrameWriter writer(frame.shown, frame.bytes, page, moves);
    if (redraw) writer.erase_all();
    if (cursor == CursorShape::hidden) writer.set_cursor_visible(false);
    writer.draw_changes(screen);
    writer.place_cursor(screen, cursor);
    if (cursor != CursorShape::hidden) writer.set_cursor_visible(true);
  }
  frame.bytes.append(static_cast<std::size_t>(std::max(bells, 0)), '\a');
  return frame;
}

}  // namespace kinroll::model
