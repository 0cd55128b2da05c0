// The data files under sudden death: each writer (the address book's new
// record, the sorter, the return-address maker, the import) is ended by each
// ending signal (KILL, TERM, HUP, INT, QUIT) at random moments around its
// save, in each kind of folder: one where the file is replaced, one where it
// has another hard link, and the family's folder where it is another
// member's (both rewritten in place, under a journal). The next program to
// start must then load the old or the new version, byte for byte, with no
// temporary file or journal left. KINROLL_KILLS sets the kills per cell
// (scripts/kill-storm runs many).
// SIGTERM, SIGHUP, SIGINT and SIGQUIT end a session cleanly: terminal
// settings as before, files whole, nothing left, and the status 128 + the
// signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/save_folders.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program with its keys from a pipe (no terminal: nothing is drawn), so a
// run costs little more than its own work.
class PipedProgram {
 public:
  PipedProgram(const Launch& launch, std::string_view keys) {
    int keys_pipe[2];
    if (pipe2(keys_pipe, O_CLOEXEC) != 0) return;
    // The harness's environment, not the test's: no KINROLL_CODEPAGE or LANG
    // of the one who runs the tests reaches the program.
    const std::vector<std::string> environment = launch_environment(launch);
    pid_ = fork();
    if (pid_ == 0) {
      // SIGQUIT would leave a core file among the ones the test looks at.
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      dup2(keys_pipe[0], 0);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      exec_launch(launch, environment);
    }
    close(keys_pipe[0]);
    keys_ = keys_pipe[1];
    // The keys all fit in the pipe; it stays open so the input never ends.
    if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) pid_ = -1;
  }
  ~PipedProgram() {
    kill(SIGKILL);
    close(keys_);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  // Sends the signal and waits for the end: the exit status, 128 + n for a signal.
  int kill(int signal_number) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal_number);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
};

struct Writer {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
  std::string target;
  std::string old_file;
  std::string keys;  // up to and including the one that starts the save
  std::vector<std::pair<std::string, std::string>> inputs;  // files it reads besides the target
};

std::vector<Writer> writers() {
  Record added = {"ADDED", "A STREET", "A TOWN", "?", "555-9999"};
  std::string keys = " 3\r";
  for (const std::string& field : added) keys += field + "\r";
  keys += "\r";
  std::vector<Record> reversed = long_records(1111, true);
  std::reverse(reversed.begin(), reversed.end());
  std::string address = "OLD NAME\r\nOLD STREET\r\nOLD TOWN\r\n";
  std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:IMPORTED ONE\r\nTEL:555-0000\r\nEND:VCARD\r\n";
  return {
      {"KinrollNewRecord",
       KINROLL_BINARY,
       {},
       "kinroll.fls",
       record_file(long_records(1110, false)),
       keys,
       {}},
      {"Kinrank", KINRANK_BINARY, {}, "kinroll.fls", record_file(reversed), " ", {}},
      {"Ownlabel",
       OWNLABEL_BINARY,
       {},
       "kinroll.fl2",
       address,
       "NEW NAME " + std::string(200, 'N') + "\rNEW STREET\rNEW TOWN\r",
       {}},
      {"Import",
       KINROLL_BINARY,
       {"--import", "card.vcf"},
       "kinroll.fls",
       record_file(long_records(1110, false)),
       "",
       {{"card.vcf", card}}},
  };
}

struct EndingSignalName {
  int number;
  const char* name;
};

constexpr EndingSignalName kStormSignals[] = {
    {SIGKILL, "Kill"}, {SIGTERM, "Term"}, {SIGHUP, "Hup"}, {SIGINT, "Int"}, {SIGQUIT, "Quit"}};

struct StormCell {
  int writer;  // index into writers()
  FolderKind kind;
  EndingSignalName signal;
};

void PrintTo(const StormCell& cell, std::ostream* os) {
  *os << writers()[cell.writer].name << kind_name(cell.kind) << cell.signal.name;
}

std::vector<StormCell> storm_cells() {
  std::vector<StormCell> cells;
  for (EndingSignalName signal : kStormSignals) {
    for (int writer = 0; writer < static_cast<int>(writers().size()); ++writer) {
      for (FolderKind kind : kFolderKinds) {
        cells.push_back({writer, kind, signal});
      }
    }
  }
  return cells;
}

// The short storm of `make test`: SIGKILL, which nothing can catch, a little
// harder than the signals the programs meet with their own endings.
int kills_per_cell(int signal_number) {
  const char* kills = std::getenv("KINROLL_KILLS");
  if (kills) return std::max(1, std::atoi(kills));
  return signal_number == SIGKILL ? 30 : 12;
}

class CrashSafety : public testing::TestWithParam<StormCell> {
 protected:
  void SetUp() override {
    writer_ = writers()[GetParam().writer];
    kind_ = GetParam().kind;
    if (kind_ == FolderKind::family) {
      KINROLL_SKIP_UNLESS_ROOT("runs the writer as a family member");
    }
    save_.emplace(kind_);
    folder_ = save_->folder();
  }

  // The files as they were before the save; the target's other link kept.
  void put_old_files() {
    std::vector<std::pair<std::string, std::string>> files = writer_.inputs;
    files.emplace_back(writer_.target, writer_.old_file);
    if (writer_.target != "kinroll.fls") {
      files.emplace_back("kinroll.fls", record_file({person("ANN", "1/1/1950")}));
    }
    save_->put(files, writer_.target);
  }

  // A program in the folder, as the writer's user: this one, or a member of the family.
  Launch as_user(const std::string& program, const std::vector<std::string>& arguments) const {
    return save_->launch(program, arguments);
  }
  Launch writer_launch() const { return as_user(writer_.program, writer_.arguments); }

  // The next program to start in the folder: it finishes or removes what the
  // killed one left. True when it loaded the records.
  bool next_start() const {
    return run_command(as_user(KINROLL_BINARY, {"--upcoming"})).exit_status == 0;
  }

  // Whatever is in the folder besides its files and the lock files.
  std::set<std::string> left_behind() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      bool lock = name.starts_with('.') && name.ends_with(".lock");
      bool file = name == "kinroll.fls" || name == writer_.target;
      bool input = std::any_of(writer_.inputs.begin(), writer_.inputs.end(),
                               [&](const auto& in) { return in.first == name; });
      if (!lock && !file && !input) names.insert(name);
    }
    return names;
  }

  Writer writer_;
  FolderKind kind_ = FolderKind::replacement;
  std::optional<SaveFolder> save_;
  fs::path folder_;
};

// Durability rules 1, 3, 4 and 6 (system/README.md).
TEST_P(CrashSafety, KilledAnywhereTheNextStartFindsTheOldOrTheNewFile) {
  fs::path target = folder_ / writer_.target;
  // One whole run first: the new content, and how long the program takes to save it.
  put_old_files();
  auto started = Clock::now();
  std::string new_file;
  std::chrono::microseconds whole{};
  {
    PipedProgram run(writer_launch(), writer_.keys);
    // Done once the file has changed and nothing is left beside it.
    while (read_file(target) == writer_.old_file || !left_behind().empty()) {
      ASSERT_LT(Clock::now() - started, kPatience) << "the save never completed";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    new_file = read_file(target);
  }

  std::mt19937 random(20260507);
  std::uniform_int_distribution<long> delay(0, whole.count() * 11 / 10);
  const int signal_number = GetParam().signal.number;
  int kills = kills_per_cell(signal_number);
  int old_version = 0, new_version = 0, damaged = 0, unloadable = 0, left = 0, journals = 0;
  for (int kill = 0; kill < kills; ++kill) {
    put_old_files();
    {
      PipedProgram run(writer_launch(), writer_.keys);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      run.kill(signal_number);
    }
    // Struck within a rewrite in place: the next start has a journal to look after.
    if (fs::exists(folder_ / ("." + writer_.target + ".journal"))) ++journals;
    if (!next_start()) ++unloadable;
    std::string now = read_file(target);
    if (now == writer_.old_file) {
      ++old_version;
    } else if (now == new_file) {
      ++new_version;
    } else {
      ++damaged;
      ADD_FAILURE() << "kill " << kill << " left " << writer_.target << " of " << now.size()
                    << " bytes";
    }
    if (kind_ == FolderKind::hard_link && read_file(save_->other_link()) != now) ++damaged;
    if (std::set<std::string> names = left_behind(); !names.empty()) {
      ++left;
      ADD_FAILURE() << "kill " << kill << " left " << testing::PrintToString(names);
    }
  }
  std::printf(
      "kill-storm %s %s %s: %d of %d damaged (%d old, %d new, %d with a journal to look after; %d "
      "not loaded, %d left files)\n",
      writer_.name.c_str(), kind_name(kind_), GetParam().signal.name, damaged, kills, old_version,
      new_version, journals, unloadable, left);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(unloadable, 0);
  EXPECT_EQ(left, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, CrashSafety, testing::ValuesIn(storm_cells()));

// A command of the shell ended by a signal at a random moment of its save:
// it goes with its temporary file (or a journal not yet complete), and the
// file it wrote is the old or the new one.
struct CommandSignal {
  std::string name;
  std::vector<std::string> arguments;
  std::string target;
  int signal_number;
};

void PrintTo(const CommandSignal& c, std::ostream* os) { *os << c.name; }

std::vector<CommandSignal> command_signals() {
  std::vector<CommandSignal> cases;
  for (auto [number, name] : {std::pair{SIGTERM, "Term"}, {SIGINT, "Int"}, {SIGHUP, "Hup"}}) {
    cases.push_back({std::string("Export") + name, {"--export", "out.vcf"}, "out.vcf", number});
    cases.push_back(
        {std::string("Import") + name, {"--import", "card.vcf"}, "kinroll.fls", number});
  }
  return cases;
}

class CommandEndedBySignal : public testing::TestWithParam<CommandSignal> {};

// Durability rules 4 and 9 (system/README.md).
TEST_P(CommandEndedBySignal, LeavesNoTemporaryFileAndTheOldOrNewFile) {
  const CommandSignal& c = GetParam();
  TempDirectory directory;
  const std::string records = record_file(long_records(1110, false));
  const std::string old_target = c.target == "kinroll.fls" ? records : "OLD EXPORT\r\n";
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = c.arguments;
  launch.directory = directory.path();
  auto put = [&] {
    write_file(directory / "kinroll.fls", records);
    write_file(directory / "out.vcf", "OLD EXPORT\r\n");
    write_file(directory / "card.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:IMPORTED ONE\r\nEND:VCARD\r\n");
  };
  put();
  auto started = Clock::now();
  ASSERT_EQ(run_command(launch).exit_status, 0);
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
  const std::string new_target = read_file(directory / c.target);
  std::mt19937 random(c.signal_number);
  std::uniform_int_distribution<long> delay(0, whole.count());
  int left = 0, other = 0, signalled = 0;
  for (int run = 0; run < 20; ++run) {
    put();
    int status = 0;
    {
      PipedProgram command(launch, "");
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      status = command.kill(c.signal_number);
    }
    if (status == 128 + c.signal_number) ++signalled;
    EXPECT_TRUE(status == 0 || status == 128 + c.signal_number) << "status " << status;
    std::string now = read_file(directory / c.target);
    if (now != old_target && now != new_target) ++other;
    for (const auto& entry : fs::directory_iterator(directory.path())) {
      std::string name = entry.path().filename().string();
      bool known = name == "kinroll.fls" || name == "out.vcf" || name == "card.vcf" ||
                   (name.starts_with('.') && name.ends_with(".lock"));
      if (!known) {
        ++left;
        ADD_FAILURE() << "run " << run << " left " << name;
      }
    }
  }
  EXPECT_EQ(other, 0);
  EXPECT_EQ(left, 0);
  EXPECT_GT(signalled, 0) << "no signal struck before the end";
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandEndedBySignal, testing::ValuesIn(command_signals()));

// The system calls of an import's save, as strace saw them: a file rename or
// a journal's creation lasts through a power cut only once the folder that
// holds the new name is synced too; no test of the content can see that.
class Durability : public testing::Test {
 protected:
  struct Call {
    std::string name;
    std::string arguments;
    std::string result;
  };

  // The calls of `kinroll --import` adding one card named `name`.
  std::vector<Call> traced_import(const std::string& name) {
    write_file(folder_ / "card.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nEND:VCARD\r\n");
    fs::path log = top_ / "trace";
    Launch launch;
    launch.program = "/usr/bin/strace";
    launch.arguments = {
        "-qq",
        "-o",
        log.string(),
        "-e",
        "trace=openat,rename,renameat2,fsync,fdatasync,unlink,write,writev,pwrite64",
        KINROLL_BINARY,
        "--import",
        "card.vcf"};
    launch.directory = folder_;
    // A sanitized binary's leak check cannot run under ptrace; nothing else here minds it.
    launch.environment = {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
    CommandResult result = run_command(launch);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::vector<Call> calls;
    std::istringstream lines(read_file(log));
    static const std::regex kLine(R"(^(\w+)\((.*)\)\s+= (-?\d+).*$)");
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, kLine)) calls.push_back({match[1], match[2], match[3]});
    }
    return calls;
  }
  // The first call at or after `from` that satisfies `is`, or calls.size().
  static std::size_t find(const std::vector<Call>& calls, std::size_t from,
                          const std::function<bool(const Call&)>& is) {
    while (from < calls.size() && !is(calls[from])) ++from;
    return from;
  }
  // The descriptor an open of the folder itself returned.
  static bool opens_folder(const Call& call) {
    return call.name == "openat" && call.arguments.starts_with("AT_FDCWD, \".\", ") &&
           call.arguments.find("O_DIRECTORY") != std::string::npos &&
           call.arguments.find("O_NONBLOCK") == std::string::npos;
  }
  static bool syncs(const Call& call, const std::string& fd) {
    return (call.name == "fsync" || call.name == "fdatasync") && call.arguments == fd;
  }
  // Whether an fsync of the folder follows calls[from].
  static bool folder_synced_after(const std::vector<Call>& calls, std::size_t from) {
    std::size_t open = find(calls, from, opens_folder);
    if (open == calls.size()) return false;
    return find(calls, open, [&](const Call& c) { return syncs(c, calls[open].result); }) <
           calls.size();
  }

  void SetUp() override {
    folder_ = top_ / "data";
    fs::create_directory(folder_);
    write_file(folder_ / "kinroll.fls", record_file({person("ANN", "1/1/1950")}));
  }

  TempDirectory top_;
  fs::path folder_;
};

// Durability rule 1 (system/README.md).
TEST_F(Durability, AReplacementSyncsTheFolderAfterTheRename) {
  std::vector<Call> calls = traced_import("RENAMED ONE");
  std::size_t rename = find(calls, 0, [](const Call& c) {
    return c.name.starts_with("rename") && c.arguments.ends_with("\"kinroll.fls\"");
  });
  ASSERT_LT(rename, calls.size()) << "no rename over kinroll.fls";
  EXPECT_TRUE(folder_synced_after(calls, rename));
}

// Another hard link: the rewrite in place, under the journal.
// Durability rules 3 and 4 (system/README.md).
TEST_F(Durability, AJournalIsSyncedWithItsFolderBeforeTheFileChangesAndAfterItGoes) {
  fs::create_hard_link(folder_ / "kinroll.fls", top_ / "other.fls");
  std::vector<Call> calls = traced_import("JOURNALED ONE");
  std::size_t created = find(calls, 0, [](const Call& c) {
    return c.name == "openat" && c.arguments.find(".kinroll.fls.journal") != std::string::npos &&
           c.arguments.find("O_CREAT") != std::string::npos;
  });
  ASSERT_LT(created, calls.size()) << "no journal was written";
  std::string journal_fd = calls[created].result;
  std::size_t synced = find(calls, created, [&](const Call& c) { return syncs(c, journal_fd); });
  ASSERT_LT(synced, calls.size()) << "the journal was never synced";
  std::size_t folder_open = find(calls, synced, opens_folder);
  ASSERT_LT(folder_open, calls.size());
  std::size_t folder_sync =
      find(calls, folder_open, [&](const Call& c) { return syncs(c, calls[folder_open].result); });
  // The file's own descriptor was opened for writing before the journal; its
  // first write comes after. Writes to other descriptors (a sanitizer's probes
  // of memory through a pipe) say nothing of the file.
  std::size_t file_open = calls.size();
  for (std::size_t at = 0; at < created; ++at) {
    const Call& c = calls[at];
    if (c.name == "openat" && c.arguments.find("\"kinroll.fls\"") != std::string::npos &&
        c.arguments.find("O_WRONLY") != std::string::npos) {
      file_open = at;
    }
  }
  ASSERT_LT(file_open, calls.size()) << "the file was never opened for its rewrite";
  std::string file_fd = calls[file_open].result;
  std::size_t first_write = find(calls, created, [&](const Call& c) {
    return (c.name == "write" || c.name == "writev" || c.name == "pwrite64") &&
           c.arguments.starts_with(file_fd + ",");
  });
  ASSERT_LT(first_write, calls.size()) << "the file was never rewritten";
  EXPECT_LT(folder_sync, first_write) << "the file changed before the journal's entry was synced";
  std::size_t removed = find(calls, first_write, [](const Call& c) {
    return c.name == "unlink" && c.arguments.find(".kinroll.fls.journal") != std::string::npos;
  });
  ASSERT_LT(removed, calls.size()) << "the journal was never removed";
  EXPECT_TRUE(folder_synced_after(calls, removed));
}

// The signals that end a program, in the middle of a session, in the pty.
struct SignalCase {
  std::string name;
  int path;  // index into write_paths()
  int signal_number;
  bool at_last_prompt;  // else at the first key wait
};

void PrintTo(const SignalCase& signal, std::ostream* os) { *os << signal.name; }

class EndingSignal : public testing::TestWithParam<SignalCase> {};

// Durability rule 4 (system/README.md).
TEST_P(EndingSignal, GivesTheTerminalBackAndLeavesTheFilesWhole) {
  WritePath path = write_paths()[GetParam().path];
  TempDirectory directory;
  for (const auto& [name, bytes] : path.files) write_file(directory / name, bytes);
  Launch launch;
  launch.program = path.program;
  launch.directory = directory.path();
  PtySession session(launch);
  if (GetParam().at_last_prompt) {
    path.drive(session, [&] {
      session.send("HALF TYPED");
      ASSERT_TRUE(wait_for_anywhere(session, "HALF TYPED"));
      session.signal(GetParam().signal_number);
      // Gone before the key that would have started the write.
      ASSERT_TRUE(session.wait_for_exit());
    });
  } else {
    ASSERT_TRUE(session.wait_until([&] { return session.alternate_screen(); }, "the screen"));
    ASSERT_TRUE(session.wait_for_quiet());
    session.signal(GetParam().signal_number);
  }
  ASSERT_TRUE(session.wait_for_exit());
  EXPECT_EQ(session.exit_status(), 128 + GetParam().signal_number);
  EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_TRUE(only_as_they_were(directory.path(), path.files));
}

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  const char* paths[] = {"KinrollSave", "KinrollExit", "Kinrank", "Ownlabel"};
  for (int path : {0, 2, 3}) {
    for (auto [signal_number, signal_name] :
         {std::pair{SIGTERM, "Term"}, {SIGHUP, "Hup"}, {SIGINT, "Int"}, {SIGQUIT, "Quit"}}) {
      cases.push_back(
          {std::string(paths[path]) + signal_name + "AtStart", path, signal_number, false});
      if (path != 2) {
        cases.push_back(
            {std::string(paths[path]) + signal_name + "WhileTyping", path, signal_number, true});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::ValuesIn(signal_cases()));

}  // namespace
}  // namespace e2e
