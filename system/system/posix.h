#pragma once

// The few system-call habits every file, pipe and terminal user here shares:
// a descriptor that closes itself, a write that takes the kernel's short
// writes and interruptions, and a call retried when a signal interrupts it.

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kinroll::system::posix {

// Owns one open descriptor (or none, -1) and closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  // Hands the descriptor over, still open; none is held afterwards.
  int release() noexcept;
  // Closes the descriptor held, if any, and holds fd instead.
  void reset(int fd = -1) noexcept;
  // Closes now, for callers to whom a failed close means lost data: the
  // errno of the close, 0 when it succeeded or none was held.
  int close() noexcept;

 private:
  int fd_ = -1;
};

// How a write_all ended.
struct WriteResult {
  std::size_t written = 0;  // the bytes the kernel took, from the front
  int error = 0;            // the errno of the write that failed; 0 if none did
  bool complete = false;    // all written; false with error 0: a write took nothing
};

// Writes all of bytes, writing again after a short write or an interrupted
// one; stops at the first write that fails or takes nothing.
WriteResult write_all(int fd, std::string_view bytes) noexcept;

// Calls call until a signal no longer interrupts it (-1 with EINTR).
template <typename Call>
auto retry_interrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace kinroll::system::posix
