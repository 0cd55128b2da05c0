#include "system/spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "model/failure.h"
#include "system/posix.h"

extern char** environ;

namespace console {
namespace {

// The spooler's error texts that mean the printer cannot take a job now.
const char* job_error_message(std::string errors) {
  std::transform(errors.begin(), errors.end(), errors.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::string_view kNotReady[] = {"not accepting jobs", "no default destination",
                                            "does not exist",     "scheduler not responding",
                                            "unable to connect",  "connection refused"};
  for (std::string_view text : kNotReady) {
    if (errors.find(text) != std::string::npos) return "Device timeout";
  }
  return "Device I/O error";
}

// Our environment, with lp's messages in the untranslated form read back above.
std::vector<std::string> job_environment() {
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

// SIGPIPE blocked while the job is written, so an lp that exits before reading
// it cannot end the program; a SIGPIPE that the write raised is taken back.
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

// Writes all of the job; false when the reader has gone away.
bool write_job(int fd, std::string_view job) {
  SigpipeBlocked blocked;
  return posix::write_all(fd, job).complete;
}

int wait_for(pid_t pid) {
  int status = 0;
  posix::retry_interrupted([&] { return ::waitpid(pid, &status, 0); });
  return status;
}

std::string read_all(int fd) {
  std::string text;
  char buffer[512];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t got = posix::retry_interrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

class SpawnSetup {
 public:
  SpawnSetup(int input, int errors) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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

class SpoolerPort : public PrinterPort {
 public:
  explicit SpoolerPort(std::string lp_path) : lp_path_(std::move(lp_path)) {}

  void send(std::string_view bytes, std::source_location) override { document_ += bytes; }

  void end_document(std::source_location location) override {
    if (document_.empty()) return;
    std::string job = std::move(document_);
    document_.clear();
    submit(job, location);
  }

 private:
  // lp reads the job on its stdin; its complaints go to an anonymous file, so
  // a long complaint can never stall it while we are still writing.
  void submit(std::string_view job, std::source_location location) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail("Device I/O error", location);
    posix::FileDescriptor input(ends[0]);
    posix::FileDescriptor output(ends[1]);
    posix::FileDescriptor errors(::memfd_create("lp-errors", MFD_CLOEXEC));
    if (errors.get() < 0) fail("Device I/O error", location);

    std::vector<std::string> arguments = {"lp", "-s", "-o", "raw"};
    std::vector<std::string> environment = job_environment();
    SpawnSetup setup(input.get(), errors.get());
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, lp_path_.c_str(), setup.actions(), setup.attributes(),
                              pointers_to(arguments).data(), pointers_to(environment).data());
    input.reset();
    if (spawned != 0) fail(spawned == ENOENT ? "Device unavailable" : "Device I/O error", location);

    bool complete = write_job(output.get(), job);
    output.reset();
    int status = wait_for(pid);
    if (complete && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    fail(job_error_message(read_all(errors.get())), location);
  }

  std::string lp_path_;
  std::string document_;  // the bytes of the document not yet ended
};

}  // namespace

std::unique_ptr<PrinterPort> open_spooler_printer(std::string lp_path) {
  return std::make_unique<SpoolerPort>(std::move(lp_path));
}

}  // namespace console
