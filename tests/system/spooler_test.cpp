// The system printer through the spooler's lp command: a stand-in lp script
// for the job's form and the failure texts, and a private scheduler (cupsd on
// loopback, with a backend that captures each job to a file) end to end.
#include "system/spooler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "addressbook/envelope_lines.h"
#include "model/failure.h"
#include "system/printer.h"

namespace {

namespace fs = std::filesystem;
using console::Failure;
using console::Printer;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::optional<Failure> failure_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text, fs::perms permissions) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, permissions);
}

// Sets (or with nullopt removes) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> old_;
};

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "spooler_test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Code page 437 letters (0x9A is U-umlaut, 0x81 u-umlaut) must pass untouched.
const addressbook::ReturnAddress kFrom = {"HAROLD P. WINTERBOTTOM", "1442 OLD MILL ROAD",
                                          "CEDAR FALLS, IA 50613"};
const console::ContactRecord kTo = {"J\x9aRGEN M\x81LLER", "77 HARBOR VIEW LANE",
                                    "PORTSMOUTH, NH 03801", "3/14/1950", "555-0142"};

void print_envelope(Printer& printer, bool free_matter) {
  addressbook::print_envelope_lines(printer, addressbook::envelope_lines(kFrom, kTo, free_matter));
}

const std::string kPlainEnvelope =
    "HAROLD P. WINTERBOTTOM\r\n"
    "1442 OLD MILL ROAD\r\n"
    "CEDAR FALLS, IA 50613\r\n"
    "\r\n\r\n\r\n\r\n" +
    blanks(26) + "J\x9aRGEN M\x81LLER\r\n" + blanks(26) + "77 HARBOR VIEW LANE\r\n" + blanks(26) +
    "PORTSMOUTH, NH 03801\r\n";

const std::string kMarkedEnvelope = "HAROLD P. WINTERBOTTOM" + blanks(44) + "FREE MATTER\r\n" +
                                    "1442 OLD MILL ROAD" + blanks(47) + "FOR THE BLIND\r\n" +
                                    kPlainEnvelope.substr(kPlainEnvelope.find("CEDAR"));

bool printer_device_present() {
  return ::access("/dev/usb/lp0", F_OK) == 0 || ::access("/dev/lp0", F_OK) == 0;
}

// ---------------------------------------------------------------------------
// Without lp and without a device

TEST(SystemPrinter, NoSpoolerAndNoDeviceIsUnavailableAtTheFirstLine) {
  if (printer_device_present()) GTEST_SKIP() << "this machine has a printer device";
  ScopedVariable path("PATH", "");
  Printer printer(console::open_system_printer());
  printer.printer_inline("");
  auto failure = failure_of([&] { printer.printer_line("HAROLD P. WINTERBOTTOM"); });
  std::uint_least32_t line = __LINE__ - 1;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
  EXPECT_EQ(failure->location.line(), line);
}

// ---------------------------------------------------------------------------
// A stand-in lp on the PATH

class StandInSpooler : public ::testing::Test {
 protected:
  // An lp that records its arguments, its LC_ALL and its input, then runs tail.
  void install_lp(const std::string& tail) {
    fs::create_directory(directory_.path() / "bin");
    std::string script = "#!/bin/sh\n";
    script += "cd '" + directory_.path().string() + "' || exit 99\n";
    script += "n=$(ls | grep -c '^args-')\n";
    script += "printf '%s\\n' \"$@\" > args-$n\n";
    script += "printf '%s' \"$LC_ALL\" > locale-$n\n";
    script += tail;
    write_file(directory_.path() / "bin" / "lp", script, fs::perms::owner_all);
  }

  fs::path file(const std::string& name) const { return directory_.path() / name; }

  TemporaryDirectory directory_;
  ScopedVariable path_{"PATH", (directory_.path() / "bin").string() + ":/usr/bin:/bin"};
};

TEST_F(StandInSpooler, EachEnvelopeIsOneRawJobOnLpsInput) {
  install_lp("cat > job-$n\n");
  ScopedVariable language("LANG", "de_DE.UTF-8");
  Printer printer(console::open_system_printer());
  print_envelope(printer, true);
  EXPECT_EQ(contents(file("job-0")), kMarkedEnvelope);
  EXPECT_EQ(contents(file("args-0")), "-s\n-o\nraw\n") << "the default destination is lp's own";
  EXPECT_EQ(contents(file("locale-0")), "C");

  print_envelope(printer, false);
  EXPECT_EQ(contents(file("job-1")), kPlainEnvelope);
  EXPECT_FALSE(fs::exists(file("args-2")));
}

TEST_F(StandInSpooler, NothingIsSubmittedBeforeTheDocumentEnds) {
  install_lp("cat > job-$n\n");
  {
    Printer printer(console::open_system_printer());
    printer.printer_line("HAROLD P. WINTERBOTTOM");
    printer.printer_line("1442 OLD MILL ROAD");
    EXPECT_FALSE(fs::exists(file("args-0")));
  }
  EXPECT_FALSE(fs::exists(file("args-0"))) << "a document never ended is not printed";
}

TEST_F(StandInSpooler, AnEndWithoutBytesSubmitsNothing) {
  install_lp("cat > job-$n\n");
  Printer printer(console::open_system_printer());
  printer.end_document();
  printer.printer_inline("");
  printer.end_document();
  EXPECT_FALSE(fs::exists(file("args-0")));
}

TEST_F(StandInSpooler, RelativePathEntriesAreNotSearched) {
  if (printer_device_present()) GTEST_SKIP() << "this machine has a printer device";
  install_lp("cat > job-$n\n");
  ScopedVariable path("PATH", "bin");
  fs::path old_directory = fs::current_path();
  fs::current_path(directory_.path());
  Printer printer(console::open_system_printer());
  auto failure = failure_of([&] { printer.printer_line("SMITH"); });
  fs::current_path(old_directory);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
}

struct RefusalCase {
  const char* complaint;  // what lp writes to its error stream
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << (*c.complaint ? c.complaint : "no complaint") << " means " << c.message;
}

class SpoolerRefusal : public StandInSpooler, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpoolerRefusal, MapsLpsComplaint) {
  install_lp(std::string("cat > /dev/null\necho '") + GetParam().complaint + "' >&2\nexit 1\n");
  Printer printer(console::open_system_printer());
  printer.printer_line("HAROLD P. WINTERBOTTOM");
  auto failure = failure_of([&] { printer.end_document(); });
  std::uint_least32_t line = __LINE__ - 1;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, GetParam().message);
  EXPECT_EQ(failure->location.line(), line);
}

INSTANTIATE_TEST_SUITE_P(
    Complaints, SpoolerRefusal,
    ::testing::Values(
        RefusalCase{"lp: Destination \"capture\" is not accepting jobs.", "Device timeout"},
        RefusalCase{"lp: Error - No default destination.", "Device timeout"},
        RefusalCase{"lp: Error - no default destination available.", "Device timeout"},
        RefusalCase{"lp: Error - The printer or class does not exist.", "Device timeout"},
        RefusalCase{"lp: Error - LPDEST environment variable names default destination "
                    "that does not exist.",
                    "Device timeout"},
        RefusalCase{"lp: Error - scheduler not responding.", "Device timeout"},
        RefusalCase{"lp: Unable to connect to server: Connection refused", "Device timeout"},
        RefusalCase{"lp: Bad job-sheets value \"bogus\".", "Device I/O error"},
        RefusalCase{"", "Device I/O error"}));

TEST_F(StandInSpooler, LpLeavingBeforeReadingDoesNotKillTheProgram) {
  install_lp("echo 'lp: Destination \"capture\" is not accepting jobs.' >&2\nexit 1\n");
  Printer printer(console::open_system_printer());
  // Far more than a pipe holds, so the write meets the closed pipe.
  for (int i = 0; i < 4000; ++i) printer.printer_line(std::string(79, 'x'));
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
}

TEST_F(StandInSpooler, LpAcceptingHalfAJobIsAnError) {
  install_lp("head -c 100 > job-$n\nexit 0\n");
  Printer printer(console::open_system_printer());
  for (int i = 0; i < 4000; ++i) printer.printer_line(std::string(79, 'x'));
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
}

TEST_F(StandInSpooler, LpKilledIsAnError) {
  install_lp("cat > /dev/null\nkill -9 $$\n");
  Printer printer(console::open_system_printer());
  printer.printer_line("SMITH");
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
}

TEST(LpFailures, LpWithoutAnExecutableIsUnavailable) {
  auto port = console::open_spooler_printer("/nonexistent/lp");
  Printer printer(std::move(port));
  printer.printer_line("SMITH");
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
}

// ---------------------------------------------------------------------------
// A private scheduler

std::optional<fs::path> find_program(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    fs::path candidate = fs::path(path.substr(start, end - start)) / name;
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Runs a program to its end with its output appended to log; its exit status.
int run(const std::vector<std::string>& command, const fs::path& log) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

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

// A cupsd of our own on 127.0.0.1 with its whole state in a temporary
// directory, and one queue "capture" whose backend writes each job to
// capture/job-<id>. Killed when this object goes, or with the test process.
class Scheduler {
 public:
  // Empty, with the reason in why_not, where cups cannot be used here.
  static std::unique_ptr<Scheduler> start(std::string& why_not) {
    if (::geteuid() != 0) {
      why_not = "a private cupsd needs root";
      return nullptr;
    }
    for (const char* tool : {"cupsd", "lpadmin", "cupsaccept", "cupsreject", "lp"}) {
      if (!find_program(tool)) {
        why_not = std::string(tool) + " is not installed (Debian cups-daemon, cups-client)";
        return nullptr;
      }
    }
    auto scheduler = std::unique_ptr<Scheduler>(new Scheduler);
    scheduler->launch();
    return scheduler;
  }

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() { stop(); }

  bool running() const { return running_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  fs::path capture() const { return root() / "capture"; }
  fs::path client_root() const { return root() / "client"; }
  const fs::path& root() const { return directory_.path(); }

  // An administration command (lpadmin, cupsreject, ...) against this scheduler.
  void admin(const std::string& tool, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {find_program(tool)->string(), "-h", server()});
    ASSERT_EQ(run(arguments, root() / "log" / "admin"), 0) << tool << "\n" << logs();
  }

  // The captured jobs, oldest first, once count of them have arrived.
  std::vector<std::string> jobs(std::size_t count) const {
    std::map<int, std::string> found;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      found.clear();
      for (const auto& entry : fs::directory_iterator(capture())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("job-")) found[std::stoi(name.substr(4))] = contents(entry.path());
      }
    }
    std::vector<std::string> result;
    for (auto& [id, bytes] : found) result.push_back(std::move(bytes));
    return result;
  }

  std::string logs() const {
    return contents(root() / "log" / "admin") + contents(root() / "log" / "cupsd") +
           contents(root() / "log" / "error_log");
  }

 private:
  Scheduler() = default;

  void launch() {
    port_ = free_loopback_port();
    write_configuration();
    fs::path cupsd = *find_program("cupsd");
    fs::path configuration = root() / "etc" / "cupsd.conf";
    fs::path files = root() / "etc" / "cups-files.conf";
    fs::path log = root() / "log" / "cupsd";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      ::execl(cupsd.c_str(), "cupsd", "-f", "-c", configuration.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!accepts_connections(port_)) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    running_ = true;
  }

  void write_configuration() const {
    for (const char* sub : {"etc", "bin", "bin/backend", "spool", "spool/tmp", "cache", "run",
                            "log", "capture", "client"}) {
      fs::create_directory(root() / sub);
      fs::permissions(root() / sub, fs::perms(0755));
    }
    // cupsd runs its helpers through ServerBin/daemon/cups-exec.
    fs::create_directory_symlink("/usr/lib/cups/daemon", root() / "bin" / "daemon");
    write_file(root() / "etc" / "cupsd.conf",
               "Listen " + server() +
                   "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                   "</Policy>\n",
               fs::perms(0644));
    const std::string r = root().string();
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

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }

 private:
  TemporaryDirectory directory_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool running_ = false;
};

class PrivateScheduler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler_ = Scheduler::start(why_not_);
    if (!scheduler_ || !scheduler_->running()) return;
    scheduler_->admin("lpadmin",
                      {"-p", "capture", "-E", "-v", "capture:" + scheduler_->capture().string()});
    scheduler_->admin("lpadmin", {"-d", "capture"});
  }
  static void TearDownTestSuite() { scheduler_.reset(); }

  void SetUp() override {
    if (!scheduler_) GTEST_SKIP() << "cups cannot be used here: " << why_not_;
    ASSERT_TRUE(scheduler_->running()) << "the private cupsd did not start\n" << scheduler_->logs();
    // The spooler alone decides the destination: no user or system defaults.
    environment_.emplace_back("CUPS_SERVER", scheduler_->server());
    environment_.emplace_back("CUPS_SERVERROOT", scheduler_->client_root().string());
    environment_.emplace_back("HOME", scheduler_->client_root().string());
    environment_.emplace_back("LPDEST", std::nullopt);
    environment_.emplace_back("PRINTER", std::nullopt);
    environment_.emplace_back("PATH", find_program("lp")->parent_path().string());
    scheduler_->admin("cupsaccept", {"capture"});
  }

  std::size_t captured() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(scheduler_->capture()), fs::directory_iterator()));
  }

  static std::unique_ptr<Scheduler> scheduler_;
  static std::string why_not_;
  std::list<ScopedVariable> environment_;
};

std::unique_ptr<Scheduler> PrivateScheduler::scheduler_;
std::string PrivateScheduler::why_not_;

TEST_F(PrivateScheduler, EnvelopesArriveByteForByteOneJobEach) {
  std::size_t before = captured();
  Printer printer(console::open_system_printer());
  print_envelope(printer, true);
  print_envelope(printer, false);
  std::vector<std::string> jobs = scheduler_->jobs(before + 2);
  ASSERT_EQ(jobs.size(), before + 2) << scheduler_->logs();
  EXPECT_EQ(jobs[before], kMarkedEnvelope);
  EXPECT_EQ(jobs[before + 1], kPlainEnvelope);
}

TEST_F(PrivateScheduler, QueueRefusingJobsIsADeviceTimeout) {
  scheduler_->admin("cupsreject", {"capture"});
  std::size_t before = captured();
  Printer printer(console::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  scheduler_->admin("cupsaccept", {"capture"});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
  EXPECT_EQ(captured(), before);
}

TEST_F(PrivateScheduler, UnknownDestinationIsADeviceTimeout) {
  ScopedVariable destination("LPDEST", "nosuchqueue");
  Printer printer(console::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
}

TEST_F(PrivateScheduler, SchedulerNotListeningIsADeviceTimeout) {
  // A bound socket that never listens refuses every connection.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ScopedVariable server("CUPS_SERVER", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  Printer printer(console::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  ::close(fd);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
}

}  // namespace
