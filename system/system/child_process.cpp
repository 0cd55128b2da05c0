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

// Writes the input as the child takes it and waits for the child's end, the
// time limit or an ending signal, whichever comes first.
void supervise(pid_t pid, int input_fd, std::string_view input,
               std::chrono::milliseconds time_limit, const EndingSignalsNoted& signals,
               ChildResult& result) {
  posix::FileDescriptor input_end(input_fd);
  posix::FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidfd.valid()) {
    result.input_taken = posix::write_all(input_end.get(), input).complete;
    input_end.reset();
    result.status = reap(pid);
    return;
  }
  ::fcntl(input_end.get(), F_SETFL, O_NONBLOCK);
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
      return;
    }
    timespec wait{static_cast<time_t>(left.count() / 1000000000), left.count() % 1000000000};
    pollfd fds[2] = {{pidfd.get(), POLLIN, 0}, {input_end.get(), POLLOUT, 0}};
    int ready = ::ppoll(fds, input_end.valid() ? 2 : 1, &wait, &wait_mask);
    if (ready < 0) continue;  // a signal: noted above
    if (fds[0].revents != 0) break;
    if (input_end.valid() && fds[1].revents != 0) {
      ssize_t wrote = ::write(input_end.get(), input.data(), input.size());
      if (wrote > 0) input.remove_prefix(static_cast<std::size_t>(wrote));
      if (wrote < 0 && errno != EAGAIN && errno != EINTR) result.input_taken = false;
      if (input.empty() || !result.input_taken) input_end.reset();
    }
  }
  if (!input.empty()) result.input_taken = false;
  input_end.reset();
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

ChildResult run_child(const std::string& path, const std::vector<std::string>& arguments,
                      std::string_view input, std::chrono::milliseconds time_limit) {
  ChildResult result;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    result.spawn_error = errno;
    return result;
  }
  posix::FileDescriptor reading(ends[0]);
  posix::FileDescriptor writing(ends[1]);
  posix::FileDescriptor output(::memfd_create("child-output", MFD_CLOEXEC));
  posix::FileDescriptor errors(::memfd_create("child-errors", MFD_CLOEXEC));
  if (output.get() < 0 || errors.get() < 0) {
    result.spawn_error = errno;
    return result;
  }

  std::vector<std::string> argv = arguments;
  std::vector<std::string> environment = child_environment();
  SpawnSetup setup(reading.get(), output.get(), errors.get());
  EndingSignalsNoted signals;
  pid_t pid = 0;
  result.spawn_error = posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(),
                                   pointers_to(argv).data(), pointers_to(environment).data());
  reading.reset();
  if (result.spawn_error != 0) return result;

  {
    SigpipeBlocked blocked;
    supervise(pid, writing.release(), input, time_limit, signals, result);
  }
  result.output = read_all(output.get());
  result.errors = read_all(errors.get());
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
