/*
 * Turns errno values into the fixed messages that the programs report: one switch picks the text,
 * by the step that failed where the number alone is ambiguous, and fail_with raises it through
 * model::fail.
 */
#include "system/file_errors.h"

#include <cerrno>
#include <string>

#include "model/failure.h"

namespace kinroll::system::file_io {

// The view points at a string literal, so it stays valid after the call.
std::string_view message_for(int error, Action action) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case EXDEV:
      return "Path/File access error";
    case EROFS:
    case EAGAIN:
      return "Permission denied";
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return "Too many files";
    // The same full disk reads differently by step: ENOSPC from Action::create gives "Too many
    // files", from Action::write "Disk full".
    case ENOSPC:
      return action == Action::create ? "Too many files" : "Disk full";
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
      return "Disk not ready";
    case EBADMSG:
    case EUCLEAN:
      return "Disk-media error";
    case EIO:
      // A disk that cannot be read; one that cannot be written is a device fault.
      return action == Action::read || action == Action::open_input ? "Disk-media error"
                                                                    : "Device I/O error";
    default:
      return "Device I/O error";
  }
}

// The error comes as an argument, not from errno, so a caller such as FileReplacement::abandon can
// clean up first without losing it.
void fail_with(int error, Action action, std::source_location location) {
  model::fail(std::string(message_for(error, action)), location);
}

// glibc takes the short name from argv[0] without its directories; no newline is added here.
std::string shell_line(std::string_view text) {
  return std::string(program_invocation_short_name) + ": " + std::string(text);
}

}  // namespace kinroll::system::file_io
