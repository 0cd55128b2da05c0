#include "system/link_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "model/failure.h"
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

// Where the link at `path` leads, by the path to it.
std::string next_hop(const std::string& path, const struct stat& link,
                     std::source_location location) {
  std::string target = read_link(path, link.st_size);
  if (target.empty()) fail_with(errno, Action::create, location);
  if (target[0] != '/' && path.find('/') != std::string::npos) {
    target = side_names::directory_of(path) + "/" + target;
  }
  return target;
}

// In a folder another user may write (its group or all may, or it is
// sticky), a link is followed only when it is this user's or the folder
// owner's: else whoever may add a name there could point this user's save
// at any file of theirs. The kernel's protected_symlinks rule, kept here for
// group folders too and whatever the machine's setting.
void check_link_owner(const std::string& path, const struct stat& link,
                      std::source_location location) {
  struct stat folder;
  if (stat(side_names::directory_of(path).c_str(), &folder) != 0) return;
  if ((folder.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0) return;
  if (link.st_uid == geteuid() || link.st_uid == folder.st_uid) return;
  model::fail("Permission denied", location,
              shell_line(path + " is a link of another user's (uid " + std::to_string(link.st_uid) +
                         ") in a folder others may write; it is not followed"));
}

}  // namespace

std::string resolve_links(std::string path, std::source_location location) {
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    path = next_hop(path, status, location);
  }
  fail_with(ELOOP, Action::create, location);
}

void check_links_owned(const std::string& name, std::source_location location) {
  std::string path = name;
  struct stat hop;
  for (int hops = 0; hops < kLinkHops; ++hops) {
    if (lstat(path.c_str(), &hop) != 0 || !S_ISLNK(hop.st_mode)) return;
    check_link_owner(path, hop, location);
    path = next_hop(path, hop, location);
  }
}

// The links were followed by hand to find the folder of the file; each of
// them must be one this user may follow, and opening through them must
// reach the same file.
void check_link_allowed(const std::string& name, const std::string& target,
                        std::source_location location) {
  struct stat link;
  if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
  check_links_owned(name, location);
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
