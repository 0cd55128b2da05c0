/*
 * Gathers small pieces in a buffer and writes them to a descriptor together, while a piece as
 * large as the buffer goes out directly behind what was gathered. The first failed write is kept
 * in the result, and later pieces are dropped, so a caller need look only at what finish returns.
 * Without finish the last gathered bytes are not written.
 */
#include "system/descriptor_sink.h"

#include <sys/uio.h>

#include <cerrno>
#include <cstring>

namespace kinroll::system {

void DescriptorSink::put(std::string_view bytes) {
  if (!result_.complete) return;
  if (used_ + bytes.size() <= kBufferSize) {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  std::string_view gathered(buffer_.get(), used_);
  used_ = 0;
  if (bytes.size() >= kBufferSize) {
    write_out(gathered, bytes);
    return;
  }
  write_out(gathered, {});
  // Goes one level deep at most: the buffer is now empty and the piece smaller than it.
  put(bytes);
}

posix::WriteResult DescriptorSink::finish() {
  if (result_.complete && used_ > 0) write_out({buffer_.get(), used_}, {});
  used_ = 0;
  return result_;
}

// Writes both, again after a short or interrupted write; a write that takes
// nothing stops it as write_all does.
void DescriptorSink::write_out(std::string_view first, std::string_view second) {
  while (!first.empty() || !second.empty()) {
    iovec pieces[2] = {{const_cast<char*>(first.data()), first.size()},
                       {const_cast<char*>(second.data()), second.size()}};
    int start = first.empty() ? 1 : 0;
    ssize_t written = writev(fd_, pieces + start, 2 - start);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      result_ = {result_.written, written < 0 ? errno : 0, false};
      return;
    }
    auto taken = static_cast<std::size_t>(written);
    result_.written += taken;
    // A short write may end in either piece: of 30 bytes taken with 10 in the first, 20 come off
    // the second.
    std::size_t from_first = std::min(taken, first.size());
    first.remove_prefix(from_first);
    second.remove_prefix(taken - from_first);
  }
}

int write_window(int fd, const model::ByteSource& content, std::size_t from, std::size_t to) {
  DescriptorSink sink(fd);
  model::WindowSink window(sink, from, to);
  content.feed(window);
  posix::WriteResult result = sink.finish();
  if (result.complete) return 0;
  // A write that took nothing has no errno; ENOSPC stands in, as 0 would mean success.
  return result.error != 0 ? result.error : ENOSPC;
}

}  // namespace kinroll::system
