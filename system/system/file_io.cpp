#include "system/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "system/descriptor_sink.h"
#include "system/file_attributes.h"
#include "system/file_errors.h"
#include "system/folder_lock.h"
#include "system/in_place_rewrite.h"
#include "system/link_rules.h"
#include "system/side_names.h"

namespace kinroll::system::file_io {
namespace {

// An output to a device or a FIFO (/dev/null, a pipe to another program)
// goes to it as it is.
bool reaches_device_or_fifo(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

}  // namespace

FileReplacement::FileReplacement(const std::string& name, std::source_location location,
                                 Guard guard)
    : name_(name),
      target_(resolve_links(name, location)),
      directory_(side_names::directory_of(target_)),
      guard_(guard) {
  if (guard == Guard::folder_lock) {
    folder_lock::require(name_, location);
  } else if (reaches_device_or_fifo(name_)) {
    // Nothing is made beside it; the kernel's own rules stand for the links
    // followed to it (/dev/stdout's among them, which lead to no name).
    direct_ = true;
    return;
  }
  check_link_allowed(name_, target_, location);
  check_existing(location);
  // Another name of a data file would keep the old content: rewrite it where
  // it is. An output's other name is another file's, which keeps its bytes.
  bool linked_data_file = guard_ == Guard::folder_lock && old_links_ > 1;
  if (existed_ && (linked_data_file || !directory_lets_us_replace())) {
    keep_in_place(location);
  } else {
    create_temporary(location);
  }
}

// Rename would replace a read-only file without complaint; it stays read-only
// here, for root too.
void FileReplacement::check_existing(std::source_location location) {
  struct stat status;
  if (stat(target_.c_str(), &status) != 0) {
    if (errno != ENOENT) fail_with(errno, Action::create, location);
    return;
  }
  if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
    fail_with(EACCES, Action::create, location);
  }
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    fail_with(errno, Action::create, location);
  }
  existed_ = true;
  old_mode_ = status.st_mode & 07777;
  old_owner_ = status.st_uid;
  old_group_ = status.st_gid;
  old_links_ = status.st_nlink;
}

bool FileReplacement::directory_lets_us_replace() const {
  if (faccessat(AT_FDCWD, directory_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct stat status;
  if (stat(directory_.c_str(), &status) != 0 || (status.st_mode & S_ISVTX) == 0) return true;
  uid_t user = geteuid();
  return user == 0 || status.st_uid == user || old_owner_ == user;
}

void FileReplacement::create_temporary(std::source_location location) {
  fixed_name_ = guard_ == Guard::folder_lock && folder_lock::holds(name_);
  if (fixed_name_ && !temporary_.create_fixed(target_, location)) {
    // Another user's leftover in a sticky folder takes the name: the file
    // is rewritten where it is, or, a new one, made under a unique name.
    fixed_name_ = false;
    if (existed_) {
      keep_in_place(location);
      return;
    }
  }
  if (!fixed_name_) temporary_.create_unique(target_, location);
  mode_t mode;
  if (existed_) {
    // A new file would be ours: where it cannot be given back to the file's
    // owner and group (a family member's file in a shared folder), the old
    // file is rewritten in place instead, so that it stays theirs.
    if (fchown(temporary_.fd(), old_owner_, old_group_) != 0) {
      if (errno != EPERM) abandon(errno, Action::write, location);
      keep_in_place(location);
      return;
    }
    // The same goes for what the file carries besides (its ACL, the user's
    // attributes, a security label), taken over before the mode: the ACL
    // sets the group bits to its mask, as they were on the old file.
    if (!carry_attributes()) {
      keep_in_place(location);
      return;
    }
    mode = old_mode_;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(temporary_.fd(), mode) != 0) abandon(errno, Action::write, location);
  // The kernel drops a set-group-ID bit that this user may not set.
  struct stat status;
  if (existed_ && (fstat(temporary_.fd(), &status) != 0 || (status.st_mode & 07777) != mode)) {
    keep_in_place(location);
  }
}

bool FileReplacement::carry_attributes() const {
  // An old file this user may not read cannot tell its attributes.
  posix::FileDescriptor old_file(
      open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return old_file.valid() && file_attributes::copy(old_file.get(), temporary_.fd());
}

// Where a new file could not stand for the old one, the old one is rewritten.
// An output with other names would be written through them into another
// file (another folder's address book, say): it is refused instead.
void FileReplacement::keep_in_place(std::source_location location) {
  temporary_.discard();
  if (guard_ == Guard::none && old_links_ > 1) fail_with(EACCES, Action::create, location);
  in_place_ = true;
}

void FileReplacement::write(std::string_view bytes) { buffer_ += bytes; }

void FileReplacement::commit(std::source_location location) {
  std::string content = std::move(buffer_);
  commit(model::TextSource(content), location);
}

void FileReplacement::commit(const model::ByteSource& content, std::source_location location) {
  if (direct_) {
    write_directly(content, location);
    return;
  }
  if (in_place_) {
    rewrite_in_place(name_, target_, content, old_mode_, location);
    return;
  }
  if (int error = write_window(temporary_.fd(), content, 0, SIZE_MAX)) {
    abandon(error, Action::write, location);
  }
  if (fsync(temporary_.fd()) != 0) abandon(errno, Action::write, location);
  folder_lock::note_seen(name_, temporary_.fd());
  if (int error = temporary_.close()) abandon(error, Action::write, location);
  if (int error = temporary_.rename_over(target_)) abandon(error, Action::replace, location);
  sync_directory(location);
  // A data file's leftover went when its lock was taken; an output's are found by a scan.
  if (!fixed_name_) remove_orphans(target_);
}

// A FIFO's open waits for its reader, as a shell's redirection does.
void FileReplacement::write_directly(const model::ByteSource& content,
                                     std::source_location location) {
  posix::FileDescriptor output(open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!output.valid()) fail_with(errno, Action::create, location);
  if (int error = write_window(output.get(), content, 0, SIZE_MAX)) {
    fail_with(error, Action::write, location);
  }
  if (int error = output.close()) fail_with(error, Action::write, location);
}

// A directory that may be written but not read cannot be synced; nor can
// some file systems sync one at all. The rename stands either way.
void FileReplacement::sync_directory(std::source_location location) {
  posix::FileDescriptor directory(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return;
  if (fsync(directory.get()) != 0 && errno != EINVAL) fail_with(errno, Action::write, location);
}

void FileReplacement::abandon(int error, Action action, std::source_location location) {
  temporary_.discard();
  fail_with(error, action, location);
}

}  // namespace kinroll::system::file_io
