/*
 * Runs the process terminal in child processes and judges it by what arrives at the other end.
 * PtyChild puts a child on a pseudo-terminal, feeds its output to an emulator and also keeps the
 * bytes, so a test can check the picture as well as the escape sequences. A child's findings come
 * back as its exit status, which finish() returns. Before typing, signalling or resizing, a test
 * waits for the first picture, because the child may not be ready earlier. Pipes replace the
 * pseudo-terminal in one test, and the choice by terminal type is checked without a child.
 */
#include "system/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "model/screen.h"
#include "tests/support/vterm_picture.h"

namespace kinroll::system {
namespace {

using testing_support::VirtualTerminal;

// Exit statuses of the child, each naming what went wrong there.
enum ChildStatus {
  kOk = 0,
  // The parent sees just the low eight bits of an exit status, so new values must stay below 256.
  kNotInteractive = 10,
  kNotRaw = 11,
  kModesNotRestored = 12,
  kNoKey = 13,
  kNotTerminated = 14,
  kInteractive = 15,
  kWrongInput = 16,
};

// Compares the mode flags and control characters field by field; comparing the whole structure
// would take in padding and line speeds as well.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

model::Screen prompt_screen(std::string_view text) {
  model::Screen screen;
  screen.clear();
  screen.set_color(14, 1);
  screen.locate(2, 3);
  screen.print_text(text);
  return screen;
}

// Waits for bytes in the child's terminal, ignoring the escape-timeout waits.
Input next_bytes(Terminal& terminal) {
  // Gives up after 100 waits of 100 ms, about ten seconds, which is longer than the five seconds
  // the parent allows for a step.
  for (int attempt = 0; attempt < 100; ++attempt) {
    Input input = terminal.read_input(100);
    if (input.status != Input::Status::timeout) return input;
  }
  return {};
}

// The child shows a prompt, waits for a key, shows its bytes and ends.
int present_and_read_child() {
  termios before;
  tcgetattr(STDIN_FILENO, &before);
  {
    std::unique_ptr<Terminal> terminal = open_process_terminal();
    if (!terminal->interactive()) return kNotInteractive;
    termios raw;
    tcgetattr(STDIN_FILENO, &raw);
    // ICANON, ECHO and ISIG would hold keys back until Enter, show them and turn Ctrl-C into a
    // signal. ICRNL would change Enter's carriage return into a line feed, and IXON would swallow
    // Ctrl-S and Ctrl-Q.
    if (raw.c_lflag & (ICANON | ECHO | ISIG) || raw.c_iflag & (ICRNL | IXON)) return kNotRaw;
    model::Screen screen = prompt_screen("Press a key");
    terminal->present(screen, model::CursorShape::underline, 1);
    Input input = next_bytes(*terminal);
    if (input.status != Input::Status::bytes) return kNoKey;
    screen.locate(3, 3);
    screen.print_text("Got " + input.bytes);
    terminal->present(screen, model::CursorShape::hidden, 0);
    // Holds the second picture until the parent types again. Without this wait, finish could leave
    // the alternate screen before the parent has seen the picture.
    next_bytes(*terminal);
    terminal->finish("So long");
    termios after;
    tcgetattr(STDIN_FILENO, &after);
    if (!same_modes(before, after)) return kModesNotRestored;
  }
  // Checks again after the block has destroyed the terminal: the destructor runs after finish and
  // must not disturb the modes already restored.
  termios after;
  tcgetattr(STDIN_FILENO, &after);
  return same_modes(before, after) ? kOk : kModesNotRestored;
}

int terminated_child() {
  std::unique_ptr<Terminal> terminal = open_process_terminal();
  terminal->present(prompt_screen("Waiting"), model::CursorShape::hidden, 0);
  // The parent types nothing, so the signal is what has to end this wait. If it did not, the
  // parent's finish() would kill the child after five seconds.
  Input input = terminal->read_input(-1);
  terminal->finish("");
  return input.status == Input::Status::terminated && input.signal_number == SIGTERM
             ? kOk
             : kNotTerminated;
}

int resized_child() {
  std::unique_ptr<Terminal> terminal = open_process_terminal();
  terminal->present(prompt_screen("Resize me"), model::CursorShape::hidden, 0);
  // The child presents its picture once and then sits here, so the redraw after a resize must
  // happen without another call to present. The size change must not come back as a result of its
  // own either, or the child would report kNoKey.
  Input input = next_bytes(*terminal);
  terminal->finish("");
  return input.status == Input::Status::bytes ? kOk : kNoKey;
}

// A child process on a pseudo-terminal, its output read into an emulator.
class PtyChild {
 public:
  PtyChild(const std::function<int()>& body, VirtualTerminal& screen) : screen_(screen) {
    winsize size{model::kRows, model::kColumns, 0, 0};
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    // The child leaves by _exit, so it does not run the exit handlers or flush the buffers it
    // copied from the test program.
    if (pid_ == 0) _exit(body());
    // Keeps a read from hanging when poll's announcement turns out to be empty; read_some then
    // sees EAGAIN.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyChild() {
    // Covers a test that left early on a failed ASSERT. After finish() the child is already reaped
    // and its number may belong to another process, so it must not be signalled again.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }
  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the child's output until the emulator shows what is waited for.
  bool wait_until(const std::function<bool()>& shown) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shown()) {
      // Looks once more before giving up, since the last bytes read may have completed the
      // picture.
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return shown();
    }
    return true;
  }

  // Reads everything up to the child's end; its exit status.
  int finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (read_some(100)) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        break;
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // false once the child has closed the terminal.
  bool read_some(int timeout_ms) {
    pollfd in{master_, POLLIN, 0};
    // Quiet counts as still open, so the callers need their own deadlines to stop.
    if (poll(&in, 1, timeout_ms) <= 0) return true;
    char buffer[4096];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
      output_.append(buffer, count);
      screen_.feed(std::string_view(buffer, count));
      return true;
    }
    // On Linux, reading the master after the child has closed its side fails with EIO, which lands
    // here as false just like an end of file.
    return count < 0 && errno == EAGAIN;
  }

  // A reference, so the emulator has to outlive the child; the tests declare it first.
  VirtualTerminal& screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_;
};

std::string row_text(const VirtualTerminal& terminal, int row, int first_column, int length) {
  std::string text;
  for (int column = first_column; column < first_column + length; ++column) {
    // Narrowing the glyph to a char is good enough for the ASCII texts compared here, not for
    // other characters.
    text += static_cast<char>(terminal.cell(row, column).glyph);
  }
  return text;
}

TEST(ProcessTerminal, PresentsReadsAKeyAndRestoresTheTerminal) {
  VirtualTerminal screen;
  PtyChild child(present_and_read_child, screen);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_until([&] { return row_text(screen, 2, 3, 11) == "Press a key"; }));
  EXPECT_TRUE(screen.alternate_screen());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(screen.cursor_row(), 2);
  // The prompt's 11 letters start in column 3, so the cursor rests behind them in column 14.
  EXPECT_EQ(screen.cursor_column(), 14);
  EXPECT_EQ(screen.bells(), 1);
  testing_support::PictureCell cell = screen.cell(2, 3);
  EXPECT_EQ(cell.foreground, 14);
  EXPECT_EQ(cell.background, 1);
  termios raw;
  // On Linux the master reports the modes of the child's side, so the parent can see raw mode for
  // itself.
  ASSERT_EQ(tcgetattr(child.master(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

  child.type("x");
  ASSERT_TRUE(child.wait_until([&] { return row_text(screen, 3, 3, 5) == "Got x"; }));
  EXPECT_FALSE(screen.cursor_visible());
  child.type("q");
  EXPECT_EQ(child.finish(), kOk);
  EXPECT_FALSE(screen.alternate_screen());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(row_text(screen, 1, 1, 7), "So long") << "the farewell stays on the main screen";
  // The emulator takes the cursor's modes back with the main screen, so they are read as bytes.
  std::string ending = child.output().substr(child.output().rfind("Got x"));
  // The sequences leave the alternate screen, turn autowrap on, reset the cursor's shape and show
  // the cursor. The search starts at the last picture, so bytes sent while opening cannot satisfy
  // it.
  for (std::string_view mode : {"\x1b[?1049l", "\x1b[?7h", "\x1b[0 q", "\x1b[?25h"}) {
    EXPECT_NE(ending.find(mode), std::string::npos) << testing::PrintToString(std::string(mode));
  }
  // The farewell must come after the switch, or it would be drawn on the alternate screen and
  // vanish with it.
  EXPECT_LT(ending.find("\x1b[?1049l"), ending.find("So long"));
  std::string opening = child.output().substr(0, child.output().find("Press a key"));
  EXPECT_NE(opening.find("\x1b[?7l"), std::string::npos) << "autowrap off";
}

TEST(ProcessTerminal, SigtermEndsTheWaitForInput) {
  VirtualTerminal screen;
  PtyChild child(terminated_child, screen);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_until([&] { return row_text(screen, 2, 3, 7) == "Waiting"; }));
  // The visible picture proves that the terminal is open. A signal sent before that could meet its
  // default action and end the child.
  kill(child.pid(), SIGTERM);
  EXPECT_EQ(child.finish(), kOk);
  EXPECT_FALSE(screen.alternate_screen());
}

TEST(ProcessTerminal, ResizeRedrawsCentredAtOnce) {
  // The emulator has its final size from the start, while the child is first told kRows by
  // kColumns and so draws at the top left.
  VirtualTerminal screen(31, 100);
  PtyChild child(resized_child, screen);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_until([&] { return row_text(screen, 2, 3, 9) == "Resize me"; }));
  winsize size{31, 100, 0, 0};
  // Setting a new size on the master makes the kernel send SIGWINCH to the terminal's foreground
  // processes.
  ASSERT_EQ(ioctl(child.master(), TIOCSWINSZ, &size), 0);
  // The picture moves by half of the room gained: 31 rows against 25 give 3, and 100 columns
  // against 80 give 10.
  EXPECT_TRUE(child.wait_until([&] { return row_text(screen, 2 + 3, 3 + 10, 9) == "Resize me"; }));
  EXPECT_EQ(row_text(screen, 2, 3, 9), "         ") << "the old picture is gone";
  child.type("x");
  EXPECT_EQ(child.finish(), kOk);
}

// std::terminate runs no destructor and no ending: the terminal is given back all the same.
TEST(ProcessTerminal, TerminateGivesTheTerminalBack) {
  VirtualTerminal screen;
  PtyChild child(
      [] {
        std::unique_ptr<Terminal> terminal = open_process_terminal();
        terminal->present(prompt_screen("Doomed"), model::CursorShape::underline, 0);
        std::terminate();
        return kOk;
      },
      screen);
  ASSERT_TRUE(child.started());
  // An abort is death by signal, for which finish() returns -1. The kOk behind std::terminate
  // would come back only if that call returned.
  EXPECT_NE(child.finish(), kOk) << "ended by the abort";
  EXPECT_FALSE(screen.alternate_screen());
  EXPECT_TRUE(screen.cursor_visible());
  termios after{};
  ASSERT_EQ(tcgetattr(child.master(), &after), 0);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  std::size_t drawn = child.output().rfind("Doomed");
  ASSERT_NE(drawn, std::string::npos) << "the screen was drawn first";
  std::string ending = child.output().substr(drawn);
  for (std::string_view mode : {"\x1b[?1049l", "\x1b[?7h", "\x1b[0 q", "\x1b[?25h"}) {
    EXPECT_NE(ending.find(mode), std::string::npos) << testing::PrintToString(std::string(mode));
  }
}

// stdin a pipe, stdout and stderr pipes too.
TEST(ProcessTerminal, WithoutATtyKeysComeFromStdinAndNothingIsDrawn) {
  int in[2], out[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The child must close its copy of in[1]: while any writing end is open, the pipe does not end
    // and the second read could not report closed.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::unique_ptr<Terminal> terminal = open_process_terminal();
    if (terminal->interactive()) _exit(kInteractive);
    terminal->present(prompt_screen("Invisible"), model::CursorShape::underline, 3);
    Input first = terminal->read_input(5000);
    Input second = terminal->read_input(5000);
    terminal->finish("*Break*");
    bool right = first.status == Input::Status::bytes && first.bytes == "abc" &&
                 second.status == Input::Status::closed;
    _exit(right ? kOk : kWrongInput);
  }
  // The parent gives up its copies of the child's ends. With out[1] or err[1] still open here,
  // drain would wait forever for the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ASSERT_EQ(write(in[1], "abc", 3), 3);
  // Ends the child's input after the three bytes, which is what its second read has to report.
  close(in[1]);
  int status = 0;
  // Waiting before draining works because the expected output is a few bytes that fit in a pipe; a
  // child with more to write could block.
  waitpid(pid, &status, 0);
  auto drain = [](int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    close(fd);
    return text;
  };
  EXPECT_EQ(drain(out[0]), "");
  // Without a terminal the farewell goes to the error stream with a line feed added, and standard
  // output stays empty even though a picture and three bells were asked for.
  EXPECT_EQ(drain(err[0]), "*Break*\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kOk);
}

// A terminal without an alternate screen is known by its family's whole name
// or a variant of it; a name that only begins the same is another terminal.
TEST(ProcessTerminal, OnlyTerminalsWithoutAnAlternateScreenKeepTheLastScreen) {
  struct Case {
    std::string_view type;
    bool keeps;
  };
  // A dash may follow the family name, as in "linux-16color", but further letters may not, as in
  // "linuxish". The vt family needs its number: "vt" alone and "vte-256color" are both turned
  // down.
  for (Case c : {Case{"linux", true}, Case{"linux-16color", true}, Case{"vt52", true},
                 Case{"vt100", true}, Case{"vt220-8bit", true}, Case{"vt520", true},
                 Case{"vte-256color", false}, Case{"vt", false}, Case{"linuxish", false},
                 Case{"xterm-256color", false}, Case{"", false}}) {
    EXPECT_EQ(keeps_last_screen(c.type), c.keeps) << c.type;
  }
}

}  // namespace
}  // namespace kinroll::system
