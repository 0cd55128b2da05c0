#pragma once

// The states a power cut could leave a folder in, built from the calls a
// program made (call_log.c records them). The model, after ALICE's and
// SQLite's crash tests, is bounded this way:
//  - the folder's operations (a name made, renamed, removed) since its last
//    fsync persist as an in-order prefix of them;
//  - the writes to each file since its last fsync persist as any subset of
//    its 4 KiB blocks, and its size as the old or the new one: a block past
//    the old end that did not persist reads as zeros;
//  - what an fsync covered persists; a file's owner and mode are taken as
//    they were last set.
// A power cut may strike after any call. Where one moment leaves more
// combinations of blocks and sizes than the bound, a fixed number of them
// are drawn with a seed of that moment (and the two extremes, nothing and
// everything persisted, are always among them), so the same log always
// gives the same states.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace power_cut {

using Inode = std::uint64_t;

struct Call {
  enum class Kind {
    create,
    anonymous,
    truncate,
    write,
    allocate,
    sync,
    sync_all,
    rename,
    unlink,
    link,
    meta
  };
  Kind kind = Kind::sync_all;
  Inode inode = 0;
  Inode folder = 0;  // of `name`
  std::string name;
  Inode to_folder = 0;  // a rename's
  std::string to_name;
  std::uint64_t offset = 0;  // a write's
  std::uint64_t size = 0;    // after a truncate or fallocate
  std::string bytes;         // a write's
  unsigned uid = 0, gid = 0, mode = 0;
};

// The records of a call log; a record it cannot read throws std::runtime_error.
std::vector<Call> read_call_log(std::string_view log);

struct File {
  std::string bytes;
  unsigned uid = 0, gid = 0, mode = 0644;
  bool operator==(const File&) const = default;
};

// A folder's names and the files they hold (two names of one file share its inode).
struct Folder {
  std::map<std::string, Inode> names;
  std::map<Inode, File> files;
  // The content under a name, or nullptr where there is no such name.
  const File* find(const std::string& name) const;
};

struct CrashState {
  Folder folder;
  // Where the power was cut, and what of the calls before it persisted: how
  // many folder operations, and for each file its size and its blocks, "3+"
  // for a block that persisted, "3-" for one lost.
  std::string moment;
  bool after_exit = false;  // the writer had ended: only its final content may be there
};

struct Bounds {
  std::size_t combinations = 64;  // at most this many block and size choices a moment
};

class CrashStates {
 public:
  using Visit = std::function<void(const CrashState&)>;
  // `folder` is the inode of the folder the program wrote in; `before` its
  // content at the start, all of it on the disk. Files of `before` with names
  // elsewhere (another hard link) are kept in every state even when no name
  // in the folder holds them any longer. Each state is given to `visit` once
  // (once more if it is met again after the writer ended), and not kept:
  // the states of a large file would not fit in memory together.
  CrashStates(Inode folder, Folder before, Visit visit, Bounds bounds = {});

  // Applies one call; false for a call that changes nothing of the folder.
  bool apply(const Call& call);
  // Visits the states a power cut now would leave that were not visited before.
  void cut_power(const std::string& moment, bool after_exit = false);

  // What the program sees: every call applied, as the folder holds it after.
  const Folder& seen() const { return seen_; }
  // The states visited.
  std::size_t count() const { return visited_.size(); }

 private:
  struct FolderOperation {
    enum class Kind { bind, rename, unlink } kind;
    std::string name;
    std::string to_name;
    Inode inode = 0;
  };
  // One choice of a cut: a file's size, or one of its blocks, old or new.
  struct Choice {
    Inode inode;
    std::int64_t block;  // -1 for the size
  };

  void add_state(CrashState state);
  Folder persisted(std::size_t operations, const std::vector<Choice>& choices,
                   const std::vector<bool>& taken) const;
  std::vector<Choice> choices_for(const std::map<std::string, Inode>& names) const;
  std::map<std::string, Inode> names_after(std::size_t operations) const;
  std::string name_of(Inode inode) const;

  Inode folder_;
  Bounds bounds_;
  std::set<Inode> kept_;  // the files of the start
  Folder seen_;
  std::map<std::string, Inode> synced_names_;
  std::vector<FolderOperation> unsynced_;
  std::map<Inode, File> synced_files_;
  Visit visit_;
  std::set<std::size_t> visited_;  // a hash of each state's names, files and ending
  std::size_t moments_ = 0;
};

// Every state of a writer's log: a cut after each call, and the last after
// its end when it ended well (exited 0).
struct Replay {
  Folder seen;  // as the program left it, for the check that the log missed nothing
  std::size_t states = 0;
};
Replay visit_states(Inode folder, const Folder& before, const std::vector<Call>& calls,
                    bool ended_well, const CrashStates::Visit& visit, Bounds bounds = {});

// A line of the folder for a failure message: each name, its size and owner.
std::string describe(const Folder& folder);

}  // namespace power_cut
