#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/renderer.h"
#include "system/terminal.h"

namespace bench {

// The fewest bytes a renderer that draws each frame's changes in reading order
// could send for it: only the cells that look different count (a blank
// shows only its background), each as its glyph's bytes, or one blank where
// it shows no ink; between two runs of them the cheapest way there (any
// cursor sequence that terminals share, or rewriting the cells in between
// when they can be written in the colours at hand); one colour change
// wherever the next cell cannot be shown in the colours in effect, carrying
// only what differs; the cursor's place, shape and visibility; the bells.
// Where a terminal cannot tell where its cursor is (after the last column)
// the bound knows no more than a renderer does. A renderer free to draw the
// runs in another order (all of one colour first) could go below it.
class LowerBound {
 public:
  std::size_t frame(const kinroll::model::Screen& screen, kinroll::model::CursorShape cursor,
                    int bells);

 private:
  struct Position {
    int row = 0;     // 0: not known
    int column = 0;  // 0: not known
  };
  std::size_t move_bytes(Position to) const;
  std::size_t gap_bytes(int row, int to_column, unsigned char attribute) const;
  std::size_t colour_bytes(unsigned char to, bool ink) const;
  void wrote(int column);

  bool first_ = true;
  kinroll::model::Screen::Grid shown_{};
  Position cursor_;
  unsigned char attribute_ = kinroll::model::kStartAttribute;
  bool cursor_visible_ = false;
  int cursor_style_ = 0;
};

// What went to the terminal between two waits for input.
struct FrameRecord {
  std::size_t bytes = 0;
  int writes = 0;
  std::size_t lower_bound = 0;
  int keys_read = 0;  // how many keys the program had read before the frame
};

// A terminal that renders every frame as the tty does (one write per present
// that has bytes to send, nothing for the last screen, which the tty leaves
// with its alternate screen) and counts, while its keys come from a script.
class RecordingTerminal final : public kinroll::system::Terminal {
 public:
  void type(std::string bytes) { script_.push_back(std::move(bytes)); }

  void present(const kinroll::model::Screen& screen, kinroll::model::CursorShape cursor,
               int bells) override;
  void present_last(const kinroll::model::Screen&, kinroll::model::CursorShape) override {}
  kinroll::system::Input read_input(int timeout_ms) override;
  bool interactive() const override { return true; }
  void finish(std::string_view) override { close_frame(); }

  const std::vector<FrameRecord>& frames() const { return frames_; }

 private:
  void close_frame();

  std::deque<std::string> script_;
  std::optional<kinroll::model::Display> shown_;
  LowerBound bound_;
  FrameRecord current_;
  int keys_read_ = 0;
  std::vector<FrameRecord> frames_;
};

}  // namespace bench
