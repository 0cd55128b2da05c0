#pragma once

// Who holds the kernel's lock on a file, for the line that tells a refused
// program's user whom to wait for: the process from /proc/locks, and its
// program's name from /proc/PID/comm (or its command line) where this user
// may read them.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kinroll::system::lock_holder {

struct Holder {
  pid_t pid;
  std::string program;  // empty when it cannot be read
};

// The process that holds a whole-file lock (flock) on the file of this device
// and inode, in the text of /proc/locks; none when the lock is not listed or
// its process is not known here (another pid namespace, another machine).
std::optional<pid_t> pid_in(std::string_view locks, dev_t device, ino_t inode);

// The holder of the lock on the file of this device and inode, as this
// machine lists it now; none when the process listed has ended (a child of
// it holds the lock now) or is not listed.
std::optional<Holder> holder_of(dev_t device, ino_t inode);

}  // namespace kinroll::system::lock_holder
