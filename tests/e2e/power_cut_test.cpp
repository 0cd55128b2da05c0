// The data files under a power cut: each writer (the address book's new
// record and its leaving by mode 9, the sorter, the return-address maker,
// the import, the first record file) runs once with its file-system calls
// logged (tests/power_cut/call_log.c), in each kind of folder: one where the
// file is replaced, one where it has another hard link, and the family's
// folder where it is another member's (both rewritten in place, under a
// journal). Every state a power cut during that run could leave
// (tests/power_cut/crash_states.h) is then put on the disk, the next program
// starts on it, and each data file must be the old or the new one, whole;
// once the writer has ended well, the new one alone. Nothing else may be
// left beside them.
// The durability rules (system/README.md) it proves: rule 1 (a replacement
// synced before it is named, its folder after), rules 3 and 4 (the journal
// whole and its entry synced before the file's first byte changes, kept
// until the file is synced), rule 6 (the next start settles the journal) and
// rule 9 (the leftover removed by its name). A power cut during the next
// start's recovery of a journal is tried too, once for a journal it applies
// and once for one it removes (rule 6). Rule 5's fsync before the old
// bytes change only surfaces a write error, which no power cut shows: the
// fault tests prove it.
// KINROLL_CRASH_RECORDS sets the records of the files (their blocks), and
// KINROLL_CRASH_COMBINATIONS the bound on the states of one moment;
// scripts/crash-states runs the long version.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/programs.h"
#include "tests/e2e/harness/save_folders.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/power_cut/crash_states.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using power_cut::Folder;

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::max(1, std::atoi(value)) : fallback;
}

struct Writer {
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
  std::string keys;
  // The file the folder kind is about (its other hard link, its owner).
  std::string target;
  std::vector<std::pair<std::string, std::string>> files;  // the folder at the start
};

std::vector<Writer> writers() {
  int count = setting("KINROLL_CRASH_RECORDS", 24);
  std::string records = record_file(long_records(count, false));
  std::vector<Record> reversed = long_records(count, true);
  std::reverse(reversed.begin(), reversed.end());
  std::string added = " 3\rADDED\rA STREET\rA TOWN\r?\r555-9999\r\r";
  std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:IMPORTED ONE\r\nTEL:555-0000\r\nEND:VCARD\r\n";
  std::string address = "OLD NAME\r\nOLD STREET\r\nOLD TOWN\r\n";
  return {
      {"KinrollNewRecord",
       KINROLL_BINARY,
       {},
       added + "9\r",
       "kinroll.fls",
       {{"kinroll.fls", records}}},
      {"KinrollLeaving",
       KINROLL_BINARY,
       {},
       " 9\r",
       "kinroll.buf",
       {{"kinroll.fls", records}, {"kinroll.buf", " 1 \r\nOLD\r\n\r\n\r\n\r\n\r\n"}}},
      {"Kinrank",
       KINRANK_BINARY,
       {},
       "  ",
       "kinroll.fls",
       {{"kinroll.fls", record_file(reversed)}}},
      {"Ownlabel",
       OWNLABEL_BINARY,
       {},
       "NEW NAME " + std::string(200, 'N') + "\rNEW STREET\rNEW TOWN\r ",
       "kinroll.fl2",
       {{"kinroll.fls", records}, {"kinroll.fl2", address}}},
      {"Import",
       KINROLL_BINARY,
       {"--import", "card.vcf"},
       "",
       "kinroll.fls",
       {{"kinroll.fls", records}, {"card.vcf", card}}},
      {"Init", KINROLL_BINARY, {"--init"}, "", "kinroll.fls", {}},
  };
}

struct Cell {
  int writer;  // index into writers()
  FolderKind kind;
};

void PrintTo(const Cell& cell, std::ostream* os) {
  *os << writers()[cell.writer].name << kind_name(cell.kind);
}

std::vector<Cell> cells() {
  std::vector<Cell> cells;
  for (int writer = 0; writer < static_cast<int>(writers().size()); ++writer) {
    for (FolderKind kind : kFolderKinds) {
      // A file that is not there yet has no other link.
      if (writers()[writer].files.empty() && kind == FolderKind::hard_link) continue;
      cells.push_back({writer, kind});
    }
  }
  return cells;
}

// A file's content as a name finds it, or nothing.
std::optional<std::string> content(const Folder& folder, const std::string& name) {
  const power_cut::File* file = folder.find(name);
  return file ? std::optional(file->bytes) : std::nullopt;
}

class PowerCut : public testing::TestWithParam<Cell> {
 protected:
  void SetUp() override {
    writer_ = writers()[GetParam().writer];
    kind_ = GetParam().kind;
    if (kind_ == FolderKind::family) {
      KINROLL_SKIP_UNLESS_ROOT("runs the writer as a family member");
    }
    save_.emplace(kind_);
    folder_ = save_->folder();
    other_ = save_->other_link();
    save_->put(writer_.files, writer_.target);
  }

  // The folder as it is on the disk now.
  Folder on_disk() const {
    Folder folder;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      struct stat status;
      EXPECT_EQ(lstat(entry.path().c_str(), &status), 0);
      folder.names[entry.path().filename().string()] = status.st_ino;
      folder.files[status.st_ino] = {read_file(entry.path()), status.st_uid, status.st_gid,
                                     status.st_mode & 07777};
    }
    return folder;
  }

  // A run with its calls logged, into `calls`.
  CommandResult logged(Launch launch, std::string_view keys,
                       std::vector<power_cut::Call>& calls) const {
    fs::path log = folder_.parent_path() / "calls";
    write_file(log, "");
    fs::permissions(log, fs::perms(0666));
    launch.environment = {"LD_PRELOAD=" + reachable_by_all(CALL_LOG_LIBRARY),
                          "KINROLL_CALL_LOG=" + log.string(),
                          // A sanitized program wants its runtime first; the logger minds no order.
                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    CommandResult result = run_command(launch, keys);
    calls = power_cut::read_call_log(read_file(log));
    return result;
  }

  // The state on the disk, in place of what the folder held; owners and
  // modes as the writer left them, for root to give.
  void put(const Folder& state, power_cut::Inode linked) const {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    fs::remove(other_);
    std::map<power_cut::Inode, fs::path> made;
    for (const auto& [name, inode] : state.names) {
      fs::path path = folder_ / name;
      if (auto first = made.find(inode); first != made.end()) {
        fs::create_hard_link(first->second, path);
        continue;
      }
      give(path, state.files.at(inode));
      made[inode] = path;
    }
    if (kind_ != FolderKind::hard_link) return;
    if (auto here = made.find(linked); here != made.end()) {
      fs::create_hard_link(here->second, other_);
    } else {
      give(other_, state.files.at(linked));
    }
  }

  static void give(const fs::path& path, const power_cut::File& file) {
    write_file(path, file.bytes);
    if (testing_support::running_as_root()) {
      EXPECT_EQ(chown(path.c_str(), file.uid, file.gid), 0);
    }
    EXPECT_EQ(chmod(path.c_str(), file.mode), 0);
  }

  // What is wrong after the next start on a state, or nothing: `ended` is
  // what the files must be once the run that made the state ended well. The
  // start's calls go to `calls` where it is given.
  std::string next_start(const power_cut::CrashState& state, const Folder& ended,
                         std::vector<power_cut::Call>* calls = nullptr) const {
    Launch start = save_->launch(KINROLL_BINARY, {"--export", "-"});
    CommandResult started = calls ? logged(start, "", *calls) : run_command(start);
    Folder after = on_disk();
    std::string wrong;
    // Rules 1, 3, 4 and 6: the old file or the new one, whatever the state.
    for (const char* name : {"kinroll.fls", "kinroll.buf", "kinroll.fl2"}) {
      std::optional<std::string> now = content(after, name);
      if (now == content(ended, name)) continue;
      if (!state.after_exit && (now == content(old_, name) || now == content(new_, name))) continue;
      wrong += std::string(" ") + name +
               (now ? " of " + std::to_string(now->size()) + " bytes" : " missing") +
               (state.after_exit ? " after the writer's end" : "");
    }
    if (after.find("kinroll.fls") && started.exit_status != 0)
      wrong += " not loaded: " + started.err;
    if (kind_ == FolderKind::hard_link &&
        read_file(other_) != read_file(folder_ / writer_.target)) {
      wrong += " the other link differs";
    }
    // Rules 6 and 9: the journal settled, the temporary file removed.
    for (const auto& [name, inode] : after.names) {
      bool lock = name.starts_with('.') && name.ends_with(".lock");
      bool known = old_.names.contains(name) || new_.names.contains(name);
      if (!lock && !known) wrong += " left " + name;
    }
    return wrong;
  }

  // A state with a journal: its next start runs with its calls logged, and
  // for the first state whose journal it applies, and the first whose
  // journal it removes, a power cut during that start is tried too (rule
  // 6): every state it could leave must start again with the old or the new
  // files, the recovered ones once it ended well.
  std::string start_with_journal(const power_cut::CrashState& state, power_cut::Inode folder) {
    Folder before = on_disk();
    std::vector<power_cut::Call> calls;
    std::string wrong = next_start(state, new_, &calls);
    if (!wrong.empty()) return wrong;
    Folder recovered = on_disk();
    bool applied = content(recovered, writer_.target) != content(before, writer_.target);
    if (!recoveries_tried_.insert(applied).second) return "";
    power_cut::Inode linked =
        before.names.contains(writer_.target) ? before.names.at(writer_.target) : 0;
    power_cut::Replay replay =
        power_cut::visit_states(folder, before, calls, true, [&](const power_cut::CrashState& cut) {
          put(cut.folder, linked);
          std::string cut_wrong = next_start(cut, recovered);
          if (cut_wrong.empty()) return;
          ++recovery_failed_;
          if (wrong.empty()) {
            wrong = " a cut in its recovery, " + cut.moment + " (" +
                    power_cut::describe(cut.folder) + "):" + cut_wrong;
          }
        });
    recovery_states_ += replay.states;
    return wrong;
  }

  static bool has_journal(const Folder& folder) {
    return std::any_of(folder.names.begin(), folder.names.end(),
                       [](const auto& entry) { return entry.first.ends_with(".journal"); });
  }

  Writer writer_;
  FolderKind kind_ = FolderKind::replacement;
  std::optional<SaveFolder> save_;
  fs::path folder_;
  fs::path other_;
  Folder old_;
  Folder new_;
  std::set<bool> recoveries_tried_;  // a journal applied, a journal removed
  std::size_t recovery_states_ = 0;
  int recovery_failed_ = 0;
};

TEST_P(PowerCut, EveryStateStartsWithTheOldOrTheNewFiles) {
  old_ = on_disk();
  std::vector<power_cut::Call> calls;
  CommandResult run =
      logged(save_->launch(writer_.program, writer_.arguments), writer_.keys, calls);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  new_ = on_disk();
  struct stat folder;
  ASSERT_EQ(stat(folder_.c_str(), &folder), 0);
  power_cut::Inode linked = old_.names.contains(writer_.target) ? old_.names.at(writer_.target) : 0;

  int failed = 0;
  std::vector<std::string> examples;
  power_cut::Bounds bounds{static_cast<std::size_t>(setting("KINROLL_CRASH_COMBINATIONS", 64))};
  // The states are made as they are visited: the folder then holds the
  // writer's state no longer, so the log's replay is checked against `new_`.
  power_cut::Replay replay = power_cut::visit_states(
      folder.st_ino, old_, calls, true,
      [&](const power_cut::CrashState& state) {
        put(state.folder, linked);
        std::string wrong = has_journal(state.folder) ? start_with_journal(state, folder.st_ino)
                                                      : next_start(state, new_);
        if (wrong.empty()) return;
        ++failed;
        if (examples.size() < 5) {
          examples.push_back(state.moment + " (" + power_cut::describe(state.folder) +
                             "):" + wrong);
        }
      },
      bounds);
  // Each name the writer left, as the log's calls made it: else the logger missed a call.
  for (const auto& [name, inode] : new_.names) {
    const power_cut::File* replayed = replay.seen.find(name);
    EXPECT_TRUE(replayed && *replayed == new_.files.at(inode))
        << "the call log does not bring " << name << " to what the writer left";
  }
  EXPECT_EQ(replay.seen.names.size(), new_.names.size()) << power_cut::describe(replay.seen);
  std::printf(
      "crash-states %s %s: %d of %zu states; a cut in the next start's recovery: %d of %zu\n",
      writer_.name.c_str(), kind_name(kind_), failed, replay.states, recovery_failed_,
      recovery_states_);
  EXPECT_EQ(failed, 0) << testing::PrintToString(examples);
}

INSTANTIATE_TEST_SUITE_P(Writers, PowerCut, testing::ValuesIn(cells()));

}  // namespace
}  // namespace e2e
