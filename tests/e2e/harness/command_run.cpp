#include "tests/e2e/harness/command_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace e2e {
namespace {

// A write into a pipe the program has closed raises SIGPIPE, which would end
// the test program: it is blocked around the run, and one it raised is taken
// back before the mask is restored.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before_);
  }
  ~SigpipeHeld() {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    const timespec now{};
    while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t before_{};
};

// No input: stdin is /dev/null, as a program started by cron has it.
CommandResult run(const Launch& launch, std::optional<std::string_view> input,
                  milliseconds patience) {
  CommandResult result;
  int in[2] = {-1, -1}, out[2], err[2];
  if ((input && pipe2(in, O_CLOEXEC) != 0) || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  SigpipeHeld held;
  std::vector<std::string> environment = launch_environment(launch);
  pid_t pid = fork();
  if (pid == 0) {
    int source = input ? in[0] : open("/dev/null", O_RDONLY);
    dup2(source, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    exec_launch(launch, environment);
  }
  if (input) close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    if (input) close(in[1]);
    close(out[0]);
    close(err[0]);
    return result;
  }
  // The input is written as the program takes it, so that a program which
  // stops reading (or writes much before it reads) never blocks the test.
  std::string_view to_send = input.value_or(std::string_view{});
  int to_program = input ? in[1] : -1;
  if (to_program >= 0) fcntl(to_program, F_SETFL, O_NONBLOCK);
  auto close_input = [&] {
    if (to_program >= 0) close(to_program);
    to_program = -1;
  };
  if (to_send.empty()) close_input();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {-1, POLLOUT, 0}};
  std::string* texts[] = {&result.out, &result.err};
  int open_streams = 2;
  while (open_streams > 0) {
    auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds{0}) {
      ADD_FAILURE() << launch.program << " did not end in time";
      kill(pid, SIGKILL);
      break;
    }
    streams[2].fd = to_program;
    if (poll(streams, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
    if (to_program >= 0 && (streams[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t sent = write(to_program, to_send.data(), to_send.size());
      if (sent > 0) to_send.remove_prefix(static_cast<std::size_t>(sent));
      // EPIPE: the program closed its stdin, and what is left goes nowhere.
      if (to_send.empty() || (sent < 0 && errno != EAGAIN && errno != EINTR)) close_input();
    }
  }
  close_input();
  for (int i = 0; i < 2; ++i) {
    if (streams[i].fd >= 0) close(streams[i].fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// POSIX extended regular expression syntax, as gtest's MatchesRegex reads it
// on Linux.
std::string regex_escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

CommandResult run_command(const Launch& launch) { return run(launch, std::nullopt, kPatience); }

CommandResult run_command(const Launch& launch, std::string_view input, milliseconds deadline) {
  return run(launch, input, deadline);
}

testing::Matcher<const std::string&> OneReport(std::string_view message,
                                               std::string_view module_name) {
  std::string text = message.empty() ? std::string("[^\n]+") : regex_escaped(message);
  return testing::MatchesRegex(text + " in module " + regex_escaped(module_name) +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}\n");
}

testing::Matcher<const std::string&> ReportThenLine(std::string_view message, std::string_view line,
                                                    std::string_view module_name) {
  return testing::MatchesRegex(regex_escaped(message) + " in module " + regex_escaped(module_name) +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}\n" + regex_escaped(line) +
                               "\n");
}

}  // namespace e2e
