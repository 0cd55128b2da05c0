/*
 * Sets up the failing file systems with Linux system calls: mounts on temporary directories, a
 * loop device over a memory file, and the immutable flag on a file. Each constructor tries its
 * set-up without throwing and records an errno or a reason, so the caller has to ask whether it
 * worked before relying on it. The destructors undo just what was achieved, in reverse order. For
 * a failing disk the order is: construct, use the device while it still takes writes, then seal
 * the image to turn later writes into errors.
 */
#include "tests/support/fault_disks.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/privileges.h"

namespace testing_support {

Mount::Mount(const std::string& source, const std::string& type, unsigned long flags,
             const std::string& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kinroll-mount-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = errno;
    return;
  }
  path_ = pattern;
  // An empty options string goes down as a null pointer, meaning no file system data.
  if (::mount(source.c_str(), path_.c_str(), type.c_str(), flags,
              options.empty() ? nullptr : options.c_str()) != 0) {
    error_ = errno;
  }
}

Mount::~Mount() {
  // A busy file system refuses the plain unmount; the lazy one then detaches it from the directory
  // at once, since rmdir cannot remove a directory that is still a mount point.
  if (error_ == 0 && umount2(path_.c_str(), 0) != 0) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

std::string Mount::why_not() const {
  std::string error = std::strerror(error_);
  if (error_ == EPERM) return needs_root("mounts a file system (" + error + ")");
  return needs_file_system_feature("a mount of its own (" + error + ")");
}

bool Mount::remount(unsigned long flags) {
  return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | flags, nullptr) == 0;
}

long long fill_leaving(const std::string& directory, long long room) {
  std::string name = directory + "/filler";
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  static const std::string block(4096, 'f');
  long long filled = 0;
  for (;;) {
    ssize_t written = write(fd, block.data(), block.size());
    // The last write before the disk is full may be short, so the bytes really taken are counted,
    // not the blocks.
    if (written <= 0) break;
    filled += written;
  }
  // Cutting the tail frees the wanted room: with 1048576 bytes filled and a room of 8192, the file
  // shrinks to 1040384.
  int truncated = ftruncate(fd, filled > room ? filled - room : 0);
  close(fd);
  struct statvfs status {};
  if (truncated != 0 || statvfs(directory.c_str(), &status) != 0) return -1;
  return static_cast<long long>(status.f_bavail) * static_cast<long long>(status.f_frsize);
}

FailingDisk::FailingDisk() {
  if (!running_as_root()) {
    why_not_ = needs_root("attaches a loop device");
    return;
  }
  // Without MFD_ALLOW_SEALING, break_writes() could add no seal. The descriptor is not
  // close-on-exec, so the shell and mkfs.ext2 below inherit it and can open it through
  // /proc/self/fd.
  image_ = memfd_create("kinroll-disk", MFD_ALLOW_SEALING);
  if (image_ < 0 || ftruncate(image_, 4 << 20) != 0) {
    give_up("memfd_create");
    return;
  }
  std::string command = "mkfs.ext2 -q -F -N 32 -m 0 -b 1024 /proc/self/fd/" +
                        std::to_string(image_) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    why_not_ = needs_package("mkfs.ext2 (Debian e2fsprogs)");
    return;
  }
  // Another process may take the free device between asking and attaching.
  for (int attempt = 0; attempt < 5 && !attached_; ++attempt) attach();
}

FailingDisk::~FailingDisk() {
  if (attached_) ioctl(device_, LOOP_CLR_FD, 0);
  if (device_ >= 0) close(device_);
  if (image_ >= 0) close(image_);
}

bool FailingDisk::break_writes() {
  // Seals cannot be taken off again, so the disk stays broken for the rest of its life.
  return fcntl(image_, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK) == 0;
}

void FailingDisk::attach() {
  int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  int number = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
  if (control >= 0) close(control);
  if (number < 0) return give_up("no free loop device");
  device_name_ = "/dev/loop" + std::to_string(number);
  // An earlier attempt may have opened a device and then failed to attach it.
  if (device_ >= 0) close(device_);
  device_ = open(device_name_.c_str(), O_RDWR | O_CLOEXEC);
  if (device_ < 0) return give_up("cannot open " + device_name_);
  attached_ = ioctl(device_, LOOP_SET_FD, image_) == 0;
  if (!attached_) give_up("cannot attach " + device_name_);
}

void FailingDisk::give_up(const std::string& why) {
  why_not_ = needs_kernel_setting("loop devices and sealed memory files: " + why + " (" +
                                  std::strerror(errno) + ")");
}

bool sync_file_system(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = syncfs(fd) == 0;
  close(fd);
  return synced;
}

// The descriptor stays open for the life of the object, because the destructor clears the flag
// through it.
Immutable::Immutable(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  int flags = 0;
  if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
    error_ = errno;
    return;
  }
  // The flag is added to those the file already has, since the ioctl replaces the whole set.
  flags |= FS_IMMUTABLE_FL;
  set_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  if (!set_) error_ = errno;
}

std::string Immutable::why_not() const {
  if (!running_as_root()) return needs_root("sets a file's immutable flag");
  return needs_file_system_feature("the immutable flag (" + std::string(std::strerror(error_)) +
                                   ")");
}

Immutable::~Immutable() {
  int flags = 0;
  if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd_, FS_IOC_SETFLAGS, &flags);
  }
  if (fd_ >= 0) close(fd_);
}

}  // namespace testing_support
