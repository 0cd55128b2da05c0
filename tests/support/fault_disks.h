#pragma once

#include <string>

// File systems that fail in chosen ways, for tests that run as root: a small
// tmpfs, a disk whose writes fail, an immutable file. Each says why it could
// not be set up, so a test can skip with that reason.
namespace testing_support {

// A file system mounted on a fresh directory for the life of the object.
class Mount {
 public:
  Mount(const std::string& source, const std::string& type, unsigned long flags,
        const std::string& options);
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  bool mounted() const { return error_ == 0; }
  std::string why_not() const;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Remounts with the given flags (MS_RDONLY); false when refused.
  bool remount(unsigned long flags);

 private:
  std::string path_;
  int error_ = 0;
};

// Fills the file system holding the directory with a file named "filler"
// until exactly `room` bytes (a multiple of the block size) are left; returns
// the room left as the file system reports it.
long long fill_leaving(const std::string& directory, long long room);

// A block device whose writes fail once broken: a loop device over a memory
// file that is sealed against writing. Holds an ext2 file system.
class FailingDisk {
 public:
  FailingDisk();
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  bool ready() const { return attached_; }
  const std::string& why_not() const { return why_not_; }
  const std::string& device() const { return device_name_; }
  // From now on every write to the device fails with an I/O error.
  bool break_writes();

 private:
  void attach();
  void give_up(const std::string& why);

  int image_ = -1;
  int device_ = -1;
  bool attached_ = false;
  std::string device_name_;
  std::string why_not_;
};

// Writes out everything cached for the file system holding the path.
bool sync_file_system(const std::string& path);

// Sets the immutable flag on a file for the life of the object, where allowed.
class Immutable {
 public:
  explicit Immutable(const std::string& path);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool set() const { return set_; }
  // Why the flag could not be set, as a skip reason.
  std::string why_not() const;

 private:
  int fd_;
  bool set_ = false;
  int error_ = 0;
};

}  // namespace testing_support
