/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm emulator, whose cells
 * the tests then read. The constructor sets up the emulator, then opens the pty and forks. Nothing
 * is read in the background: output, bells, cursor state and the program's exit are noticed only
 * while pump() runs, which the wait functions call in a loop. Rows and columns are 1-based for
 * callers and 0-based inside libvterm. launch_environment() and exec_launch() also serve runs
 * without a terminal.
 */
#include "tests/e2e/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "model/utf8.h"
#include "tests/e2e/harness/expected_screen.h"
#include "tests/e2e/harness/utf8.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kFakeTimeLibraries[] = {
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/faketime/libfaketime.so.1",
};

std::string fake_time_library() {
  for (const char* path : kFakeTimeLibraries) {
    if (access(path, R_OK) == 0) return path;
  }
  return {};
}

}  // namespace

// Starts from a fixed list rather than the test process's own environment, so the caller's locale,
// terminal type or time zone cannot change a result.
std::vector<std::string> launch_environment(const Launch& launch) {
  std::vector<std::string> environment = {
      "TERM=xterm-256color",
      "PATH=/usr/bin:/bin",
      "LANG=C.UTF-8",
      "TZ=UTC",
      "HOME=" + launch.directory.string(),
  };
  // A font lookup (fc-match) keeps its cache where the user's own run would,
  // not in the program's folder, which HOME names here.
  if (const char* cache = std::getenv("XDG_CACHE_HOME")) {
    environment.push_back(std::string("XDG_CACHE_HOME=") + cache);
  } else if (const char* home = std::getenv("HOME")) {
    environment.push_back(std::string("XDG_CACHE_HOME=") + home + "/.cache");
  }
  if (!launch.fake_time.empty()) {
    environment.push_back("LD_PRELOAD=" + fake_time_library());
    // '@' starts the clock at that moment and lets it run on.
    environment.push_back("FAKETIME=@" + launch.fake_time);
    // Leaves the monotonic clock real, so that only the calendar time is shifted.
    environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  }
  // A test's entry replaces the harness's own of the same name.
  for (const std::string& entry : launch.environment) {
    // The '=' stays in the name, so that an entry for TERM removes "TERM=..." but not
    // "TERMINFO=...".
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& own) { return own.starts_with(name); });
    environment.push_back(entry);
  }
  return environment;
}

// Called in the forked child and does not return: it ends in execve or _exit. A blocked signal
// mask and ignored signals survive execve, so both are reset first; otherwise a program started
// while SIGPIPE is held back would inherit that.
void exec_launch(const Launch& launch, const std::vector<std::string>& env) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP}) {
    ::signal(signal_number, SIG_DFL);
  }
  if (chdir(launch.directory.c_str()) != 0) {
    std::perror("chdir");
    // _exit skips the exit handlers and buffered output the child copied from the test process.
    // 126 marks a folder that could not be entered, 127 below a program that could not be started.
    _exit(126);
  }
  std::vector<char*> argv = {const_cast<char*>(launch.program.c_str())};
  for (const std::string& argument : launch.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  execve(launch.program.c_str(), argv.data(), envp.data());
  std::fprintf(stderr, "cannot run %s: %s\r\n", launch.program.c_str(), std::strerror(errno));
  _exit(127);
}

namespace {

[[noreturn]] void run_child(const Launch& launch, int slave, const std::vector<std::string>& env) {
  // A new session comes first, as only a session leader without a controlling terminal can take
  // the pty as its own. Ctrl-C and window size signals then reach the program through it.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  // When the slave already is one of descriptors 0 to 2, closing it would take away a standard
  // stream just set up.
  if (slave > 2) close(slave);
  exec_launch(launch, env);
}

// ANSI numbers have red in bit 0 and blue in bit 2, PC colours the other way round; green (2) and
// bright (8) stay put. ANSI 1 becomes 4, 9 becomes 12 and 3 becomes 6. The swap undoes itself.
int swap_red_blue(int ansi) {
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

// A default or RGB colour counts as 7, light grey on a PC; pc_background() falls back to 0, black,
// in the same way.
int pc_foreground(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || !VTERM_COLOR_IS_INDEXED(&color)) return 7;
  return swap_red_blue(color.indexed.idx & 0x0f);
}

int pc_background(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_BG(&color) || !VTERM_COLOR_IS_INDEXED(&color)) return 0;
  return swap_red_blue(color.indexed.idx & 0x0f);
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string line_difference(std::string_view expected, std::string_view actual) {
  std::vector<std::string> want = lines_of(expected), got = lines_of(actual);
  std::string out;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    std::string a = i < want.size() ? want[i] : "<none>", b = i < got.size() ? got[i] : "<none>";
    if (a != b) out += "  expected: " + a + "\n  shown:    " + b + "\n";
  }
  return out;
}

// Declared ahead because the table below needs their addresses, while their bodies need
// TerminalEvents, which comes after it.
int on_property(VTermProp property, VTermValue* value, void* user);
int on_bell(void* user);

const VTermScreenCallbacks kCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_property,
    .bell = on_bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

// Reaches the session's private state from libvterm's C callbacks.
struct TerminalEvents {
  static void property(PtySession& session, VTermProp property, const VTermValue& value) {
    if (property == VTERM_PROP_CURSORVISIBLE) session.cursor_visible_ = value.boolean;
    if (property == VTERM_PROP_CURSORSHAPE) session.cursor_shape_ = value.number;
    if (property == VTERM_PROP_ALTSCREEN) session.alternate_screen_ = value.boolean;
  }
  static void bell(PtySession& session) { ++session.bells_; }
};

namespace {

int on_property(VTermProp property, VTermValue* value, void* user) {
  TerminalEvents::property(*static_cast<PtySession*>(user), property, *value);
  return 1;
}

int on_bell(void* user) {
  TerminalEvents::bell(*static_cast<PtySession*>(user));
  return 1;
}

}  // namespace

PtySession::PtySession(const Launch& launch) {
  vterm_ = vterm_new(launch.rows, launch.columns);
  vterm_set_utf8(vterm_, 1);
  // The emulator's replies to terminal queries are dropped, so a program that asks for the cursor
  // position, say, gets no answer.
  vterm_output_set_callback(
      vterm_, [](const char*, size_t, void*) {}, nullptr);
  screen_ = vterm_obtain_screen(vterm_);
  // `this` comes back as the callbacks' user pointer, so the session must stay at this address
  // while the emulator lives.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  start(launch);
}

PtySession::~PtySession() {
  // Only a child not yet reaped is killed, as the number of a reaped one may belong to another
  // process. The blocking reap then leaves no zombie behind.
  if (running_) {
    kill(pid_, SIGKILL);
    reap(0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vterm_);
}

void PtySession::start(const Launch& launch) {
  if (!launch.fake_time.empty() && fake_time_library().empty()) {
    ADD_FAILURE() << "libfaketime is missing (scripts/install-deps test installs faketime)";
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(launch.rows);
  size.ws_col = static_cast<unsigned short>(launch.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  // Keeps the master out of programs started later by the test process, which could otherwise hold
  // this terminal open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Read before the fork, so that these are the settings the program finds and not ones it has
  // already changed.
  tcgetattr(slave_, &initial_termios_);
  if (!launch.typed_ahead.empty()) type_ahead(launch.typed_ahead);
  std::vector<std::string> environment = launch_environment(launch);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    run_child(launch, slave_, environment);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  // The parent keeps slave_ open, so the settings and window size can still be read after the
  // program ends. It also means the master sees no hangup then: the exit is found by waitpid in
  // pump().
  running_ = true;
}

void PtySession::type_ahead(std::string_view keys) {
  send(keys);
  // The pty hands the bytes to its line discipline a moment later: the
  // program must find them queued, so the start waits until a line of them
  // can be read.
  pollfd entry{slave_, POLLIN, 0};
  // A new pty is in canonical mode, where the slave turns readable once a line is complete. Keys
  // without an Enter would use up kPatience and fail here.
  if (poll(&entry, 1, static_cast<int>(kPatience.count())) != 1) {
    ADD_FAILURE() << "the keys typed ahead never reached the terminal's queue";
  }
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ADD_FAILURE() << "writing to the pty: " << std::strerror(errno);
      return;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// One step of the session: waits up to timeout for output and passes one chunk of at most 8192
// bytes to raw_output_ and the emulator. True means output was taken in, false that none was.
bool PtySession::pump(milliseconds timeout) {
  pollfd entry{master_, POLLIN, 0};
  int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  if (ready <= 0 || !(entry.revents & POLLIN)) {
    // The exit is looked for only when no output is waiting, so that what the program wrote is
    // generally read before running_ turns false.
    if (running_) reap(WNOHANG);
    return false;
  }
  char buffer[8192];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return false;
  raw_output_.append(buffer, static_cast<std::size_t>(got));
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
  vterm_screen_flush_damage(screen_);
  return true;
}

void PtySession::reap(int options) {
  int status = 0;
  // With WNOHANG a program still running gives 0, and the state stays as it was. An end by SIGTERM
  // (15) is recorded as 143.
  if (waitpid(pid_, &status, options) != pid_) return;
  running_ = false;
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

testing::AssertionResult PtySession::wait_until(const std::function<bool()>& done,
                                                std::string_view what, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a
  // timeout of zero. Slices of at most 20 ms let an exit without output be noticed soon.
  while (!done()) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds{0}) return testing::AssertionFailure() << failure_text(what);
    pump(std::min(left, milliseconds{20}));
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::wait_for_text(int row, int column, std::string_view text,
                                                   milliseconds timeout) {
  // Decoded first, as cells hold code points and not bytes; each code point is taken to fill one
  // column.
  std::u32string wanted = decode_utf8(text);
  auto shown = [&] {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      VTermScreenCell cell{};
      VTermPos position{row - 1, column - 1 + static_cast<int>(i)};
      // A position outside the terminal counts as not shown, so text running past the right edge
      // times out.
      if (!vterm_screen_get_cell(screen_, position, &cell)) return false;
      char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      if (glyph != wanted[i]) return false;
    }
    return true;
  };
  std::ostringstream what;
  what << "\"" << text << "\" at row " << row << ", column " << column;
  return wait_until(shown, what.str(), timeout);
}

testing::AssertionResult PtySession::wait_for_screen(std::string_view expected,
                                                     milliseconds timeout) {
  auto matches = [&] { return screen_text(picture()) == expected; };
  // The description is empty because this result's message is thrown away for the line by line
  // difference below.
  if (wait_until(matches, "", timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the screen did not become the expected one; differing lines:\n"
         << line_difference(expected, screen_text(picture())) << "shown:\n"
         << screen_text(picture());
}

// Each piece of output restarts the quiet period, and timeout limits the whole wait. A timeout
// shorter than quiet therefore fails even when the program writes nothing.
testing::AssertionResult PtySession::wait_for_quiet(milliseconds quiet, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto last_output = Clock::now();
  while (Clock::now() - last_output < quiet) {
    if (Clock::now() > deadline) return testing::AssertionFailure() << failure_text("quiet");
    if (pump(milliseconds{10})) last_output = Clock::now();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PtySession::wait_for_exit(milliseconds timeout) {
  auto result = wait_until([&] { return !running_; }, "the program's exit", timeout);
  // Output can still sit in the pty when the exit is noticed, so it is read until 25 ms pass
  // without any. This also happens after a timeout.
  while (pump(milliseconds{25})) {
  }
  return result;
}

void PtySession::signal(int signal_number) {
  if (running_) kill(pid_, signal_number);
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator is resized before the ioctl, which sends SIGWINCH: the program's redraw then
  // meets a screen of the new size.
  vterm_set_size(vterm_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

// Copies a window of kRows by kColumns cells whose top left corner is (top_row, left_column) of
// the terminal. Cells beyond the terminal keep the picture's defaults.
testing_support::Picture PtySession::picture(int top_row, int left_column) {
  testing_support::Picture picture;
  for (int row = 0; row < kinroll::model::kRows; ++row) {
    for (int column = 0; column < kinroll::model::kColumns; ++column) {
      VTermScreenCell cell{};
      VTermPos position{top_row - 1 + row, left_column - 1 + column};
      if (!vterm_screen_get_cell(screen_, position, &cell)) continue;
      testing_support::PictureCell& out = picture.cells[row][column];
      out.glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      out.foreground = pc_foreground(cell.fg);
      out.background = pc_background(cell.bg);
      out.blink = cell.attrs.blink;
    }
  }
  // The cursor is counted from the window's corner: with top_row 3, terminal row 5 becomes 3. A
  // cursor outside the window gives a position outside the picture.
  picture.cursor_row = cursor_row() - top_row + 1;
  picture.cursor_column = cursor_column() - left_column + 1;
  picture.cursor_visible = cursor_visible_;
  return picture;
}

std::string PtySession::row_text(int row) {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string line;
  std::size_t kept = 0;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    kinroll::model::append_utf8(line, glyph);
    // Remembers the length in bytes after the last non-blank glyph, as a glyph may take several: a
    // lone "█" keeps 3. The resize below drops the trailing blanks, and an empty row gives "".
    if (glyph != U' ') kept = line.size();
  }
  line.resize(kept);
  return line;
}

int PtySession::cursor_row() {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int PtySession::cursor_column() {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

termios PtySession::current_termios() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

pid_t PtySession::foreground_group() const { return tcgetpgrp(master_); }

winsize PtySession::window_size() const {
  winsize size{};
  ioctl(slave_, TIOCGWINSZ, &size);
  return size;
}

std::string PtySession::failure_text(std::string_view what) {
  std::ostringstream out;
  out << "timed out waiting for " << what << " (program "
      << (running_ ? "still running" : "ended with status " + std::to_string(exit_status_))
      << "); the screen:\n"
      << screen_text(picture());
  return out.str();
}

std::string after_the_alternate_screen(const PtySession& session) {
  const std::string& output = session.raw_output();
  // The last switch back counts when there are several. The returned text begins with that
  // sequence, and is empty if the program never left the alternate screen.
  std::size_t left = output.rfind("\x1b[?1049l");
  return left == std::string::npos ? "" : output.substr(left);
}

std::string describe(const termios& settings) {
  std::ostringstream out;
  out << std::hex << "iflag " << settings.c_iflag << "\noflag " << settings.c_oflag << "\ncflag "
      << settings.c_cflag << "\nlflag " << settings.c_lflag << "\nispeed " << cfgetispeed(&settings)
      << "\nospeed " << cfgetospeed(&settings) << std::dec;
  // int{} makes the control characters print as numbers; as plain characters they would put raw
  // control bytes into the text.
  for (int i = 0; i < NCCS; ++i) out << "\ncc[" << i << "] " << int{settings.c_cc[i]};
  return out.str() + "\n";
}

}  // namespace e2e
