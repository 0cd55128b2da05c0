#pragma once

// Reading a whole data file at once, through the journal of a rewrite in
// progress when there is one.

#include <sys/stat.h>

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "system/posix.h"

namespace kinroll::system::file_io {

// A file opened for reading, with its status, or the failure of its open:
// "File not found" or "Path not found" for a missing one, an access error for
// a folder.
struct InputFile {
  posix::FileDescriptor fd;
  struct stat status;
};
InputFile open_input(const std::string& name, std::source_location location);

// The whole content of a file, read at once: the reading rule then scans it
// in memory.
class FileInput {
 public:
  // Reads the named file, or fails with the matching message; a file larger
  // than kFileLimit fails with "Out of string space".
  FileInput(const std::string& name, std::source_location location);

  std::string_view bytes() const { return {bytes_.get(), size_}; }
  // The buffer the bytes lie in, for a reader that keeps them; bytes() stays valid.
  std::unique_ptr<char[]> release() { return std::move(bytes_); }

 private:
  void read_all(const InputFile& input, std::source_location location);
  // Takes bytes read from elsewhere as the file's content.
  void hold(std::string_view bytes, std::source_location location);
  // Grows the buffer to hold at least `capacity` bytes, keeping what it holds.
  void reserve(std::size_t capacity);

  // Not a std::string: that would clear every byte before the read fills it.
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kinroll::system::file_io
