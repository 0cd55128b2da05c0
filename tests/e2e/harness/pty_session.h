#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/programs.h"
#include "tests/support/picture.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

struct TerminalEvents;

using std::chrono::milliseconds;

// Long enough for a loaded machine; only a failing wait ever takes this long.
inline constexpr milliseconds kPatience{4000};

struct Launch {
  std::string program;  // path of the binary
  std::vector<std::string> arguments;
  std::filesystem::path directory;
  int rows = 25;
  int columns = 80;
  // "2026-05-07 10:00:00": the program's clock starts there (libfaketime).
  std::string fake_time;
  std::vector<std::string> environment;  // more NAME=value entries
  // Keys typed while the shell starts the program: in the terminal's queue,
  // taken by its settings as found (lines, CR as LF), before the program runs.
  std::string typed_ahead;
};

// The environment a launched program gets: the harness's own entries (the
// clock set by libfaketime where fake_time is given), then the launch's.
std::vector<std::string> launch_environment(const Launch& launch);

// In a child process: with no signal blocked or ignored, enters the launch's
// folder and runs its program there.
[[noreturn]] void exec_launch(const Launch& launch, const std::vector<std::string>& environment);

// A real program in a pseudo-terminal, its output read back by libvterm. The
// session only listens: it answers no query of the program.
class PtySession {
 public:
  explicit PtySession(const Launch& launch);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Bytes as the terminal sends them for keys (see keys.h).
  void send(std::string_view bytes);

  // Reads output until done() holds. On timeout the failure names what and shows the screen.
  testing::AssertionResult wait_until(const std::function<bool()>& done, std::string_view what,
                                      milliseconds timeout = kPatience);
  testing::AssertionResult wait_for_text(int row, int column, std::string_view text,
                                         milliseconds timeout = kPatience);
  // Until screen_text(picture()) is exactly expected; on timeout the differing lines.
  testing::AssertionResult wait_for_screen(std::string_view expected,
                                           milliseconds timeout = kPatience);
  testing::AssertionResult wait_for_quiet(milliseconds quiet = milliseconds{60},
                                          milliseconds timeout = kPatience);
  // Until the program has ended and all it wrote has been read (the pty hands
  // the last bytes on a moment after the exit).
  testing::AssertionResult wait_for_exit(milliseconds timeout = kPatience);

  bool running() const { return running_; }
  // The exit status after a normal exit, -1 while running, 128 + signal after a signal.
  int exit_status() const { return exit_status_; }
  pid_t pid() const { return pid_; }
  void signal(int signal_number);
  // Changes the window size; the program receives SIGWINCH.
  void resize(int rows, int columns);

  // The 80x25 cells from (top_row, left_column) of the terminal, cursor
  // relative to that corner.
  testing_support::Picture picture(int top_row = 1, int left_column = 1);
  // One terminal row as UTF-8, trailing blanks dropped (any terminal size).
  std::string row_text(int row);
  int cursor_row();
  int cursor_column();
  bool cursor_visible() const { return cursor_visible_; }
  // DECSCUSR as libvterm reports it: 1 block, 2 underline, 3 bar.
  int cursor_shape() const { return cursor_shape_; }
  bool alternate_screen() const { return alternate_screen_; }
  int bells() const { return bells_; }

  // Every byte the program has written so far.
  const std::string& raw_output() const { return raw_output_; }
  // The pty's settings when the program started, and now.
  const termios& initial_termios() const { return initial_termios_; }
  termios current_termios() const;
  // The process group the terminal's signal keys would reach (a shell's job).
  pid_t foreground_group() const;
  winsize window_size() const;

 private:
  friend struct TerminalEvents;

  void start(const Launch& launch);
  // Writes keys to a terminal no program reads yet; they must end a line.
  void type_ahead(std::string_view keys);
  // Feeds what arrives within timeout to the terminal; false when nothing came.
  bool pump(milliseconds timeout);
  void reap(int options);
  std::string failure_text(std::string_view what);

  int master_ = -1;
  int slave_ = -1;  // kept open so the settings stay readable after the exit
  pid_t pid_ = -1;
  bool running_ = false;
  int exit_status_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  bool alternate_screen_ = false;
  int bells_ = 0;
  std::string raw_output_;
  termios initial_termios_{};
};

// The settings that stty shows, one flag word or control character per line.
std::string describe(const termios& settings);

// What the shell shows once the program has given the terminal back: its
// output from leaving the alternate screen on; empty if it never left it.
std::string after_the_alternate_screen(const PtySession& session);

}  // namespace e2e
