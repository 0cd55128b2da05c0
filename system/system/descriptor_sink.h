#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "model/byte_stream.h"
#include "system/posix.h"

namespace kinroll::system {

// A content written to a descriptor as it is made: small pieces are gathered
// in a bounded buffer, and a large one goes out together with what is
// gathered in one writev, so that a file made of a few long runs takes a
// write call or two and never a copy of itself. The first failure stops the
// writing and is kept for finish().
class DescriptorSink final : public model::ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  void put(std::string_view bytes) override;
  // Writes what is gathered: the result of all the writing, as write_all gives it.
  posix::WriteResult finish();

  static constexpr std::size_t kBufferSize = 64 * 1024;

 private:
  void write_out(std::string_view first, std::string_view second);

  int fd_;
  std::unique_ptr<char[]> buffer_;  // made at the first small piece
  std::size_t used_ = 0;
  posix::WriteResult result_{0, 0, true};
};

// Writes the bytes of a content from `from` up to `to` at the descriptor's
// offset: 0, or the errno of the write that failed (ENOSPC for one that took
// nothing, as a full disk does).
int write_window(int fd, const model::ByteSource& content, std::size_t from, std::size_t to);

}  // namespace kinroll::system
