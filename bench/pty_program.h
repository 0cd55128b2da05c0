#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;

namespace bench {

using Clock = std::chrono::steady_clock;

// A program in an 80x25 pseudo-terminal, its output read back by libvterm, for timing.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& command, const std::string& directory,
             const std::vector<std::string>& environment = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Just before the fork.
  Clock::time_point started() const { return started_; }

  // Reads until some row shows the text; the arrival of the bytes that showed it.
  // Throws on a timeout or an exit before.
  Clock::time_point wait_for_text(std::string_view text);
  // Reads until every one of the texts shows on some row.
  Clock::time_point wait_for_all(const std::vector<std::string>& texts);
  // Reads until the row, counted from 1, shows the text.
  Clock::time_point wait_for_row(int row, std::string_view text);
  // The same as wait_for_text within timeout_ms; false when the text did not show.
  bool shows_within(std::string_view text, int timeout_ms);
  // Reads until the cell (row, column), counted from 1, holds the character.
  Clock::time_point wait_for_cell(int row, int column, char32_t character);

  void send(std::string_view bytes);
  // Waits for the prompt to show, then types the keys.
  void answer(std::string_view prompt, std::string_view keys);
  // Reads the rest of the output and reaps the program: its exit status, 128 +
  // the signal that ended it, or -1 when it could not be reaped.
  int wait_for_exit();
  // The program as it was started, for messages.
  const std::string& name() const { return name_; }

 private:
  // Feeds output to the terminal until done() holds; the arrival time of
  // the bytes that made it hold, or nothing when timeout_ms passed first.
  template <typename Done>
  std::optional<Clock::time_point> read_until(const Done& done, int timeout_ms);
  bool row_contains(std::string_view text) const;
  std::string rows_text(int first_row, int last_row) const;
  std::string row_text(int row) const;
  char32_t cell(int row, int column) const;

  int master_ = -1;
  pid_t pid_ = -1;
  VTerm* vterm_ = nullptr;
  Clock::time_point started_;
  std::string name_;
};

}  // namespace bench
