/*
 * Stands in for a real terminal: it feeds scripted keys to a program and measures the output each
 * one causes. Every presented screen is counted twice, once as the bytes the renderer produces and
 * once as an estimate of the least that would do, and each count keeps its own picture of what is
 * shown. The estimate walks the changed cells in reading order and adds the cheapest cursor move,
 * colour change and character for each. Counts gather until the program blocks for input, which
 * closes the frame and hands over the next script entry.
 */
#include "bench/recording_terminal.h"

#include <algorithm>
#include <limits>

#include "model/code_page.h"

namespace bench {
namespace {

using kinroll::model::Cell;
using kinroll::model::kColumns;
using kinroll::model::kRows;

// Marks a route that cannot be taken. It may only be an operand of std::min, since adding to it
// would wrap round to a small number.
constexpr std::size_t kImpossible = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kEraseBytes = 9;        // ESC [ 4 0 m  ESC [ 2 J: a known background
constexpr std::size_t kVisibilityBytes = 6;   // ESC [ ? 2 5 h, or l
constexpr std::size_t kCursorStyleBytes = 5;  // ESC [ 4 SP q

std::size_t digits(int number) { return std::to_string(number).size(); }

// ESC [ n final, where n is left out when it is 1.
std::size_t csi_bytes(int number) { return 3 + (number == 1 ? 0 : digits(number)); }

// ESC [ r ; c H, each number left out when it is 1.
std::size_t position_bytes(int row, int column) {
  // Row 1, column 5 is ESC [ ; 5 H, 5 bytes: the separator is still needed when the row is left
  // out.
  return 3 + (row == 1 ? 0 : digits(row)) + (column == 1 ? 0 : 1 + digits(column));
}

int foreground(unsigned char attribute) { return attribute & 0x0f; }
int background(unsigned char attribute) { return (attribute >> 4) & 0x07; }
// An attribute packs the foreground in the low four bits, the background in the next three and
// blinking in the top one: 0x9e is foreground 14 on background 1, blinking.
bool blinking(unsigned char attribute) { return attribute & 0x80; }

// Whether a cell shown as it is can be written in these colours.
bool writable_in(const Cell& cell, unsigned char attribute) {
  // Without ink only the background can be seen, so the foreground and blinking may differ.
  if (kinroll::model::shows_ink(cell)) return cell.attribute == attribute;
  return background(cell.attribute) == background(attribute);
}

std::size_t cell_bytes(const Cell& cell) {
  return kinroll::model::shows_ink(cell) ? kinroll::model::code_page_437().utf8(cell.code).size()
                                         : 1;
}

}  // namespace

// Takes the cheaper of one absolute move and separate row and column moves. From (5,10) to (6,8)
// the absolute form costs 6 bytes, while one byte down and two backspaces cost 3. A cursor row of
// 0 means the position is unknown, which leaves only the absolute form; a column of 0 rules out
// moves relative to the column.
std::size_t LowerBound::move_bytes(Position to) const {
  std::size_t best = position_bytes(to.row, to.column);
  if (cursor_.row == 0) return best;
  std::size_t rows = 0;
  if (to.row > cursor_.row) {
    int down = to.row - cursor_.row;
    rows = std::min({static_cast<std::size_t>(down), csi_bytes(down), csi_bytes(to.row)});
  } else if (to.row < cursor_.row) {
    rows = std::min(csi_bytes(cursor_.row - to.row), csi_bytes(to.row));
  }
  std::size_t columns = 0;
  if (cursor_.column != to.column) {
    columns = std::min(to.column == 1 ? 1 : 1 + csi_bytes(to.column - 1), csi_bytes(to.column));
    if (cursor_.column > to.column) {
      int left = cursor_.column - to.column;
      columns = std::min({columns, csi_bytes(left), static_cast<std::size_t>(left)});
    } else if (cursor_.column != 0) {
      columns = std::min(columns, csi_bytes(to.column - cursor_.column));
    }
  }
  return std::min(best, rows + columns);
}

// The cost of moving right by writing the cells in between again. Two blanks cost 2 bytes where
// ESC [ 2 C costs 4, but each cell passed over must look the same when written in the given
// colours.
std::size_t LowerBound::gap_bytes(int row, int to_column, unsigned char attribute) const {
  if (cursor_.row != row || cursor_.column == 0 || cursor_.column >= to_column) return kImpossible;
  std::size_t bytes = 0;
  for (int column = cursor_.column; column < to_column; ++column) {
    const Cell& cell = shown_[row - 1][column - 1];
    if (!writable_in(cell, attribute)) return kImpossible;
    bytes += cell_bytes(cell);
  }
  return bytes;
}

std::size_t LowerBound::colour_bytes(unsigned char to, bool ink) const {
  std::size_t parameters = 0;
  std::size_t bytes = 0;
  auto add = [&](std::size_t parameter_bytes) {
    bytes += parameter_bytes;
    ++parameters;
  };
  if (ink && foreground(to) != foreground(attribute_)) add(2);
  if (background(to) != background(attribute_)) add(2);
  if (ink && blinking(to) != blinking(attribute_)) add(blinking(to) ? 1 : 2);
  // All changes share one sequence: ESC, [ and m, the parameters, and a semicolon between them. A
  // new foreground and background together cost 3 + 4 + 1 = 8 bytes.
  return parameters == 0 ? 0 : 3 + bytes + parameters - 1;
}

// After the last column a terminal may hold its cursor back or wrap it, so the column becomes
// unknown.
void LowerBound::wrote(int column) { cursor_.column = column == kColumns ? 0 : column + 1; }

std::size_t LowerBound::frame(const kinroll::model::Screen& screen,
                              kinroll::model::CursorShape cursor, int bells) {
  bool hidden = cursor == kinroll::model::CursorShape::hidden;
  std::size_t bytes = static_cast<std::size_t>(std::max(bells, 0));
  if (first_) {
    first_ = false;
    bytes += kEraseBytes + (hidden ? kVisibilityBytes : 0);
    // The erase leaves blanks on a known background, so cells that look like that cost nothing in
    // the loop below.
    for (auto& row : shown_)
      row.fill(Cell{kinroll::model::kBlank, kinroll::model::kStartAttribute});
  } else if (hidden && cursor_visible_) {
    bytes += kVisibilityBytes;
  }
  if (hidden) cursor_visible_ = false;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (kinroll::model::looks_alike(cell, shown_[row - 1][column - 1])) continue;
      bool ink = kinroll::model::shows_ink(cell);
      // A cell without ink takes only its background from the screen and keeps the rest of the
      // current colours: with 0x1e current and a blank of 0x47, the result is 0x4e. A later
      // character in foreground 14 then needs no foreground change.
      unsigned char colours =
          ink ? cell.attribute
              : static_cast<unsigned char>((attribute_ & ~0x70) | (cell.attribute & 0x70));
      std::size_t recolour = colour_bytes(colours, ink);
      if (cursor_.row != row || cursor_.column != column) {
        std::size_t reach = std::min(move_bytes({row, column}), gap_bytes(row, column, attribute_));
        // The cells in between can be written before the colour change or after it, so both are
        // priced. The absolute move always has a finite cost, so the sum never takes in
        // kImpossible.
        if (recolour > 0) reach = std::min(reach, gap_bytes(row, column, colours));
        bytes += reach;
      }
      bytes += recolour + cell_bytes(cell);
      attribute_ = colours;
      shown_[row - 1][column - 1] = cell;
      cursor_.row = row;
      wrote(column);
    }
  }
  if (!hidden) {
    // The screen's column may lie past the last one after a write there, so it is held to the last
    // column.
    Position to{screen.row(), std::min(screen.column(), kColumns)};
    if (cursor_.row != to.row || cursor_.column != to.column) {
      bytes += std::min(move_bytes(to), gap_bytes(to.row, to.column, attribute_));
      cursor_ = to;
    }
    int style = cursor == kinroll::model::CursorShape::underline ? 4 : 2;
    // The style is remembered across frames, even while the cursor is hidden, so it is charged
    // only when it changes.
    if (cursor_style_ != style) bytes += kCursorStyleBytes;
    cursor_style_ = style;
    if (!cursor_visible_) bytes += kVisibilityBytes;
    cursor_visible_ = true;
  }
  return bytes;
}

void RecordingTerminal::present(const kinroll::model::Screen& screen,
                                kinroll::model::CursorShape cursor, int bells) {
  kinroll::model::Frame frame = kinroll::model::render_frame(shown_, screen, cursor, bells, {});
  shown_ = std::move(frame.shown);
  // Added before the early return, so the estimate covers every presented screen, including those
  // for which the renderer wrote nothing.
  current_.lower_bound += bound_.frame(screen, cursor, bells);
  if (frame.bytes.empty()) return;
  current_.bytes += frame.bytes.size();
  ++current_.writes;
}

kinroll::system::Input RecordingTerminal::read_input(int timeout_ms) {
  // A timed read reports its timeout at once without waiting and leaves the frame open, so screens
  // presented between such polls add to the same frame. Only a negative timeout moves the script
  // on.
  if (timeout_ms >= 0) return {kinroll::system::Input::Status::timeout, {}, 0};
  close_frame();
  if (script_.empty()) return {kinroll::system::Input::Status::closed, {}, 0};
  kinroll::system::Input input{kinroll::system::Input::Status::bytes, std::move(script_.front()),
                               0};
  script_.pop_front();
  // Set after close_frame has reset the counts, so the number goes with the output this entry
  // causes and not with the output before it.
  current_.keys_read = ++keys_read_;
  return input;
}

void RecordingTerminal::close_frame() {
  // A key that changes nothing on the screen leaves no entry, so the frames can be fewer than the
  // keys; keys_read tells which key each belongs to.
  if (current_.writes > 0 || current_.lower_bound > 0) frames_.push_back(current_);
  current_ = {};
}

}  // namespace bench
