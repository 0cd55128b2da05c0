#include "system/link_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_errors.h"
#include "system/posix.h"
#include "system/side_names.h"

namespace kinroll::system::file_io {
namespace {

constexpr int kLinkHops = 40;

std::string read_link(const std::string& path, std::size_t size_hint) {
  std::string target(size_hint + 1, '\0');
  for (;;) {
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(length);
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::string resolve_links(std::string path, std::source_location location) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target = read_link(path, status.st_size);
    if (target.empty()) fail_with(errno, Action::create, location);
    if (target[0] != '/' && path.find('/') != std::string::npos) {
      target = side_names::directory_of(path) + "/" + target;
    }
    path = target;
  }
  fail_with(ELOOP, Action::create, location);
}

// The links were followed by hand to find the folder of the file; the kernel
// decides whether this user may follow them at all (a link planted in a
// sticky world-writable folder by someone else may not be), and opening
// through them must reach the same file.
void check_link_allowed(const std::string& name, const std::string& target,
                        std::source_location location) {
  struct stat link;
  if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
  posix::FileDescriptor through(open(name.c_str(), O_PATH | O_CLOEXEC));
  // Missing at the end of the links: a new file, where the writing says what is wrong.
  if (!through.valid() && errno == ENOENT) return;
  if (!through.valid()) fail_with(errno, Action::create, location);
  struct stat reached;
  struct stat resolved;
  if (fstat(through.get(), &reached) != 0 || stat(target.c_str(), &resolved) != 0 ||
      reached.st_dev != resolved.st_dev || reached.st_ino != resolved.st_ino) {
    fail_with(EACCES, Action::create, location);
  }
}

}  // namespace kinroll::system::file_io
