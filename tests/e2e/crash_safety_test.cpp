// The record file under sudden death: the address book and the sorter are
// killed with SIGKILL at random moments around many saves, and the file must
// then be the old or the new version, byte for byte. SIGTERM, SIGHUP, SIGINT
// and SIGQUIT end a session cleanly: terminal settings as before, files whole,
// nothing left, and the status 128 + the signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program with its keys from a pipe (no terminal: nothing is drawn), so a
// run costs little more than its own work.
class PipedProgram {
 public:
  PipedProgram(const std::string& program, const fs::path& directory, std::string_view keys) {
    int keys_pipe[2];
    if (pipe2(keys_pipe, O_CLOEXEC) != 0) return;
    Launch launch;
    launch.program = program;
    launch.directory = directory;
    // The harness's environment, not the test's: no KINROLL_CODEPAGE or LANG
    // of the one who runs the tests reaches the program.
    const std::vector<std::string> environment = launch_environment(launch);
    pid_ = fork();
    if (pid_ == 0) {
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

  void kill(int signal_number) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal_number);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits for the end; false when it ran past the time.
  bool wait_for_exit(std::chrono::milliseconds patience) {
    auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
};

// Long fields make every save a few megabytes of writing.
std::vector<Record> big_records(bool sortable) {
  std::vector<Record> records = many_records(1111);
  for (std::size_t i = 0; i < records.size(); ++i) {
    Record& record = records[i];
    if (!sortable) record[3] = "?";  // no birthday on any day: no reminder to step through
    record[1] += std::string(200, 'S');
    record[2] += std::string(200, 'C');
    record[4] += std::string(200, 'P');
  }
  return records;
}

struct Scenario {
  std::string name;
  std::string program;
  std::string old_file;
  std::string new_file;
  std::string keys;  // up to and including the one that starts the save
  int kills;
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

Scenario kinroll_scenario() {
  std::vector<Record> records = big_records(false);
  records.pop_back();
  std::string old_file = record_file(records);
  Record added = {"ADDED", "A STREET", "A TOWN", "?", "555-9999"};
  records.push_back(added);
  std::string keys = " 3\r";
  for (const std::string& field : added) keys += field + "\r";
  keys += "\r";
  return {"KinrollNewRecord", KINROLL_BINARY, old_file, record_file(records), keys, 150};
}

// Month and day of an M/D/YYYY birth date, as the sorter orders them.
int birthday(const Record& record) {
  const std::string& date = record[3];
  return std::stoi(date) * 100 + std::stoi(date.substr(date.find('/') + 1));
}

Scenario kinrank_scenario() {
  std::vector<Record> records = big_records(true);
  std::vector<Record> reversed(records.rbegin(), records.rend());
  std::vector<Record> sorted = reversed;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Record& a, const Record& b) { return birthday(a) < birthday(b); });
  return {"KinrankSort", KINRANK_BINARY, record_file(reversed), record_file(sorted), " ", 200};
}

class CrashSafety : public testing::TestWithParam<Scenario> {};

TEST_P(CrashSafety, KilledAnywhereTheFileIsOldOrNew) {
  const Scenario& scenario = GetParam();
  TempDirectory directory;
  fs::path file = directory / "kinroll.fls";

  // One whole run first: how long the program takes up to the end of its save.
  write_file(file, scenario.old_file);
  auto started = Clock::now();
  {
    PipedProgram run(scenario.program, directory.path(), scenario.keys);
    while (read_file(file) != scenario.new_file) {
      ASSERT_LT(Clock::now() - started, kPatience) << "the save never completed";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);

  std::mt19937 random(20260507);
  std::uniform_int_distribution<long> delay(0, whole.count() * 11 / 10);
  int old_version = 0, new_version = 0, other = 0, left_temporary = 0;
  auto temporaries = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory.path())) {
      if (entry.path().filename() != "kinroll.fls") ++count;
    }
    return count;
  };
  for (int kill = 0; kill < scenario.kills; ++kill) {
    int temporaries_before = temporaries();
    write_file(file, scenario.old_file);
    {
      PipedProgram run(scenario.program, directory.path(), scenario.keys);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      run.kill(SIGKILL);
    }
    std::string now = read_file(file);
    if (now == scenario.old_file) {
      ++old_version;
    } else if (now == scenario.new_file) {
      ++new_version;
    } else {
      ++other;
      ADD_FAILURE() << "kill " << kill << " left kinroll.fls of " << now.size() << " bytes";
    }
    if (temporaries() > temporaries_before) ++left_temporary;
  }
  std::printf("%s: %d kills (a whole run %.1f ms): %d old, %d new, %d other; %d killed mid-save\n",
              scenario.name.c_str(), scenario.kills, whole.count() / 1000.0, old_version,
              new_version, other, left_temporary);
  EXPECT_EQ(other, 0);
  // The kills must have struck on both sides of the save, and within it.
  EXPECT_GT(old_version, 0);
  EXPECT_GT(new_version, 0);

  // The next save that completes takes away what the killed ones left.
  write_file(file, scenario.old_file);
  PipedProgram run(scenario.program, directory.path(), scenario.keys);
  started = Clock::now();
  while (read_file(file) != scenario.new_file || temporaries() > 0) {
    ASSERT_LT(Clock::now() - started, kPatience)
        << temporaries() << " temporary files left after a whole save";
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, CrashSafety,
                         testing::Values(kinroll_scenario(), kinrank_scenario()));

// The signals that end a program, in the middle of a session, in the pty.
struct SignalCase {
  std::string name;
  int path;  // index into write_paths()
  int signal_number;
  bool at_last_prompt;  // else at the first key wait
};

void PrintTo(const SignalCase& signal, std::ostream* os) { *os << signal.name; }

class EndingSignal : public testing::TestWithParam<SignalCase> {};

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
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory.path())) {
    names.insert(entry.path().filename().string());
  }
  std::set<std::string> expected;
  for (const auto& [name, bytes] : path.files) {
    expected.insert(name);
    EXPECT_TRUE(read_file(directory / name) == bytes) << name << " changed";
  }
  EXPECT_EQ(names, expected);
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
