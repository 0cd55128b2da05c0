#pragma once

// A cupsd of a test's own on 127.0.0.1, with its whole state in a temporary
// directory and queues whose backend captures each job to a file.

#include <sys/types.h>

#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_variable.h"
#include "tests/support/scratch_files.h"

namespace testing_support {

// The program of that name on PATH or in the system directories.
std::optional<std::filesystem::path> find_program(const std::string& name);

// Runs a program to its end with its output appended to log; its exit status.
int run(const std::vector<std::string>& command, const std::filesystem::path& log);

// A socket of its own on 127.0.0.1 at a free port, closed with the object:
// bound only, it refuses every connection; listening, it takes them and never
// says a word.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening);
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket();

  // Whether it is bound (and listens, when asked to).
  bool ready() const { return ready_; }
  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
  bool ready_ = false;
};

class Scheduler {
 public:
  // Empty, with the reason in why_not, where cups cannot be used here.
  static std::unique_ptr<Scheduler> start(std::string& why_not);
  // One with the raw default queue "envelopes" and the PDF queue "office"; empty
  // with the reason (and the scheduler's logs) in why_not where they cannot be had.
  static std::unique_ptr<Scheduler> start_with_office(std::string& why_not);

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  bool running() const { return running_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // The capture backend's folder: job-<id> for each job, as the printer got it.
  std::filesystem::path capture() const { return root() / "capture"; }
  // For CUPS_SERVERROOT and HOME, so no user or system setting takes part.
  std::filesystem::path client_root() const { return root() / "client"; }
  // Makes the spooler commands (on PATH) and the program talk to this scheduler
  // alone, on A4, with no destination or envelope of the user's, for as long as
  // the variables last.
  void isolate(std::list<ScopedVariable>& environment) const;
  const std::filesystem::path& root() const { return root_.path(); }

  // A queue without a driver: jobs reach the backend as they were sent.
  bool add_raw_queue(const std::string& name) const;
  // A queue whose driver makes PDF (the generic PDF printer of the CUPS
  // filters); false with the reason in why_not where the driver is missing.
  bool add_pdf_queue(const std::string& name, std::string& why_not) const;
  // A queue of the generic PostScript driver, as CUPS's sample drivers build it
  // (ppdc); false with the reason in why_not where ppdc is missing.
  bool add_postscript_queue(const std::string& name, std::string& why_not) const;
  // A driverless printer (ippeveprinter, taking PDF) on loopback and a queue
  // made for it by `lpadmin -m everywhere`. The queue finds the printer by its
  // address, not through DNS-SD; ippeveprinter, which wants a D-Bus system bus
  // for its DNS-SD client, gets a private bus with no DNS-SD daemon on it, so
  // nothing is announced. Its jobs arrive in driverless_capture().
  bool add_driverless_queue(const std::string& name, std::string& why_not);
  std::filesystem::path driverless_capture() const { return root() / "driverless"; }

  // An administration command (lpadmin, cupsreject, ...) against this scheduler.
  bool admin(const std::string& tool, std::vector<std::string> arguments) const;

  std::size_t captured() const;
  // The captured jobs, oldest first, once count of them have arrived.
  std::vector<std::string> jobs(std::size_t count) const;
  // The same of the driverless printer, which keeps each job as a PDF file.
  std::vector<std::string> driverless_jobs(std::size_t count) const;
  std::string logs() const;

 private:
  Scheduler();
  void launch();
  void write_configuration() const;
  void stop();

  ScratchDirectory root_;
  int port_ = 0;
  pid_t pid_ = -1;
  pid_t bus_pid_ = -1;
  pid_t printer_pid_ = -1;
  bool running_ = false;
};

}  // namespace testing_support
