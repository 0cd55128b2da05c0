#include "bench/recording_terminal.h"

#include "model/code_page.h"

namespace bench {
namespace {

std::size_t glyph_bytes(unsigned char code) { return console::code_page_437().utf8(code).size(); }

// ESC [ H, ESC [ r H or ESC [ r ; c H.
std::size_t cup_bytes(int row, int column) {
  if (row == 1 && column == 1) return 3;
  std::size_t bytes = 3 + std::to_string(row).size();
  if (column != 1) bytes += 1 + std::to_string(column).size();
  return bytes;
}

}  // namespace

std::size_t lower_bound_bytes(const console::Screen::Grid& before,
                              const console::Screen::Grid& after) {
  std::size_t bytes = 0;
  for (int row = 0; row < console::kRows; ++row) {
    bool in_run = false;
    for (int column = 0; column < console::kColumns; ++column) {
      const console::Cell& cell = after[row][column];
      if (cell == before[row][column]) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += cup_bytes(row + 1, column + 1);
      in_run = true;
      bytes += glyph_bytes(cell.code);
    }
  }
  return bytes;
}

void RecordingTerminal::present(const console::Screen& screen, console::CursorShape cursor,
                                int bells) {
  console::Frame frame = console::render_frame(shown_, screen, cursor, bells, {});
  shown_ = std::move(frame.shown);
  if (frame.bytes.empty()) return;
  current_.bytes += frame.bytes.size();
  ++current_.writes;
  current_.lower_bound += lower_bound_bytes(shown_cells_, screen.cells());
  shown_cells_ = screen.cells();
}

console::Input RecordingTerminal::read_input(int timeout_ms) {
  if (timeout_ms >= 0) return {console::Input::Status::timeout, {}, 0};
  close_frame();
  if (script_.empty()) return {console::Input::Status::closed, {}, 0};
  console::Input input{console::Input::Status::bytes, std::move(script_.front()), 0};
  script_.pop_front();
  return input;
}

void RecordingTerminal::close_frame() {
  if (current_.writes > 0) frames_.push_back(current_);
  current_ = {};
}

}  // namespace bench
