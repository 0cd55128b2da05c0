#pragma once

// The temporary file a replacement is written to beside its target, and
// what killed writers left of them.

#include <source_location>
#include <string>

#include "system/posix.h"

namespace kinroll::system::file_io {

// A new file beside a target, ".NAME." then the writer's process number and
// a unique ending, so that what a killed writer left behind can be told from
// what a running one is writing. It is removed by discard(), the destructor
// or a signal's ending, until it is renamed over the target.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates it, readable and writable by this user alone, or fails as a
  // creation does.
  void create(const std::string& target, std::source_location location);
  int fd() const { return fd_.get(); }
  bool exists() const { return !path_.empty(); }
  // Closes it: 0, or the errno of the close.
  int close() { return fd_.close(); }
  // Renames it over the target: 0, or the errno of the rename (it stays then).
  int rename_over(const std::string& target);
  void discard() noexcept;

 private:
  std::string path_;  // empty once renamed or removed
  posix::FileDescriptor fd_;
};

// Removes the temporary files beside a file of writers that were killed before they finished.
void remove_orphans(const std::string& target);

}  // namespace kinroll::system::file_io
