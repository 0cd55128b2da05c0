#include "system/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "model/failure.h"
#include "system/descriptor_sink.h"
#include "system/file_attributes.h"
#include "system/folder_lock.h"
#include "system/journal.h"
#include "system/signal_endings.h"

namespace kinroll::system::file_io {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr int kLinkHops = 40;
// How often a file that changes while it is read is read again.
constexpr int kRereads = 3;
// How many names a temporary file may find taken before the creation fails.
constexpr int kNameAttempts = 100;

[[noreturn]] void fail_with(int error, Action action, std::source_location location) {
  model::fail(std::string(message_for(error, action)), location);
}

// A missing file tells "File not found" from "Path not found" by its directory.
[[noreturn]] void fail_missing(const std::string& name, std::source_location location) {
  struct stat status;
  bool directory_there = stat(directory_of(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  model::fail(directory_there ? "File not found" : "Path not found", location);
}

// Six letters and digits, as mkstemp would choose them.
std::string unique_ending() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    static unsigned long counter = 0;
    unsigned long seed = static_cast<unsigned long>(clock()) ^ (++counter * 2654435761UL);
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(seed >>= 5);
  }
  std::string ending;
  for (unsigned char byte : random) ending += kLetters[byte % kLetters.size()];
  return ending;
}

bool same_stamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string read_link(const std::string& path, std::size_t size_hint) {
  std::string target(size_hint + 1, '\0');
  for (;;) {
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(length);
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolve_links(std::string path, std::source_location location) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target = read_link(path, status.st_size);
    if (target.empty()) fail_with(errno, Action::create, location);
    if (target[0] != '/' && path.find('/') != std::string::npos) {
      target = directory_of(path) + "/" + target;
    }
    path = target;
  }
  fail_with(ELOOP, Action::create, location);
}

std::string_view message_for(int error, Action action) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case EXDEV:
      return "Path/File access error";
    case EROFS:
    case EAGAIN:
      return "Permission denied";
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return "Too many files";
    case ENOSPC:
      return action == Action::create ? "Too many files" : "Disk full";
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
      return "Disk not ready";
    case EBADMSG:
    case EUCLEAN:
      return "Disk-media error";
    case EIO:
      // A disk that cannot be read; one that cannot be written is a device fault.
      return action == Action::read || action == Action::open_input ? "Disk-media error"
                                                                    : "Device I/O error";
    default:
      return "Device I/O error";
  }
}

InputFile open_input(const std::string& name, std::source_location location) {
  // Non-blocking only for the open itself, so a FIFO without a writer cannot hang it.
  posix::FileDescriptor fd(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) fail_missing(name, location);
    fail_with(errno, Action::open_input, location);
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
    fail_with(EISDIR, Action::open_input, location);
  }
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::move(fd), status};
}

FileInput::FileInput(const std::string& name, std::source_location location) {
  // Not a structured binding: clang before 16 cannot capture one in the read's lambda.
  InputFile input = open_input(name, location);
  folder_lock::note_seen(name, input.fd.get());
  if (!S_ISREG(input.status.st_mode)) {
    read_all(input, location);
    return;
  }
  // A rewrite in place in progress, or one whose writer was killed, is read
  // as the content its journal brings; a file that changed while it was read
  // is read again.
  std::string target = resolve_links(name, location);
  for (int attempt = 0;; ++attempt) {
    if (std::optional<std::string> newer = journal::complete_content(target)) {
      hold(*newer, location);
      return;
    }
    read_all(input, location);
    struct stat after;
    if (attempt == kRereads || fstat(input.fd.get(), &after) != 0 ||
        same_stamp(after, input.status)) {
      if (std::optional<std::string> newer = journal::complete_content(target)) {
        hold(*newer, location);
      }
      return;
    }
    input.status = after;
    size_ = 0;
    if (lseek(input.fd.get(), 0, SEEK_SET) < 0) fail_with(errno, Action::read, location);
  }
}

void FileInput::read_all(const InputFile& input, std::source_location location) {
  const posix::FileDescriptor& fd = input.fd;
  const struct stat& status = input.status;
  // One byte more than the size, so that a regular file is read to its end
  // in one call, and its end met by the next; the buffer grows only when a
  // file goes on beyond it.
  reserve(S_ISREG(status.st_mode) && status.st_size > 0
              ? std::min(static_cast<std::size_t>(status.st_size) + 1, kFileLimit + 1)
              : kReadBlock);
  for (;;) {
    if (size_ > kFileLimit) model::fail("Out of string space", location);
    if (size_ == capacity_) reserve(size_ + kReadBlock);
    ssize_t length = posix::retry_interrupted(
        [&] { return read(fd.get(), bytes_.get() + size_, capacity_ - size_); });
    if (length < 0) fail_with(errno, Action::read, location);
    if (length == 0) break;
    size_ += static_cast<std::size_t>(length);
  }
}

void FileInput::hold(std::string_view bytes, std::source_location location) {
  if (bytes.size() > kFileLimit) model::fail("Out of string space", location);
  size_ = 0;
  reserve(bytes.size() + 1);
  std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  size_ = bytes.size();
}

namespace {

// The pages of a large buffer made in one call rather than one fault each
// as the read fills them: a long record file has hundreds. A kernel that
// cannot (before Linux 5.14) leaves them to the faults.
void prefault(char* buffer, std::size_t size) {
  constexpr std::size_t kPage = 4096;
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE
  if (size < 16 * kPage) return;
  auto first = (reinterpret_cast<std::uintptr_t>(buffer) + kPage - 1) & ~(kPage - 1);
  auto last = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
}

}  // namespace

void FileInput::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = std::max(capacity, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  prefault(grown.get(), capacity);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

FileReplacement::FileReplacement(const std::string& name, std::source_location location,
                                 Guard guard)
    : name_(name),
      target_(resolve_links(name, location)),
      directory_(directory_of(target_)),
      guard_(guard) {
  if (guard == Guard::folder_lock) {
    folder_lock::require(name_, location);
  }
  check_link_allowed(location);
  check_existing(location);
  if (direct_) return;
  // Another name of a data file would keep the old content: rewrite it where
  // it is. An output's other name is another file's, which keeps its bytes.
  bool linked_data_file = guard_ == Guard::folder_lock && old_links_ > 1;
  if (existed_ && (linked_data_file || !directory_lets_us_replace())) {
    keep_in_place(location);
  } else {
    create_temporary(location);
  }
}

// The links were followed by hand to find the folder of the file; the kernel
// decides whether this user may follow them at all (a link planted in a
// sticky world-writable folder by someone else may not be), and opening
// through them must reach the same file.
void FileReplacement::check_link_allowed(std::source_location location) const {
  struct stat link;
  if (lstat(name_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
  posix::FileDescriptor through(open(name_.c_str(), O_PATH | O_CLOEXEC));
  // Missing at the end of the links: a new file, where the writing says what is wrong.
  if (!through.valid() && errno == ENOENT) return;
  if (!through.valid()) fail_with(errno, Action::create, location);
  struct stat reached;
  struct stat resolved;
  if (fstat(through.get(), &reached) != 0 || stat(target_.c_str(), &resolved) != 0 ||
      reached.st_dev != resolved.st_dev || reached.st_ino != resolved.st_ino) {
    fail_with(EACCES, Action::create, location);
  }
}

FileReplacement::~FileReplacement() { discard(); }

// Rename would replace a read-only file without complaint; it stays read-only
// here, for root too.
void FileReplacement::check_existing(std::source_location location) {
  struct stat status;
  if (stat(target_.c_str(), &status) != 0) {
    if (errno != ENOENT) fail_with(errno, Action::create, location);
    return;
  }
  // An output to a device or a FIFO (/dev/null, a pipe to another program)
  // goes to it as it is.
  if (guard_ == Guard::none && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    direct_ = true;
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
  // Named, and known to a signal's ending, before it exists: a signal
  // between its creation and its naming would leave it behind.
  for (int attempt = 0; !fd_.valid(); ++attempt) {
    std::string name = temporary_prefix() + std::to_string(getpid()) + "." + unique_ending();
    signal_endings::remove_on_signal(name);
    fd_.reset(open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd_.valid()) {
      temporary_ = name;
      break;
    }
    int error = errno;
    signal_endings::forget(name);
    if (error != EEXIST || attempt == kNameAttempts) fail_with(error, Action::create, location);
  }
  mode_t mode;
  if (existed_) {
    // A new file would be ours: where it cannot be given back to the file's
    // owner and group (a family member's file in a shared folder), the old
    // file is rewritten in place instead, so that it stays theirs.
    if (fchown(fd_.get(), old_owner_, old_group_) != 0) {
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
  if (fchmod(fd_.get(), mode) != 0) abandon(errno, Action::write, location);
  // The kernel drops a set-group-ID bit that this user may not set.
  struct stat status;
  if (existed_ && (fstat(fd_.get(), &status) != 0 || (status.st_mode & 07777) != mode)) {
    keep_in_place(location);
  }
}

bool FileReplacement::carry_attributes() const {
  // An old file this user may not read cannot tell its attributes.
  posix::FileDescriptor old_file(
      open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return old_file.valid() && file_attributes::copy(old_file.get(), fd_.get());
}

// Where a new file could not stand for the old one, the old one is rewritten.
// An output with other names would be written through them into another
// file (another folder's address book, say): it is refused instead.
void FileReplacement::keep_in_place(std::source_location location) {
  discard();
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
    rewrite_in_place(content, location);
    return;
  }
  write_part(content, 0, SIZE_MAX, location);
  if (fsync(fd_.get()) != 0) abandon(errno, Action::write, location);
  folder_lock::note_seen(name_, fd_.get());
  if (int error = fd_.close()) abandon(error, Action::write, location);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    abandon(errno, Action::replace, location);
  }
  signal_endings::forget(temporary_);
  temporary_.clear();
  sync_directory(location);
  remove_orphans(target_);
}

// A FIFO's open waits for its reader, as a shell's redirection does.
void FileReplacement::write_directly(const model::ByteSource& content,
                                     std::source_location location) {
  fd_.reset(open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd_.valid()) fail_with(errno, Action::create, location);
  write_part(content, 0, SIZE_MAX, location);
  if (int error = fd_.close()) fail_with(error, Action::write, location);
}

// A write that takes nothing has met a full disk.
void FileReplacement::write_part(const model::ByteSource& content, std::size_t from, std::size_t to,
                                 std::source_location location) {
  DescriptorSink sink(fd_.get());
  model::WindowSink part(sink, from, to);
  content.feed(part);
  posix::WriteResult result = sink.finish();
  if (!result.complete) abandon(result.error != 0 ? result.error : ENOSPC, Action::write, location);
}

std::string FileReplacement::temporary_prefix() const { return file_io::temporary_prefix(target_); }

std::string temporary_prefix(const std::string& target) {
  std::string directory = directory_of(target);
  return directory + "/." + base_of(target) + ".";
}

void remove_orphans(const std::string& target) {
  std::string directory_name = directory_of(target);
  std::string prefix = temporary_prefix(target);
  std::string_view name_prefix = std::string_view(prefix).substr(directory_name.size() + 1);
  DIR* directory = opendir(directory_name.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (!name.starts_with(name_prefix)) continue;
    std::string_view rest = name.substr(name_prefix.size());
    std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos) continue;
    pid_t writer = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, writer);
    if (error != std::errc() || end != rest.data() + dot || writer == getpid()) continue;
    if (kill(writer, 0) != 0 && errno == ESRCH)
      unlink((directory_name + "/" + std::string(name)).c_str());
  }
  closedir(directory);
}

// The whole new content goes into a journal beside the file first: a kill
// or a power cut from then on leaves the journal for the next program to
// finish, and a full disk or a file-size limit is met there, on a new file
// as large as the content, before the file changes. The part of the content
// beyond the old end is then written first: it takes all the room the file
// needs more, so a disk that fills meanwhile leaves the old bytes, cut back
// to their old length, as they were. Only then is the old content overwritten.
// The content is made anew for each of the three writes, never held whole.
void FileReplacement::rewrite_in_place(const model::ByteSource& content,
                                       std::source_location location) {
  fd_.reset(open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd_.valid()) fail_with(errno, Action::create, location);
  struct stat status;
  if (fstat(fd_.get(), &status) != 0) abandon(errno, Action::write, location);
  // A file no lock guards (a calendar) may still carry the journal of a writer killed before.
  journal::recover(target_, location);
  journal::Journal journal(target_, content, old_mode_, location);
  std::size_t new_size = journal.content_size();
  std::size_t old_size = static_cast<std::size_t>(status.st_size);
  if (new_size > old_size) extend(content, status.st_size, location);
  journal.begin_overwrite();
  if (lseek(fd_.get(), 0, SEEK_SET) < 0) abandon(errno, Action::write, location);
  write_part(content, 0, old_size, location);
  if (ftruncate(fd_.get(), static_cast<off_t>(new_size)) != 0 || fsync(fd_.get()) != 0) {
    abandon(errno, Action::write, location);
  }
  folder_lock::note_seen(name_, fd_.get());
  if (int error = fd_.close()) fail_with(error, Action::write, location);
  journal.finish(location);
}

void FileReplacement::extend(const model::ByteSource& content, off_t old_size,
                             std::source_location location) {
  posix::WriteResult written{0, 0, true};
  if (lseek(fd_.get(), old_size, SEEK_SET) < 0) {
    written = {0, errno, false};
  } else {
    DescriptorSink sink(fd_.get());
    model::WindowSink tail(sink, static_cast<std::size_t>(old_size), SIZE_MAX);
    content.feed(tail);
    written = sink.finish();
  }
  // Synced, so that a disk that fails its writes says so before the old bytes are touched.
  if (written.complete && fsync(fd_.get()) != 0) written = {0, errno, false};
  if (written.complete) return;
  int error = written.error != 0 ? written.error : ENOSPC;
  if (ftruncate(fd_.get(), old_size) != 0) error = errno;
  abandon(error, Action::write, location);
}

// A directory that may be written but not read cannot be synced; nor can
// some file systems sync one at all. The rename stands either way.
void FileReplacement::sync_directory(std::source_location location) {
  posix::FileDescriptor directory(open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return;
  if (fsync(directory.get()) != 0 && errno != EINVAL) fail_with(errno, Action::write, location);
}

void FileReplacement::discard() noexcept {
  fd_.reset();
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    signal_endings::forget(temporary_);
  }
  temporary_.clear();
}

void FileReplacement::abandon(int error, Action action, std::source_location location) {
  discard();
  fail_with(error, action, location);
}

}  // namespace kinroll::system::file_io
