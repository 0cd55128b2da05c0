#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/renderer.h"
#include "system/terminal.h"

namespace bench {

// What went to the terminal between two waits for input.
struct FrameRecord {
  std::size_t bytes = 0;
  int writes = 0;
  // Glyph bytes of the changed cells plus one cursor move per run of them.
  std::size_t lower_bound = 0;
};

// The glyph bytes of the changed cells of `after`, plus the shortest cursor
// position sequence for the first cell of every run of changed cells in a row.
std::size_t lower_bound_bytes(const console::Screen::Grid& before,
                              const console::Screen::Grid& after);

// A terminal that renders every frame as the tty does (one write per present
// that has bytes to send) and counts, while its keys come from a script.
class RecordingTerminal final : public console::Terminal {
 public:
  void type(std::string bytes) { script_.push_back(std::move(bytes)); }

  void present(const console::Screen& screen, console::CursorShape cursor, int bells) override;
  console::Input read_input(int timeout_ms) override;
  bool interactive() const override { return true; }
  void finish(std::string_view) override { close_frame(); }

  const std::vector<FrameRecord>& frames() const { return frames_; }

 private:
  void close_frame();

  std::deque<std::string> script_;
  std::optional<console::Display> shown_;
  console::Screen::Grid shown_cells_{};  // what the terminal shows; blank at first
  FrameRecord current_;
  std::vector<FrameRecord> frames_;
};

}  // namespace bench
