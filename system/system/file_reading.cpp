#include "system/file_reading.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "model/failure.h"
#include "system/file_errors.h"
#include "system/folder_lock.h"
#include "system/journal.h"
#include "system/link_rules.h"
#include "system/side_names.h"

namespace kinroll::system::file_io {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
// How often a file that changes while it is read is read again.
constexpr int kRereads = 3;

// A missing file tells "File not found" from "Path not found" by its directory.
[[noreturn]] void fail_missing(const std::string& name, std::source_location location) {
  struct stat status;
  bool directory_there =
      stat(side_names::directory_of(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  model::fail(directory_there ? "File not found" : "Path not found", location);
}

bool same_stamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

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

InputFile open_input(const std::string& name, std::source_location location) {
  // Non-blocking only for the open itself, so a FIFO without a writer cannot hang it.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  // Not following a link first costs nothing where there is none; a link is
  // followed only where this user may follow it.
  posix::FileDescriptor fd(open(name.c_str(), kFlags | O_NOFOLLOW));
  if (!fd.valid() && errno == ELOOP) {
    check_links_owned(name, location);
    fd.reset(open(name.c_str(), kFlags));
  }
  if (!fd.valid()) {
    if (errno == ENOENT) fail_missing(name, location);
    fail_with(errno, Action::open_input, location);
  }
  struct stat status;
  if (fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
    fail_with(EISDIR, Action::open_input, location);
  }
  // A regular file's reads never wait; a FIFO's or a device's may again.
  if (!S_ISREG(status.st_mode)) fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::move(fd), status};
}

FileInput::FileInput(const std::string& name, std::source_location location) {
  // Not a structured binding: clang before 16 cannot capture one in the read's lambda.
  InputFile input = open_input(name, location);
  folder_lock::note_seen(name, input.status);
  // Under its lock the file's journal was settled as the lock was taken, and
  // only the holder writes the file or a new journal: one read is the file.
  if (!S_ISREG(input.status.st_mode) || folder_lock::holds(name)) {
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

void FileInput::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = std::max(capacity, capacity_ * 2);
  std::unique_ptr<char[]> grown(new char[capacity]);
  prefault(grown.get(), capacity);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

}  // namespace kinroll::system::file_io
