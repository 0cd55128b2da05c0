#pragma once

// Replacing a file through a temporary file beside it, or rewriting it in
// place where a replacement would take it from its other names or its owner.

#include <source_location>
#include <string>
#include <string_view>

#include "model/byte_stream.h"
#include "system/file_errors.h"
#include "system/temporary_file.h"

namespace kinroll::system::file_io {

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
// is rewritten in place at commit instead (in_place_rewrite.h); in a directory
// that takes no new file there is no room for the journal, and the commit
// fails with "Permission denied" before the file changes. A symbolic link is
// followed only where this user may follow it (link_rules.h).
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
  void check_existing(std::source_location location);
  bool directory_lets_us_replace() const;
  void create_temporary(std::source_location location);
  bool carry_attributes() const;
  void keep_in_place(std::source_location location);
  void write_directly(const model::ByteSource& content, std::source_location location);
  void sync_directory(std::source_location location);
  [[noreturn]] void abandon(int error, Action action, std::source_location location);

  std::string name_;  // as the program named it
  std::string target_;
  std::string directory_;
  TemporaryFile temporary_;
  std::string buffer_;  // the whole content, until commit
  Guard guard_;
  bool direct_ = false;  // an output to a device or FIFO, opened and written as it is
  bool in_place_ = false;
  bool fixed_name_ = false;  // the temporary file is the data file's one, under its lock
  bool existed_ = false;
  unsigned old_mode_ = 0;
  unsigned old_owner_ = 0;
  unsigned old_group_ = 0;
  unsigned long old_links_ = 0;
};

}  // namespace kinroll::system::file_io
