#pragma once

// The operating-system side of the data files: reading through a buffer, and
// replacing a file through a temporary file beside it.

#include <sys/stat.h>

#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_stream.h"
#include "model/item_reader.h"
#include "system/posix.h"

namespace kinroll::system::file_io {

// What was being done when a system call failed; some errors mean different
// things at different steps.
enum class Action { open_input, create, write, read, replace };

// The failure message for an errno value.
std::string_view message_for(int error, Action action);

// The folder part of a path ("." for a bare name) and the name after it.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);

// A file opened for reading, with its status, or the failure of its open:
// "File not found" or "Path not found" for a missing one, an access error for
// a folder.
struct InputFile {
  posix::FileDescriptor fd;
  struct stat status;
};
InputFile open_input(const std::string& name, std::source_location location);

// The file a write through this name replaces: the end of its chain of
// symbolic links, which may not exist yet. A link that cannot be read or a
// loop fails as the write would.
std::string resolve_links(std::string path, std::source_location location);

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

  // Far above any record file the programs write (1111 records of five
  // typed fields are under 1.5 MB), and a bound for a device or FIFO that
  // never ends.
  static constexpr std::size_t kFileLimit = 64 * 1024 * 1024;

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

// ".kinroll.fls." then the writer's process number and a unique ending: the
// temporary files beside a file, so that what a killed writer left behind
// can be told from what a running one is writing.
std::string temporary_prefix(const std::string& target);
// Removes the temporary files beside a file of writers that were killed before they finished.
void remove_orphans(const std::string& target);

// A new content for a file: written to a temporary file in the directory of
// the file (the end of its symbolic-link chain), which replaces it at commit.
// Only the holder of the folder's lock writes, and only over the file as it
// last saw it (folder_lock.h).
// Until then the old file is untouched; a failure or the destructor removes
// the temporary file; one left by a writer that was killed is removed at the
// next replacement. The replacement keeps the file's mode, owner, group and
// extended attributes, its ACL among them (file_attributes.h).
// A file in a sticky directory that is not ours, a data file with other hard
// links, or one whose owner, group or attributes a new file could not keep,
// is rewritten in place at commit instead, from the content made anew for
// each write, under a journal beside it (journal.h); in a directory that takes no
// new file there is no room for the journal, and the commit fails with
// "Permission denied" before the file changes. A symbolic link is followed
// only where the kernel lets this user follow it.
class FileReplacement {
 public:
  // A data file of the address book is replaced only under the folder's lock;
  // a file that none of the programs reads (a calendar written for another
  // program) is not theirs to guard, and is written while they run. Such an
  // output is replaced even where it has other hard links, which keep the
  // old bytes (one that would need a rewrite in place is refused); a device
  // or a FIFO is written directly.
  enum class Guard { folder_lock, none };

  FileReplacement(const std::string& name, std::source_location location,
                  Guard guard = Guard::folder_lock);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Adds to the content, which is held whole until commit: for the small
  // files; the record file is made by its source as it is written.
  void write(std::string_view bytes);
  // Writes the content, syncs, and renames the temporary file over the target.
  void commit(std::source_location location);
  // The same with the whole content made by `content` instead, as it is
  // written: in pieces, never held whole.
  void commit(const model::ByteSource& content, std::source_location location);

 private:
  void check_link_allowed(std::source_location location) const;
  void check_existing(std::source_location location);
  bool directory_lets_us_replace() const;
  bool carry_attributes() const;
  void keep_in_place(std::source_location location);
  void write_directly(const model::ByteSource& content, std::source_location location);
  void rewrite_in_place(const model::ByteSource& content, std::source_location location);
  // Writes the part of the content beyond the old end there, synced.
  void extend(const model::ByteSource& content, off_t old_size, std::source_location location);
  // Writes the bytes of the content from `from` up to `to`.
  void write_part(const model::ByteSource& content, std::size_t from, std::size_t to,
                  std::source_location location);
  void create_temporary(std::source_location location);
  void sync_directory(std::source_location location);
  std::string temporary_prefix() const;
  void discard() noexcept;
  [[noreturn]] void abandon(int error, Action action, std::source_location location);

  std::string name_;  // as the program named it
  std::string target_;
  std::string directory_;
  std::string temporary_;  // empty once renamed or removed
  posix::FileDescriptor fd_;
  std::string buffer_;  // the whole content, until commit
  Guard guard_;
  bool direct_ = false;  // an output to a device or FIFO, opened and written as it is
  bool in_place_ = false;
  bool existed_ = false;
  unsigned old_mode_ = 0;
  unsigned old_owner_ = 0;
  unsigned old_group_ = 0;
  unsigned long old_links_ = 0;
};

}  // namespace kinroll::system::file_io
