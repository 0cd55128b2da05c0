#include "system/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/failure.h"
#include "system/posix.h"

extern char** environ;

namespace kinroll::system {
namespace {

// Our environment, with the child's messages in the untranslated form that
// callers read back.
std::vector<std::string> child_environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::string_view name = variable.substr(0, variable.find('='));
    if (name == "LC_ALL" || name == "LC_MESSAGES" || name == "LANG" || name == "LANGUAGE") {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.emplace_back("LC_ALL=C");
  return variables;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// SIGPIPE blocked while the input is written, so a child that exits before
// reading it cannot end the program; a SIGPIPE that the write raised is taken back.
// The programs themselves ignore SIGPIPE from the start (run_program), so there
// this changes nothing; it is for a caller that keeps the default action, as the
// tests do when they print through a stand-in lp.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_mask_);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;
  ~SigpipeBlocked() {
    if (!was_pending_) {
      timespec no_wait{};
      while (sigtimedwait(&pipe_, nullptr, &no_wait) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t old_mask_;
  bool was_pending_ = false;
};

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

volatile sig_atomic_t ending_signal = 0;  // the last ending signal while a child ran

void note_ending(int number) { ending_signal = number; }

// While it lives, the ending signals are noted here instead of where the
// program keeps them, and are held back except inside the wait, so that one
// arriving just before the wait still ends it.
class EndingSignalsNoted {
 public:
  EndingSignalsNoted() {
    ending_signal = 0;
    sigset_t held;
    sigemptyset(&held);
    struct sigaction action {};
    action.sa_handler = note_ending;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaddset(&held, kEndingSignals[i]);
      sigaction(kEndingSignals[i], &action, &saved_[i]);
    }
    pthread_sigmask(SIG_BLOCK, &held, &old_mask_);
  }
  EndingSignalsNoted(const EndingSignalsNoted&) = delete;
  EndingSignalsNoted& operator=(const EndingSignalsNoted&) = delete;
  ~EndingSignalsNoted() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &saved_[i], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

  // The mask to wait under: the one now in force with the ending signals let
  // through, so that a signal held back since (SIGPIPE) stays held.
  static sigset_t wait_mask() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int number : kEndingSignals) sigdelset(&mask, number);
    return mask;
  }
  int noted() const { return ending_signal; }

 private:
  struct sigaction saved_[std::size(kEndingSignals)]{};
  sigset_t old_mask_;
};

// A program's stderr as it arrives, its beginning and its last line kept.
class ErrorsKept {
 public:
  void add(std::string_view bytes) {
    std::size_t room = kErrorsKept - std::min(head_.size(), kErrorsKept);
    head_.append(bytes.substr(0, room));
    bytes.remove_prefix(std::min(room, bytes.size()));
    if (bytes.empty()) return;
    cut_ += bytes.size();
    tail_.append(bytes);
    // The window keeps at least the last kErrorsKept bytes, from which the
    // last line is taken.
    if (tail_.size() > 2 * kErrorsKept) tail_.erase(0, tail_.size() - kErrorsKept);
  }

  std::string text() const {
    if (cut_ == 0) return head_;
    std::string_view tail = tail_;
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.remove_suffix(1);
    std::size_t line_end = tail.rfind('\n');
    std::string_view last = line_end == std::string_view::npos ? tail : tail.substr(line_end + 1);
    last = last.substr(last.size() - std::min(last.size(), kErrorsKept));
    std::size_t dropped = cut_ - last.size();
    std::string text = head_;
    if (!text.ends_with('\n')) text += '\n';
    text += "[" + std::to_string(dropped) + " more bytes of messages cut]\n";
    return text + std::string(last);
  }

 private:
  std::string head_;
  std::string tail_;     // the latest bytes past the head
  std::size_t cut_ = 0;  // bytes past the head
};

// Takes up to `reads` reads of what the errors pipe holds; false at its end
// (or on a read error). One read at a time in the wait, so that a flood of
// messages cannot hold off the time limit or a signal; a few more once the
// program has ended, for what a full pipe still held, but never waiting on a
// program it left behind that goes on writing.
bool read_errors(int fd, ErrorsKept& errors, int reads) {
  char buffer[65536];
  while (reads > 0) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 && errno == EAGAIN;
    errors.add({buffer, static_cast<std::size_t>(got)});
    --reads;
  }
  return true;
}

// Reads after the end: more than the largest pipe holds (1 MiB).
constexpr int kReadsAfterTheEnd = 32;

int reap(pid_t pid) {
  int status = 0;
  posix::retry_interrupted([&] { return ::waitpid(pid, &status, 0); });
  return status;
}

// Ends a child that is to be given up: asked first, killed if it lingers.
int end_child(pid_t pid, int pidfd) {
  ::kill(pid, SIGTERM);
  pollfd exited{pidfd, POLLIN, 0};
  if (posix::retry_interrupted([&] { return ::poll(&exited, 1, 1000); }) <= 0) {
    ::kill(pid, SIGKILL);
  }
  return reap(pid);
}

// Writes the input as the child takes it, reads its errors as they come, and
// waits for the child's end, the time limit or an ending signal, whichever
// comes first. Without a pidfd (an old kernel) the end of its errors stands
// for its end.
void supervise(pid_t pid, int input_fd, int errors_fd, std::string_view input,
               std::chrono::milliseconds time_limit, const EndingSignalsNoted& signals,
               ChildResult& result) {
  posix::FileDescriptor input_end(input_fd);
  posix::FileDescriptor errors_end(errors_fd);
  posix::FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  ErrorsKept errors;
  ::fcntl(input_end.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(errors_end.get(), F_SETFL, O_NONBLOCK);
  if (input.empty()) input_end.reset();
  const sigset_t wait_mask = EndingSignalsNoted::wait_mask();
  auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    if (int number = signals.noted()) {
      end_child(pid, pidfd.get());
      throw model::Terminated{number};
    }
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      input_end.reset();
      result.status = end_child(pid, pidfd.get());
      if (errors_end.valid()) read_errors(errors_end.get(), errors, kReadsAfterTheEnd);
      result.errors = errors.text();
      return;
    }
    timespec wait{static_cast<time_t>(left.count() / 1000000000), left.count() % 1000000000};
    // poll passes over a descriptor below zero: one closed, or no pidfd.
    pollfd fds[3] = {{pidfd.get(), POLLIN, 0},
                     {errors_end.get(), POLLIN, 0},
                     {input_end.valid() ? input_end.get() : -1, POLLOUT, 0}};
    int ready = ::ppoll(fds, 3, &wait, &wait_mask);
    if (ready < 0) continue;  // a signal: noted above
    if (fds[1].revents != 0 && !read_errors(errors_end.get(), errors, 1)) {
      errors_end.reset();
      if (!pidfd.valid()) break;
    }
    if (fds[0].revents != 0) break;
    if (input_end.valid() && fds[2].revents != 0) {
      ssize_t wrote = ::write(input_end.get(), input.data(), input.size());
      if (wrote > 0) input.remove_prefix(static_cast<std::size_t>(wrote));
      if (wrote < 0 && errno != EAGAIN && errno != EINTR) result.input_taken = false;
      if (input.empty() || !result.input_taken) input_end.reset();
    }
  }
  if (!input.empty()) result.input_taken = false;
  input_end.reset();
  // What it wrote before it ended; a program it left behind may hold the
  // pipe open, so what is there now is all that is waited for.
  if (errors_end.valid()) read_errors(errors_end.get(), errors, kReadsAfterTheEnd);
  result.errors = errors.text();
  result.status = reap(pid);
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t got = posix::retry_interrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

class SpawnSetup {
 public:
  SpawnSetup(int input, int output, int errors) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO);
    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

bool is_executable_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ChildResult::succeeded() const {
  return spawn_error == 0 && input_taken && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ChildResult::ending() const {
  if (spawn_error != 0) return std::strerror(spawn_error);
  if (timed_out) return "gave no answer within the time limit";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return input_taken ? "" : "left before it had read the whole job";
}

namespace {

ChildResult not_started(int error) {
  ChildResult result;
  result.spawn_error = error;
  return result;
}

// Runs the program with `stdin_end` as its stdin (closed here once it has
// started), writing `input` to `input_end` (none for no input) as it reads.
ChildResult run_with_input(const std::string& path, const std::vector<std::string>& arguments,
                           posix::FileDescriptor stdin_end, posix::FileDescriptor input_end,
                           std::string_view input, std::chrono::milliseconds time_limit) {
  ChildResult result;
  int ends[2];
  posix::FileDescriptor output(::memfd_create("child-output", MFD_CLOEXEC));
  if (output.get() < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
    result.spawn_error = errno;
    return result;
  }
  posix::FileDescriptor errors_reading(ends[0]);
  posix::FileDescriptor errors(ends[1]);

  std::vector<std::string> argv = arguments;
  std::vector<std::string> environment = child_environment();
  SpawnSetup setup(stdin_end.get(), output.get(), errors.get());
  EndingSignalsNoted signals;
  pid_t pid = 0;
  result.spawn_error = posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(),
                                   pointers_to(argv).data(), pointers_to(environment).data());
  stdin_end.reset();
  errors.reset();
  if (result.spawn_error != 0) return result;

  {
    SigpipeBlocked blocked;
    supervise(pid, input_end.release(), errors_reading.release(), input, time_limit, signals,
              result);
  }
  result.output = read_all(output.get());
  return result;
}

}  // namespace

ChildResult run_child(const std::string& path, const std::vector<std::string>& arguments,
                      std::string_view input, std::chrono::milliseconds time_limit) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return not_started(errno);
  return run_with_input(path, arguments, posix::FileDescriptor(ends[0]),
                        posix::FileDescriptor(ends[1]), input, time_limit);
}

ChildResult run_child_on_file(const std::string& path, const std::vector<std::string>& arguments,
                              int input_file, std::chrono::milliseconds time_limit) {
  posix::FileDescriptor own(::fcntl(input_file, F_DUPFD_CLOEXEC, 0));
  if (!own.valid() || ::lseek(input_file, 0, SEEK_SET) != 0) return not_started(errno);
  ChildResult result = run_with_input(path, arguments, std::move(own), {}, {}, time_limit);
  // The child read the file through the same open file, so where it stopped
  // is where the offset stands now.
  struct stat status;
  if (result.spawn_error == 0 && ::fstat(input_file, &status) == 0 &&
      ::lseek(input_file, 0, SEEK_CUR) < status.st_size) {
    result.input_taken = false;
  }
  return result;
}

std::optional<std::string> find_on_path(std::string_view name) {
  const char* variable = std::getenv("PATH");
  std::string_view path = variable != nullptr ? variable : "/usr/bin:/bin";
  while (!path.empty()) {
    std::size_t colon = path.find(':');
    std::string_view directory = path.substr(0, colon);
    path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
    if (directory.empty() || directory.front() != '/') continue;
    std::string candidate(directory);
    candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace kinroll::system
