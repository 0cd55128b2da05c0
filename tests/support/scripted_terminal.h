#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "model/screen.h"
#include "system/terminal.h"

namespace testing_support {

// A terminal whose keys come from a script: each chunk of bytes arrives as one
// read, after a pause longer than any bounded wait, and the input ends when the
// script does. It keeps the last frame shown.
class ScriptedTerminal : public kinroll::system::Terminal {
 public:
  explicit ScriptedTerminal(bool interactive = true) : interactive_(interactive) {}

  // Bytes that arrive together, as one read.
  void type(std::string_view bytes);
  // Each byte as a read of its own, as a person types.
  void type_slowly(std::string_view bytes);
  // Bytes that arrive while the screen is hidden by the size notice.
  void type_unseen(std::string_view bytes);
  // SIGTERM or SIGHUP arriving at that point of the script.
  void signal(int signal_number);

  void present(const kinroll::model::Screen& screen, kinroll::model::CursorShape cursor,
               int bells) override;
  kinroll::system::Input read_input(int timeout_ms) override;
  bool interactive() const override { return interactive_; }
  void finish(std::string_view farewell) override;

  const kinroll::model::Screen& shown() const { return shown_; }
  kinroll::model::CursorShape cursor() const { return cursor_; }
  int bells() const { return bells_; }
  int frames() const { return frames_; }
  bool finished() const { return finished_; }
  const std::string& farewell() const { return farewell_; }
  std::size_t unread_chunks() const { return script_.size(); }

 private:
  bool interactive_;
  std::deque<kinroll::system::Input> script_;
  kinroll::model::Screen shown_;
  kinroll::model::CursorShape cursor_ = kinroll::model::CursorShape::hidden;
  int bells_ = 0;
  int frames_ = 0;
  bool finished_ = false;
  std::string farewell_;
};

}  // namespace testing_support
