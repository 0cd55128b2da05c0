#include "system/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <optional>
#include <tuple>

#include "model/failure.h"
#include "system/file_errors.h"
#include "system/journal.h"
#include "system/link_rules.h"
#include "system/lock_holder.h"
#include "system/posix.h"
#include "system/side_names.h"
#include "system/temporary_file.h"

namespace kinroll::system::folder_lock {
namespace {

// A lock file is known by its device and inode, whatever the path that reached it.
using LockId = std::pair<dev_t, ino_t>;

// Which file a name showed, and its content's last change.
struct Seen {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  bool operator==(const Seen& other) const {
    return std::tie(device, inode, size, modified.tv_sec, modified.tv_nsec) ==
           std::tie(other.device, other.inode, other.size, other.modified.tv_sec,
                    other.modified.tv_nsec);
  }
};

Seen seen_from(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The locks this program holds, for as long as it runs; and what it saw of
// each data file.
struct Holdings {
  std::map<LockId, posix::FileDescriptor> locks;
  std::map<std::string, LockId> names;  // the names of the data files the locks were taken by
  std::map<std::string, Seen> files;
};

Holdings& holdings() {
  static Holdings the_holdings;
  return the_holdings;
}

// Busy: another program holds the lock; guarded: the lock's name is taken by
// something this user may not open as a lock file (one planted to stop the
// saves, or another user's lock file closed to them); forbidden: the file is
// reached through a link this user may not follow.
enum class Outcome { held, taken, busy, guarded, forbidden, unlockable };

struct Taken {
  Outcome outcome;
  LockId id{};
  std::optional<model::Failure> refusal = {};  // why it is forbidden
};

std::string in_use_line(const std::string& file, LockId id) {
  std::optional<lock_holder::Holder> holder = lock_holder::holder_of(id.first, id.second);
  if (!holder) return file_io::shell_line(file + " is in use by another program");
  std::string pid = "(pid " + std::to_string(holder->pid) + ")";
  if (holder->program.empty()) return file_io::shell_line(file + " is in use " + pid);
  return file_io::shell_line(file + " is in use by " + holder->program + " " + pid);
}

// The lock file, opened for reading: that is all a lock needs, so every
// member of a shared folder opens the one that another created. Created
// readable by all who can reach the folder, whatever the creator's umask.
posix::FileDescriptor open_lock_file(const std::string& path) {
  // Never through a link planted in its place, nor waiting on a FIFO's writer.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 2; ++attempt) {
    posix::FileDescriptor fd(open(path.c_str(), kFlags));
    if (fd.valid() || errno != ENOENT) return fd;
    fd.reset(open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644));
    if (fd.valid()) {
      fchmod(fd.get(), 0644);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  return posix::FileDescriptor();
}

Taken take(const std::string& file, std::source_location location) {
  std::string target;
  try {
    target = file_io::resolve_links(file, location);
  } catch (const model::Failure&) {
    return {Outcome::unlockable};  // the write through the link fails on its own
  }
  // No lock file, and no journal settled, where a link this user may not follow leads.
  try {
    file_io::check_link_allowed(file, target, location);
  } catch (const model::Failure& refusal) {
    return {Outcome::forbidden, {}, refusal};
  }
  posix::FileDescriptor fd = open_lock_file(side_names::lock_for(target));
  if (!fd.valid()) {
    // A folder that takes no new file takes no save either; a lock file that
    // is there but may not be opened (or is no file) is another's to guard.
    struct stat planted;
    return {lstat(side_names::lock_for(target).c_str(), &planted) != 0 ? Outcome::unlockable
                                                                       : Outcome::guarded};
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {Outcome::guarded};
  LockId id{status.st_dev, status.st_ino};
  if (holdings().locks.contains(id)) {
    holdings().names.insert_or_assign(file, id);
    return {Outcome::held, id};
  }
  if (posix::retry_interrupted([&] { return flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
    // Some network file systems take no locks at all: nothing to guard with there.
    return {errno == EWOULDBLOCK ? Outcome::busy : Outcome::unlockable, id};
  }
  holdings().locks.emplace(id, std::move(fd));
  holdings().names.insert_or_assign(file, id);
  journal::recover(target, location);
  file_io::remove_leftover(target);
  return {Outcome::taken, id};
}

void require_unchanged(const std::string& name, std::source_location location) {
  auto seen = holdings().files.find(name);
  if (seen == holdings().files.end()) return;
  struct stat status;
  // Gone, or no longer a file: the write's own checks say what is wrong.
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  if (!(seen_from(status) == seen->second)) {
    model::fail("Permission denied", location,
                file_io::shell_line(name + " changed since it was read; start again"));
  }
}

bool has_lock_or_journal(const std::string& file) {
  std::string target;
  try {
    target = file_io::resolve_links(file, std::source_location::current());
  } catch (const model::Failure&) {
    return false;
  }
  struct stat status;
  return lstat(side_names::lock_for(target).c_str(), &status) == 0 ||
         lstat(side_names::journal_for(target).c_str(), &status) == 0;
}

}  // namespace

void claim_at_start(const FileUse& files, std::source_location location) {
  for (std::string_view file : files.written) try_lock(std::string(file), location);
  for (std::string_view file : files.read) {
    // Locked already, its journal looked after; a reader leaves no lock file
    // where no writer has been.
    if (holds(std::string(file)) || !has_lock_or_journal(std::string(file))) continue;
    Taken taken = take(std::string(file), location);
    // Only looked at: another program may lock it to write it.
    if (taken.outcome == Outcome::taken) {
      holdings().locks.erase(taken.id);
      std::erase_if(holdings().names, [&](const auto& held) { return held.second == taken.id; });
    }
  }
}

bool try_lock(const std::string& file, std::source_location location) {
  Outcome outcome = take(file, location).outcome;
  return outcome != Outcome::busy && outcome != Outcome::guarded;
}

void require(const std::string& file, std::source_location location) {
  Taken taken = take(file, location);
  if (taken.outcome == Outcome::forbidden) throw *taken.refusal;
  if (taken.outcome == Outcome::busy) {
    model::fail("Permission denied", location, in_use_line(file, taken.id));
  }
  if (taken.outcome == Outcome::guarded) {
    model::fail("Permission denied", location,
                file_io::shell_line(file + " cannot be locked: its lock " +
                                    side_names::base_of(side_names::lock_for(file)) +
                                    " is no file this user may open"));
  }
  require_unchanged(file, location);
}

void note_seen(const std::string& name, int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) note_seen(name, status);
}

void note_seen(const std::string& name, const struct stat& status) {
  holdings().files.insert_or_assign(name, seen_from(status));
}

bool holds(const std::string& file) { return holdings().names.contains(file); }

void release_all() {
  holdings().locks.clear();
  holdings().names.clear();
  holdings().files.clear();
}

}  // namespace kinroll::system::folder_lock
