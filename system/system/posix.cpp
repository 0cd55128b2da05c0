/*
 * Hands descriptors from owner to owner so that one of them closes each, and repeats short writes
 * until the bytes are out.
 */
#include "system/posix.h"

#include <unistd.h>

#include <utility>

namespace kinroll::system::posix {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Moving an object onto itself keeps its descriptor: it is released first, then taken back.
  reset(other.release());
  return *this;
}

int FileDescriptor::release() noexcept { return std::exchange(fd_, -1); }

void FileDescriptor::reset(int fd) noexcept {
  int old = std::exchange(fd_, fd);
  if (old >= 0 && old != fd) ::close(old);
}

int FileDescriptor::close() noexcept {
  // Given up before the close, so that the destructor does not close the same number again.
  int old = release();
  if (old < 0 || ::close(old) == 0) return 0;
  return errno;
}

WriteResult write_all(int fd, std::string_view bytes) noexcept {
  WriteResult result;
  while (result.written < bytes.size()) {
    std::string_view rest = bytes.substr(result.written);
    ssize_t count = ::write(fd, rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      result.error = errno;
      return result;
    }
    if (count == 0) return result;
    result.written += static_cast<std::size_t>(count);
  }
  result.complete = true;
  return result;
}

}  // namespace kinroll::system::posix
