#include "system/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>

#include "model/renderer.h"
#include "model/screen.h"
#include "system/environment.h"
#include "system/posix.h"

namespace kinroll::system {
namespace {

// What the signal handlers noted; they can reach nothing else.
volatile sig_atomic_t terminating_signal = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stop_asked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t wake_write_fd = -1;  // the handlers write a byte here to end a poll

void note_signal(int number) {
  int saved_errno = errno;
  if (number == SIGWINCH) {
    resized = 1;
  } else if (number == SIGTSTP) {
    stop_asked = 1;
  } else if (number == SIGCONT) {
    continued = 1;
  } else {
    terminating_signal = number;
  }
  char byte = 0;
  if (wake_write_fd >= 0 && write(wake_write_fd, &byte, 1) < 0) {
    // A full pipe already holds a wake-up.
  }
  errno = saved_errno;
}

bool take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

// The signals that end a program (SIGTERM, SIGHUP, SIGINT, SIGQUIT: Ctrl-C and
// Ctrl-\ are keys in raw mode, so these come from outside) and SIGWINCH are
// noted while this lives; with job control, SIGTSTP and SIGCONT too. The
// earlier handlers come back afterwards.
class SignalWatch {
 public:
  explicit SignalWatch(bool job_control) : count_(job_control ? kSignals.size() : kEnding) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
      wake_read_.reset(ends[0]);
      wake_write_.reset(ends[1]);
      wake_write_fd = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal ends the poll at once
    for (std::size_t i = 0; i < count_; ++i) sigaction(kSignals[i], &action, &saved_[i]);
  }
  ~SignalWatch() {
    for (std::size_t i = 0; i < count_; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    wake_write_fd = -1;
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  int wake_fd() const { return wake_read_.get(); }
  void drain() const {
    char buffer[64];
    while (read(wake_read_.get(), buffer, sizeof buffer) > 0) {
    }
  }
  int terminating() const { return terminating_signal; }
  bool take_resized() const { return take(resized); }
  bool take_stop() const { return take(stop_asked); }
  bool take_continued() const { return take(continued); }

  // Stops the process as SIGTSTP does by default; returns once it goes on
  // (at once when no shell could continue it: an orphaned process group).
  void stop_process() const {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
  }

 private:
  static constexpr std::size_t kEnding = 5;  // the first ones, watched always
  static constexpr std::array<int, 7> kSignals = {SIGTERM,  SIGHUP,  SIGINT, SIGQUIT,
                                                  SIGWINCH, SIGTSTP, SIGCONT};
  std::size_t count_;
  std::array<struct sigaction, kSignals.size()> saved_{};
  posix::FileDescriptor wake_read_;
  posix::FileDescriptor wake_write_;
};

// Writes everything, waiting while a terminal opened non-blocking elsewhere
// is full; a terminal that has gone away is not an error worth stopping for.
void write_all(int fd, std::string_view bytes) {
  for (;;) {
    posix::WriteResult result = posix::write_all(fd, bytes);
    if (result.error != EAGAIN) return;
    bytes.remove_prefix(result.written);
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, 100);
  }
}

void write_farewell(std::string_view farewell) {
  if (farewell.empty()) return;
  std::string line(farewell);
  line += '\n';
  write_all(STDERR_FILENO, line);
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for bytes on fd, a terminating signal or the end of the time; the
// other signals noted are looked after on the way.
Input wait_for_input(int fd, int timeout_ms, const SignalWatch& signals,
                     const std::function<void()>& look_after) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (int number = signals.terminating()) return {Input::Status::terminated, {}, number};
    if (look_after) look_after();
    pollfd fds[2] = {{fd, POLLIN, 0}, {signals.wake_fd(), POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms < 0 ? -1 : remaining_ms(deadline));
    if (ready < 0 && errno != EINTR) return {Input::Status::closed, {}, 0};
    if (ready == 0) return {Input::Status::timeout, {}, 0};
    if (ready < 0) continue;
    if (fds[1].revents != 0) signals.drain();
    if (fds[0].revents & POLLNVAL) return {Input::Status::closed, {}, 0};
    if (fds[0].revents == 0) continue;
    char buffer[4096];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) return {Input::Status::bytes, std::string(buffer, count), 0};
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return {Input::Status::closed, {}, 0};  // end of file, or the terminal hung up
  }
}

// The terminal's modes as found, put back on every way out.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) { enter(); }
  ~RawMode() { restore(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Keeps the modes as they are now to put back, and goes raw.
  void enter() {
    if (tcgetattr(fd_, &saved_) != 0) return;
    // Keys typed before this (while the shell started the program) were
    // taken as lines: an Enter among them is already a line feed. Counted
    // before going raw, so that a Ctrl-J typed afterwards stays one.
    int queued = 0;
    if ((saved_.c_lflag & ICANON) && ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0) {
      cooked_left_ = static_cast<std::size_t>(queued);
    }
    raw_ = saved_;
    cfmakeraw(&raw_);  // no signal keys, no flow control, no CR translation, no output processing
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    again();
  }
  // Raw again, as someone may have changed the modes meanwhile (a shell while
  // the program was stopped).
  void again() { active_ = tcsetattr(fd_, TCSANOW, &raw_) == 0; }

  void restore() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    active_ = false;
  }

  // Bytes read: each line end among those typed before raw mode is Enter.
  void uncook(std::string& bytes) {
    std::size_t cooked = std::min(bytes.size(), cooked_left_);
    std::replace(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cooked), '\n', '\r');
    cooked_left_ -= cooked;
  }

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  bool active_ = false;
  std::size_t cooked_left_ = 0;  // bytes still queued from before raw mode
};

constexpr std::string_view kTakeScreen = "\x1b[?1049h\x1b[?7l\x1b[?25l";

// The terminal in use, for std::terminate: even an ending that runs no
// destructor gives the terminal back.
Terminal* terminal_in_use = nullptr;
std::terminate_handler earlier_terminate = nullptr;

[[noreturn]] void give_back_and_terminate() {
  if (terminal_in_use) terminal_in_use->finish("");
  if (earlier_terminate) earlier_terminate();
  std::abort();
}

// The terminals without an alternate screen: the Linux console and the VT
// terminals, named whole, so that vte-256color (which has one) is no VT.
constexpr std::array<std::string_view, 8> kLastScreenFamilies = {
    "linux", "vt52", "vt100", "vt102", "vt220", "vt320", "vt420", "vt520",
};

bool term_keeps_last_screen() {
  const char* type = std::getenv("TERM");
  return keeps_last_screen(type ? type : "");
}

model::TerminalSize query_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

class TtyTerminal final : public Terminal {
 public:
  explicit TtyTerminal(const model::CodePage& page)
      : page_(page), moves_(terminal_cursor_moves()), raw_mode_(STDIN_FILENO), size_(query_size()) {
    terminal_in_use = this;
    earlier_terminate = std::set_terminate(give_back_and_terminate);
  }
  ~TtyTerminal() override { finish({}); }

  void present(const model::Screen& screen, model::CursorShape cursor, int bells) override {
    if (finished_) return;
    look_after_signals();
    last_screen_ = screen;
    last_cursor_ = cursor;
    draw(bells);
  }

  // Leaving the alternate screen hides the last screen at once; where the
  // terminal has none (the Linux console, the VT terminals) it stays in view.
  void present_last(const model::Screen& screen, model::CursorShape cursor) override {
    if (!term_keeps_last_screen()) return;
    present(screen, cursor, 0);
  }

  Input read_input(int timeout_ms) override {
    if (finished_) return {Input::Status::closed, {}, 0};
    Input input = wait_for_input(STDIN_FILENO, timeout_ms, *signals_, [this] {
      if (look_after_signals()) draw(0);
    });
    raw_mode_.uncook(input.bytes);
    input.screen_hidden = model::shows_notice(size_);
    return input;
  }

  bool interactive() const override { return true; }

  void finish(std::string_view farewell) override {
    if (finished_) return;
    finished_ = true;
    give_back();
    signals_.reset();
    if (terminal_in_use == this) {
      terminal_in_use = nullptr;
      std::set_terminate(earlier_terminate);
    }
    write_farewell(farewell);
  }

 private:
  // The terminal as it was found: modes, main screen, autowrap, cursor.
  void give_back() {
    std::string bytes = "\x1b[0m";
    if (screen_taken_) bytes += "\x1b[?1049l\x1b[?7h";
    screen_taken_ = false;
    if (cursor_shaped_) bytes += "\x1b[0 q";
    bytes += "\x1b[?25h";
    write_all(STDOUT_FILENO, bytes);
    raw_mode_.restore();
  }

  // Stops, continues and resizes the handlers noted; true when the whole
  // screen is to be drawn again.
  bool look_after_signals() {
    bool retake = false;
    if (signals_->take_stop()) {
      // The shell gets its terminal back as it gave it; raw mode and the
      // whole screen return when the program goes on.
      give_back();
      signals_->stop_process();
      signals_->take_continued();
      raw_mode_.enter();
      retake = true;
    }
    if (signals_->take_continued()) {
      // Stopped by SIGSTOP, which no program can catch: take the terminal again.
      raw_mode_.again();
      retake = true;
    }
    if (retake) screen_taken_ = false;  // taken again with the redrawn screen
    bool redraw = signals_->take_resized() || retake;
    if (redraw) {
      size_ = query_size();
      shown_.reset();
    }
    return redraw;
  }

  void draw(int bells) {
    if (!last_screen_) return;
    model::Frame frame =
        model::render_frame(shown_, *last_screen_, last_cursor_, bells, size_, page_, moves_);
    if (!screen_taken_) {
      // The alternate screen, autowrap off (so that a character in the bottom
      // right corner never scrolls) and no cursor, in the same write as the
      // first frame: the screen appears in one piece.
      frame.bytes.insert(0, kTakeScreen);
      screen_taken_ = true;
    }
    if (!frame.bytes.empty()) write_all(STDOUT_FILENO, frame.bytes);
    shown_ = std::move(frame.shown);
    if (shown_->cursor_style != 0) cursor_shaped_ = true;
  }

  const model::CodePage& page_;
  model::CursorMoves moves_;
  RawMode raw_mode_;
  std::optional<SignalWatch> signals_{std::in_place, true};
  model::TerminalSize size_;
  std::optional<model::Display> shown_;  // none: the next frame draws everything
  std::optional<model::Screen> last_screen_;
  model::CursorShape last_cursor_ = model::CursorShape::hidden;
  bool screen_taken_ = false;   // the alternate screen is in use; it goes with the first frame
  bool cursor_shaped_ = false;  // a cursor shape was sent and must be reset
  bool finished_ = false;
};

// Keys from a pipe or file; nothing is drawn.
class StreamTerminal final : public Terminal {
 public:
  void present(const model::Screen&, model::CursorShape, int) override {}

  Input read_input(int timeout_ms) override {
    if (finished_) return {Input::Status::closed, {}, 0};
    return wait_for_input(STDIN_FILENO, timeout_ms, *signals_, {});
  }

  bool interactive() const override { return false; }

  void finish(std::string_view farewell) override {
    if (finished_) return;
    finished_ = true;
    signals_.reset();
    write_farewell(farewell);
  }

 private:
  std::optional<SignalWatch> signals_{std::in_place, false};
  bool finished_ = false;
};

}  // namespace

bool keeps_last_screen(std::string_view type) {
  return of_terminal_family(type, kLastScreenFamilies);
}

bool process_has_terminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<Terminal> open_process_terminal(const model::CodePage& page) {
  if (process_has_terminal()) return std::make_unique<TtyTerminal>(page);
  return std::make_unique<StreamTerminal>();
}

}  // namespace kinroll::system
