#pragma once

// The temporary file a replacement is written to beside its target, and
// what killed writers left of them.

#include <source_location>
#include <string>

#include "system/posix.h"

namespace kinroll::system::file_io {

// A new file beside a target, removed by discard(), the destructor or a
// signal's ending, until it is renamed over the target. Readable and
// writable by this user alone until its owner and mode are set.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Under the target's lock, where only one writer exists: the one name
  // ".NAME.tmp", a leftover of a killed writer removed first. False, with
  // nothing made, when the leftover cannot be removed (another user's in a
  // sticky folder); a failure to create fails as a creation does.
  bool create_fixed(const std::string& target, std::source_location location);
  // Without the lock (an output, or a folder that takes no lock): ".NAME."
  // then the writer's process number and a unique ending, so that what a
  // killed writer left behind can be told from what a running one is writing.
  void create_unique(const std::string& target, std::source_location location);
  int fd() const { return fd_.get(); }
  bool exists() const { return !path_.empty(); }
  // Closes it: 0, or the errno of the close.
  int close() { return fd_.close(); }
  // Renames it over the target: 0, or the errno of the rename (it stays then).
  int rename_over(const std::string& target);
  void discard() noexcept;

 private:
  // Opens a new file of that name: 0 or the errno.
  int open_new(const std::string& name);

  std::string path_;  // empty once renamed or removed
  posix::FileDescriptor fd_;
};

// Removes the unique temporary files beside a file of writers that were
// killed before they finished: a scan of the folder, for the outputs only.
void remove_orphans(const std::string& target);

// Removes the fixed temporary file a killed writer left beside a data file,
// if there is one and this user may: one call, under the file's lock.
void remove_leftover(const std::string& target);

}  // namespace kinroll::system::file_io
