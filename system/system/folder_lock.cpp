#include "system/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <tuple>

#include "model/failure.h"
#include "system/posix.h"

namespace console::folder_lock {
namespace {

// A folder is known by its device and inode, whatever the path that reached it.
using FolderId = std::pair<dev_t, ino_t>;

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

// The lock of each folder this program holds, for as long as it runs; and
// what it saw of each data file.
struct Holdings {
  std::map<FolderId, posix::FileDescriptor> locks;
  std::map<std::string, Seen> files;
};

Holdings& holdings() {
  static Holdings the_holdings;
  return the_holdings;
}

enum class Outcome { held, taken, busy, unlockable };

Outcome take(const std::string& folder) {
  posix::FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status;
  // A folder this user may not list, or one that is gone, cannot be locked by
  // anyone else either; its write fails on its own if it must.
  if (!fd.valid() || fstat(fd.get(), &status) != 0) return Outcome::unlockable;
  FolderId id{status.st_dev, status.st_ino};
  if (holdings().locks.contains(id)) return Outcome::held;
  if (posix::retry_interrupted([&] { return flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
    // Some network file systems take no locks at all: nothing to guard with there.
    return errno == EWOULDBLOCK ? Outcome::busy : Outcome::unlockable;
  }
  holdings().locks.emplace(id, std::move(fd));
  return Outcome::taken;
}

}  // namespace

bool try_lock(const std::string& folder) { return take(folder) != Outcome::busy; }

void require(const std::string& folder, std::source_location location) {
  if (take(folder) == Outcome::busy) fail("Permission denied", location);
}

void note_seen(const std::string& name, int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) holdings().files.insert_or_assign(name, seen_from(status));
}

void require_unchanged(const std::string& name, std::source_location location) {
  auto seen = holdings().files.find(name);
  if (seen == holdings().files.end()) return;
  struct stat status;
  // Gone, or no longer a file: the write's own checks say what is wrong.
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  if (!(seen_from(status) == seen->second)) fail("Permission denied", location);
}

void release_all() {
  holdings().locks.clear();
  holdings().files.clear();
}

}  // namespace console::folder_lock
