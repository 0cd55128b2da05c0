#include "system/in_place_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "system/descriptor_sink.h"
#include "system/file_errors.h"
#include "system/folder_lock.h"
#include "system/journal.h"
#include "system/posix.h"

namespace kinroll::system::file_io {
namespace {

// Writes the part of the content beyond the old end there, synced; a
// failure cuts the file back to its old length, where the journal may go
// with it, and fails.
void extend(int fd, const model::ByteSource& content, off_t old_size, journal::Journal& journal,
            std::source_location location) {
  int error = lseek(fd, old_size, SEEK_SET) < 0
                  ? errno
                  : write_window(fd, content, static_cast<std::size_t>(old_size), SIZE_MAX);
  // Synced, so that a disk that fails its writes says so before the old bytes are touched.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) return;
  if (ftruncate(fd, old_size) != 0) {
    error = errno;
  } else if (fsync(fd) == 0) {
    journal.file_restored();
  }
  fail_with(error, Action::write, location);
}

}  // namespace

// The whole new content goes into a journal beside the file first: a kill
// or a power cut from then on leaves the journal for the next program to
// finish, and a full disk or a file-size limit is met there, on a new file
// as large as the content, before the file changes. The part of the content
// beyond the old end is then written first: it takes all the room the file
// needs more, so a disk that fills meanwhile leaves the old bytes, cut back
// to their old length, as they were. Only then is the old content overwritten.
// The journal is kept from the first byte written (rule 4), and the old size
// is taken after the recovery that may change it (rule 5).
void rewrite_in_place(const std::string& name, const std::string& target,
                      const model::ByteSource& content, unsigned mode,
                      std::source_location location) {
  posix::FileDescriptor fd(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) fail_with(errno, Action::create, location);
  // A file no lock guards (a calendar) may still carry the journal of a writer killed before.
  journal::recover(target, location);
  struct stat status;
  if (fstat(fd.get(), &status) != 0) fail_with(errno, Action::write, location);
  journal::Journal journal(target, content, mode, location);
  std::size_t new_size = journal.content_size();
  std::size_t old_size = static_cast<std::size_t>(status.st_size);
  journal.begin_file_writes();
  if (new_size > old_size) extend(fd.get(), content, status.st_size, journal, location);
  if (lseek(fd.get(), 0, SEEK_SET) < 0) fail_with(errno, Action::write, location);
  if (int error = write_window(fd.get(), content, 0, old_size)) {
    fail_with(error, Action::write, location);
  }
  if (ftruncate(fd.get(), static_cast<off_t>(new_size)) != 0 || fsync(fd.get()) != 0) {
    fail_with(errno, Action::write, location);
  }
  folder_lock::note_seen(name, fd.get());
  if (int error = fd.close()) fail_with(error, Action::write, location);
  journal.finish(location);
}

}  // namespace kinroll::system::file_io
