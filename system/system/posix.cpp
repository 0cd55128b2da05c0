#include "system/posix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace console::posix {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  reset(other.release());
  return *this;
}

int FileDescriptor::release() noexcept { return std::exchange(fd_, -1); }

void FileDescriptor::reset(int fd) noexcept {
  int old = std::exchange(fd_, fd);
  if (old >= 0 && old != fd) ::close(old);
}

int FileDescriptor::close() noexcept {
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

void populate_for_writing(void* start, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
  auto end = reinterpret_cast<std::uintptr_t>(start) + bytes;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace console::posix
