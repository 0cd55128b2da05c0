/*
 * Starts a command on a pseudo-terminal and times when given output appears on its screen. The
 * constructor forks the child; the wait methods then share one loop that reads the pty, feeds the
 * bytes to libvterm and tests a condition on the resulting screen. Output is consumed only inside
 * these waits and the final drain, so the emulated screen is as recent as the last of those calls.
 * Waiting for the exit reaps the child and clears the pid, which tells the destructor that nothing
 * is left to kill.
 */
#include "bench/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace bench {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kPatienceMs = 10000;

// Runs in the forked child, so each failure leaves through _exit, which skips the exit handlers
// and stream buffers copied from the parent. The status 127 is the one a shell gives for a command
// it cannot run.
[[noreturn]] void exec_child(const std::vector<std::string>& command, const std::string& directory,
                             const std::vector<std::string>& environment) {
  if (chdir(directory.c_str()) != 0) _exit(127);
  // putenv keeps the pointer rather than a copy; the strings belong to the caller's vector, which
  // outlives the call to execvp.
  for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& command, const std::string& directory,
                       const std::vector<std::string>& environment)
    : name_(command.empty() ? std::string() : command.front()) {
  vterm_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm_, 1);
  vterm_screen_reset(vterm_obtain_screen(vterm_), 1);
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  // Taken before forkpty so that a start-up time includes the fork and the exec. The window size
  // goes in with the fork, so the program finds 25 rows and 80 columns from its first query.
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) exec_child(command, directory, environment);
}

PtyProgram::~PtyProgram() {
  // The test matters beyond tidiness: after wait_for_exit the pid is -1, and kill with -1 would
  // signal every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

template <typename Done>
std::optional<Clock::time_point> PtyProgram::read_until(const Done& done, int timeout_ms) {
  // A condition that already holds returns the present time, not the time its bytes came in, so a
  // wait should begin before the output it is meant to time.
  if (done()) return Clock::now();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[65536];
  while (Clock::now() < deadline) {
    pollfd in{master_, POLLIN, 0};
    // Polling in slices of 10 ms lets the loop look at the deadline again while the program is
    // silent.
    if (poll(&in, 1, 10) <= 0) continue;
    ssize_t count = read(master_, buffer, sizeof buffer);
    // The clock is read before the bytes are parsed, so the time libvterm and the check take is
    // not charged to the program.
    Clock::time_point arrived = Clock::now();
    if (count < 0 && errno == EINTR) continue;
    // End of file or an error such as EIO means the program has gone; the caller gets the same
    // empty result as after a timeout.
    if (count <= 0) break;
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(count));
    if (done()) return arrived;
  }
  return std::nullopt;
}

Clock::time_point PtyProgram::wait_for_text(std::string_view text) {
  auto arrived = read_until([&] { return row_contains(text); }, kPatienceMs);
  if (!arrived) throw std::runtime_error("gave up waiting for " + std::string(text));
  return *arrived;
}

Clock::time_point PtyProgram::wait_for_all(const std::vector<std::string>& texts) {
  auto all_shown = [&] {
    // The texts must all be on the screen at the same moment; one that showed earlier and was
    // overwritten does not count.
    return std::all_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return row_contains(text); });
  };
  auto arrived = read_until(all_shown, kPatienceMs);
  if (!arrived) throw std::runtime_error("gave up waiting for " + texts.back());
  return *arrived;
}

Clock::time_point PtyProgram::wait_for_row(int row, std::string_view text) {
  auto shows = [&] { return row_text(row).find(text) != std::string::npos; };
  auto arrived = read_until(shows, kPatienceMs);
  if (!arrived) throw std::runtime_error("gave up waiting for " + std::string(text));
  return *arrived;
}

bool PtyProgram::shows_within(std::string_view text, int timeout_ms) {
  return read_until([&] { return row_contains(text); }, timeout_ms).has_value();
}

Clock::time_point PtyProgram::wait_for_cell(int row, int column, char32_t character) {
  auto arrived = read_until([&] { return cell(row, column) == character; }, kPatienceMs);
  if (!arrived) throw std::runtime_error("gave up waiting for an echo");
  return *arrived;
}

void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot write to the pty");
    // A pty may accept only part of the bytes, so the rest is offered again until none is left.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyProgram::answer(std::string_view prompt, std::string_view keys) {
  wait_for_text(prompt);
  send(keys);
}

int PtyProgram::wait_for_exit() {
  char buffer[65536];
  // The output is drained before waitpid because a program blocked on a full pty would never reach
  // its exit.
  for (;;) {
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, kPatienceMs) <= 0) break;
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) break;  // EIO once the program and its terminal are gone
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(count));
  }
  int status = 0;
  int exit_status = -1;
  if (waitpid(pid_, &status, 0) == pid_) {
    // A program killed by signal 9 gives 137, for example.
    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_ = -1;
  return exit_status;
}

char32_t PtyProgram::cell(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts rows and columns from 0, callers from 1. An empty cell holds character 0 and
  // is reported as a space.
  vterm_screen_get_cell(vterm_obtain_screen(vterm_), VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

// The text of rows, in one call into the terminal: the checks run after every
// read, and a slow one would hold up the reads of the bytes after it.
std::string PtyProgram::rows_text(int first_row, int last_row) const {
  // Allows four bytes of UTF-8 per cell and one for a line feed: 321 bytes a row, 8025 for the
  // whole screen. The end row of the rectangle is exclusive, so the last row goes in without
  // subtracting 1.
  std::string text(static_cast<std::size_t>((last_row - first_row + 1) * (kColumns * 4 + 1)), '\0');
  VTermRect rect{first_row - 1, last_row, 0, kColumns};
  text.resize(vterm_screen_get_text(vterm_obtain_screen(vterm_), text.data(), text.size(), rect));
  return text;
}

std::string PtyProgram::row_text(int row) const { return rows_text(row, row); }

bool PtyProgram::row_contains(std::string_view text) const {
  // Line feeds separate the rows in this text, so a text that wraps from one row to the next is
  // not found.
  return rows_text(1, kRows).find(text) != std::string::npos;
}

}  // namespace bench
