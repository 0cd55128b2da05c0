/*
 * Runs a CUPS scheduler of the test's own on a loopback port, with its configuration, spool and
 * logs under one scratch root. Start-up picks a port, writes the configuration, spawns cupsd and
 * waits until it takes connections; queues can be added after that. Jobs for the raw, PDF and
 * PostScript queues end in a small backend script that stores them as files, while the driverless
 * queue sends them to an ippeveprinter process that keeps its own copies. Tests then poll these
 * folders for a number of jobs. The programs started in the background are ended together by
 * stop().
 */
#include "tests/support/private_scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "tests/support/privileges.h"
#include "tests/support/scratch_files.h"

namespace testing_support {

// Binds to port 0 of the loopback address, so that the kernel picks a free port, and asks
// getsockname which one it was. The port stays taken for as long as the object lives, listening or
// not.
LoopbackSocket::LoopbackSocket(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ready_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
           (!listening || ::listen(fd_, 8) == 0);
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr const char* kSampleDrivers = "/usr/share/cups/drv/sample.drv";

// The temporary socket closes when this statement ends, which frees the port for the program meant
// to use it. Another process can take it in between, so callers must cope with a failed bind.
int free_loopback_port() { return LoopbackSocket(false).port(); }

// Probes the port with a real connection and drops it at once.
bool accepts_connections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// In a forked child: becomes the program, its output appended to log.
[[noreturn]] void exec_logging_to(const std::vector<std::string>& command, const fs::path& log) {
  // Appending lets several commands share one log, as the lpadmin calls do, without wiping what
  // earlier ones wrote.
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(out, STDERR_FILENO);
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    // The pointers refer to the strings in command, which must stay alive until execv; the array
    // has to end with a null pointer.
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  ::execv(arguments[0], arguments.data());
  ::_exit(127);
}

// Starts a program in the background with its output appended to log; it dies with the test.
pid_t spawn(const std::vector<std::string>& command, const fs::path& log,
            const std::vector<std::string>& environment = {}) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // putenv keeps the pointer and makes no copy; the strings live on in the child until execv
    // replaces it.
    for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
    exec_logging_to(command, log);
  }
  return pid;
}

// Asks the process to end, waits up to five seconds, then kills it, and reaps it either way.
// Setting pid to -1 makes a second call do nothing. The check at the top also matters because
// kill() takes zero and negative numbers as groups of processes, and -1 as all it may signal.
void end_process(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status;
  // WNOHANG gives 0 while the child still runs; its pid, or -1 for an error, ends the loop.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
}

// Polls until the port answers. It gives up early when the process has ended, which this waitpid
// also reaps, and otherwise after 20 seconds.
bool wait_for_connections(int port, pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!accepts_connections(port)) {
    int status;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The files of a folder whose names begin with prefix and end in suffix, by
// the job number that follows the prefix, once count of them hold complete.
std::vector<std::string> files_by_number(const fs::path& folder, const std::string& prefix,
                                         const std::string& suffix, std::size_t count,
                                         const std::string& complete) {
  // Keyed by number and not by name, so that job 10 comes after job 9.
  std::map<int, std::string> found;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Every pass reads the folder afresh, since a file that was incomplete the last time may be
    // whole now.
    found.clear();
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
      std::string bytes = contents(entry.path());
      if (bytes.find(complete) == std::string::npos) continue;
      // The digits behind the prefix are the key: "job-12" with the prefix "job-" gives 12. A
      // matching name without a number there would make stoi throw.
      found[std::stoi(name.substr(prefix.size()))] = std::move(bytes);
    }
  }
  // After the 20 seconds this may hold fewer than count files, so a caller has to check the size.
  // With a count of 0 the folder is not read at all.
  std::vector<std::string> result;
  for (auto& [id, bytes] : found) result.push_back(std::move(bytes));
  return result;
}

}  // namespace

// Looks through PATH and then the system folders, as cupsd and lpadmin often live in an sbin
// folder that an ordinary user's PATH lacks.
std::optional<fs::path> find_program(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    fs::path candidate = fs::path(path.substr(start, end - start)) / name;
    // Empty and relative entries of PATH are passed over, so the result does not depend on the
    // current directory.
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Waits for the program and returns its exit status: 127 where it could not be executed, -1 where
// a signal ended it.
int run(const std::vector<std::string>& command, const fs::path& log) {
  pid_t pid = ::fork();
  if (pid == 0) exec_logging_to(command, log);
  int status = 0;
  // A signal handled by the test itself can interrupt the wait, which is then taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives null with a reason where root rights or a tool are lacking. Once these are there it
// returns the object even if cupsd did not come up, and running() tells the difference. The
// methods that dereference find_program() for these tools rely on the check made here.
std::unique_ptr<Scheduler> Scheduler::start(std::string& why_not) {
  if (::geteuid() != 0) {
    why_not = needs_root("runs a private print scheduler");
    return nullptr;
  }
  for (const char* tool : {"cupsd", "lpadmin", "cupsaccept", "cupsreject", "lp", "lpoptions"}) {
    if (!find_program(tool)) {
      why_not = needs_package(std::string(tool) + " (Debian cups-daemon, cups-client)");
      return nullptr;
    }
  }
  auto scheduler = std::unique_ptr<Scheduler>(new Scheduler);
  scheduler->launch();
  return scheduler;
}

std::unique_ptr<Scheduler> Scheduler::start_with_office(std::string& why_not) {
  std::unique_ptr<Scheduler> scheduler = start(why_not);
  if (!scheduler || !scheduler->running()) return nullptr;
  // The raw queue must exist before "-d" can make it the default.
  if (!scheduler->add_raw_queue("envelopes") || !scheduler->admin("lpadmin", {"-d", "envelopes"}) ||
      !scheduler->add_pdf_queue("office", why_not)) {
    why_not += "\n" + scheduler->logs();
    return nullptr;
  }
  return scheduler;
}

Scheduler::Scheduler() {
  // The filters of a driver run as an unprivileged user, who must reach them here.
  fs::permissions(root(), fs::perms(0755));
}

Scheduler::~Scheduler() { stop(); }

bool Scheduler::add_raw_queue(const std::string& name) const {
  // The -E has to follow -p: there it enables the queue and lets it accept jobs, while in front it
  // would ask for encryption. The scheme "capture:" picks the backend script of that name, and the
  // rest of the URI is the folder it writes to.
  return admin("lpadmin", {"-p", name, "-E", "-v", "capture:" + capture().string()});
}

bool Scheduler::add_pdf_queue(const std::string& name, std::string& why_not) const {
  // Looking for the driver and its filter first turns a missing package into a plain reason,
  // before lpadmin is asked.
  if (!fs::exists(kPdfDriver) || !fs::exists("/usr/lib/cups/filter/pdftopdf")) {
    why_not = needs_package("the generic PDF driver (Debian cups-filters)");
    return false;
  }
  if (admin("lpadmin",
            {"-p", name, "-E", "-v", "capture:" + capture().string(), "-P", kPdfDriver})) {
    return true;
  }
  why_not = "lpadmin refused the PDF queue\n" + logs();
  return false;
}

bool Scheduler::add_postscript_queue(const std::string& name, std::string& why_not) const {
  auto ppdc = find_program("ppdc");
  if (!ppdc || !fs::exists(kSampleDrivers) || !fs::exists("/usr/lib/cups/filter/pdftops")) {
    why_not = needs_package("the generic PostScript driver (Debian cups-ppdc, cups-filters)");
    return false;
  }
  fs::path drivers = root() / "ppd";
  // ppdc compiles the sample driver source into a folder of PPD files, of which the queue takes
  // generic.ppd.
  if (run({ppdc->string(), "-d", drivers.string(), kSampleDrivers}, root() / "log" / "admin") !=
          0 ||
      !admin("lpadmin", {"-p", name, "-E", "-v", "capture:" + capture().string(), "-P",
                         (drivers / "generic.ppd").string()})) {
    why_not = "the PostScript queue could not be made\n" + logs();
    return false;
  }
  return true;
}

// Builds the queue in three steps that depend on each other: a private message bus, a printer
// process that is told of it through its environment, and a queue that lpadmin sets up by asking
// that printer what it can do.
bool Scheduler::add_driverless_queue(const std::string& name, std::string& why_not) {
  auto printer = find_program("ippeveprinter");
  auto bus = find_program("dbus-daemon");
  if (!printer || !bus) {
    why_not = needs_package("ippeveprinter and dbus-daemon (Debian cups-ipp-utils, dbus-daemon)");
    return false;
  }
  fs::path socket = root() / "run" / "system_bus";
  write_file(root() / "etc" / "bus.conf",
             "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" + socket.string() +
                 "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                 "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                 "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
                 "  </policy>\n</busconfig>\n",
             fs::perms(0644));
  bus_pid_ = spawn({bus->string(), "--config-file=" + (root() / "etc" / "bus.conf").string(),
                    "--nofork", "--nopidfile"},
                   root() / "log" / "bus");
  // The socket file appears once the bus listens; the printer is started after that, as it is
  // given this address.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fs::create_directory(driverless_capture());
  // Another test's printer may take the port between its choice and the bind;
  // then this one ends at once, and is started again on another port.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int port = free_loopback_port();
    // "localhost" makes it listen on 127.0.0.1 and ::1 only; /bin/true
    // "prints" each job at once, where it would otherwise take 5 to 15 seconds.
    printer_pid_ = spawn(
        {printer->string(), "-p", std::to_string(port), "-n", "localhost", "-r", "off", "-k", "-c",
         "/bin/true", "-d", driverless_capture().string(), "-f", "application/pdf", name},
        root() / "log" / "driverless", {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + socket.string()});
    bool listening = wait_for_connections(port, printer_pid_);
    // An answer on the port may come from another program that took it first. The pause gives a
    // printer that lost its port time to end, and waitpid gives 0 only if it is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status;
    if (!listening || ::waitpid(printer_pid_, &status, WNOHANG) != 0) {
      printer_pid_ = -1;
      continue;
    }
    // lpadmin makes a raw queue where it cannot ask the printer.
    fs::path description = root() / "log" / "driverless-queue";
    if (admin("lpadmin",
              {"-p", name, "-E", "-v", "ipp://127.0.0.1:" + std::to_string(port) + "/ipp/print",
               "-m", "everywhere"}) &&
        run({find_program("lpoptions")->string(), "-h", server(), "-p", name}, description) == 0 &&
        contents(description).find("IPP Everywhere") != std::string::npos) {
      return true;
    }
    // The next attempt overwrites printer_pid_, so this printer has to be ended first.
    end_process(printer_pid_);
  }
  why_not = "no driverless queue could be made\n" + logs();
  return false;
}

std::vector<std::string> Scheduler::driverless_jobs(std::size_t count) const {
  // The file names start with the job number, hence the empty prefix. A file counts once the PDF's
  // end marker is in it, so one that is still being written is waited for.
  return files_by_number(driverless_capture(), "", ".pdf", count, "%%EOF");
}

void Scheduler::isolate(std::list<ScopedVariable>& environment) const {
  // The CUPS client programs and library take their server from this variable, so plain lp
  // commands reach the private scheduler.
  environment.emplace_back("CUPS_SERVER", server());
  environment.emplace_back("CUPS_SERVERROOT", client_root().string());
  environment.emplace_back("HOME", client_root().string());
  // lp lets LPDEST and PRINTER override the server's default queue, so values from the user's own
  // shell must not reach the test.
  for (const char* name : {"LPDEST", "PRINTER", "KINROLL_ENVELOPE", "KINROLL_ENVELOPE_ROTATE"}) {
    environment.emplace_back(name, std::nullopt);
  }
  environment.emplace_back("PAPERSIZE", "a4");
  // PATH shrinks to the one folder that holds lp; a program living elsewhere is no longer found by
  // name through it.
  environment.emplace_back("PATH", find_program("lp")->parent_path().string());
}

bool Scheduler::admin(const std::string& tool, std::vector<std::string> arguments) const {
  // The server option goes in front of the caller's arguments, so each command addresses this
  // scheduler and not the system's.
  arguments.insert(arguments.begin(), {find_program(tool)->string(), "-h", server()});
  return run(arguments, root() / "log" / "admin") == 0;
}

std::size_t Scheduler::captured() const {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(capture())) {
    // The backend writes to a name that begins with ".job-" and renames it when done, so
    // half-written jobs are not counted.
    if (entry.path().filename().string().starts_with("job-")) ++count;
  }
  return count;
}

std::vector<std::string> Scheduler::jobs(std::size_t count) const {
  return files_by_number(capture(), "job-", "", count, "");
}

std::string Scheduler::logs() const {
  return contents(root() / "log" / "admin") + contents(root() / "log" / "cupsd") +
         contents(root() / "log" / "error_log") + contents(root() / "log" / "driverless");
}

void Scheduler::launch() {
  // The port comes before the configuration, whose Listen line is written from server().
  port_ = free_loopback_port();
  write_configuration();
  fs::path cupsd = *find_program("cupsd");
  fs::path configuration = root() / "etc" / "cupsd.conf";
  fs::path files = root() / "etc" / "cups-files.conf";
  fs::path log = root() / "log" / "cupsd";
  // With -f cupsd stays in the foreground; if it went to the background, pid_ would name a process
  // that had already ended, and stop() could not reach the scheduler.
  pid_ = spawn({cupsd.string(), "-f", "-c", configuration.string(), "-s", files.string()}, log);
  if (!wait_for_connections(port_, pid_)) return;
  running_ = true;
}

void Scheduler::write_configuration() const {
  // Parents stand before their subfolders, since create_directory makes one level at a time. The
  // permissions are set separately because the umask may narrow those of a new folder.
  for (const char* sub : {"etc", "bin", "bin/backend", "spool", "spool/tmp", "cache", "run", "log",
                          "capture", "client"}) {
    fs::create_directory(root() / sub);
    fs::permissions(root() / sub, fs::perms(0755));
  }
  // cupsd runs its helpers through ServerBin/daemon/cups-exec, and a driver's
  // conversions from ServerBin/filter.
  fs::create_directory_symlink("/usr/lib/cups/daemon", root() / "bin" / "daemon");
  fs::create_directory_symlink("/usr/lib/cups/filter", root() / "bin" / "filter");
  // The driverless queue reaches its printer through the IPP backend.
  fs::create_symlink("/usr/lib/cups/backend/ipp", root() / "bin" / "backend" / "ipp");
  // Requests need no password, so lpadmin runs without a prompt. With browsing off, the test's
  // queues are not announced on the network.
  write_file(root() / "etc" / "cupsd.conf",
             "Listen " + server() +
                 "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                 "</Policy>\n",
             fs::perms(0644));
  const std::string r = root().string();
  // Spool, cache, state and logs all point below the scratch root, which keeps them apart from
  // those of the system's own scheduler.
  write_file(root() / "etc" / "cups-files.conf",
             "ServerRoot " + r + "/etc\nServerBin " + r + "/bin\nRequestRoot " + r +
                 "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                 "/run\nAccessLog " + r + "/log/access_log\nErrorLog " + r +
                 "/log/error_log\nPageLog " + r + "/log/page_log\n",
             fs::perms(0644));
  // Mode 0700 makes cupsd run the backend as root, so it may write here.
  write_file(root() / "bin" / "backend" / "capture",
             "#!/bin/sh\n"
             "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
             "dir=\"${DEVICE_URI#capture:}\"\n"
             "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$dir/.job-$1\" || exit 1\n"
             "mv \"$dir/.job-$1\" \"$dir/job-$1\"\n",
             fs::perms(0700));
}

// The printer ends before the bus it was started with. Processes that have already been ended are
// skipped by end_process(), so calling this again does no harm.
void Scheduler::stop() {
  end_process(printer_pid_);
  end_process(bus_pid_);
  end_process(pid_);
}

}  // namespace testing_support
