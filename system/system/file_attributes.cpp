#include "system/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::system::file_attributes {
namespace {

// The bytes of a call that tells their size first (flistxattr, fgetxattr),
// asked again when they grew between the two calls; false when it failed.
template <typename Call>
bool read_sized(Call call, std::string& bytes) {
  for (;;) {
    ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    bytes.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    ssize_t filled = call(bytes.data(), bytes.size());
    if (filled >= 0) {
      bytes.resize(static_cast<std::size_t>(filled));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The attribute names of a file; a file system without extended attributes has none.
bool names_of(int fd, std::vector<std::string>& names) {
  std::string list;
  if (!read_sized([fd](char* buffer, std::size_t size) { return flistxattr(fd, buffer, size); },
                  list)) {
    return errno == ENOTSUP;
  }
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.emplace_back(list, start, end - start);
    start = end + 1;
  }
  return true;
}

// The access ACL as the kernel gives it: a version word, then entries of a
// tag, permission bits and an id, all little-endian.
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kAclVersion = 2;
constexpr unsigned kTagUser = 0x02;
constexpr unsigned kTagGroupObject = 0x04;
constexpr unsigned kTagMask = 0x10;
constexpr unsigned kWrite = 0x02;

unsigned little_endian(const std::string& bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<AclWriters> acl_writers(const std::string& path, uid_t user) {
  std::string acl;
  auto get = [&](char* buffer, std::size_t size) {
    return getxattr(path.c_str(), "system.posix_acl_access", buffer, size);
  };
  if (!read_sized(get, acl) || acl.size() < kAclHeader || little_endian(acl, 0, 4) != kAclVersion) {
    return std::nullopt;
  }
  AclWriters writers;
  bool mask_writes = true;
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    unsigned tag = little_endian(acl, at, 2);
    bool writes = (little_endian(acl, at + 2, 2) & kWrite) != 0;
    if (tag == kTagUser && little_endian(acl, at + 4, 4) == user) writers.named_user = writes;
    if (tag == kTagGroupObject) writers.owning_group = writes;
    if (tag == kTagMask) mask_writes = writes;
  }
  writers.named_user &= mask_writes;
  writers.owning_group &= mask_writes;
  return writers;
}

bool copy(int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!names_of(from, wanted) || !names_of(to, present)) return false;
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  std::string value;
  for (const std::string& name : wanted) {
    auto get = [&](char* buffer, std::size_t size) {
      return fgetxattr(from, name.c_str(), buffer, size);
    };
    if (!read_sized(get, value)) {
      // Removed since it was listed: the old file no longer carries it either.
      if (errno == ENODATA) continue;
      return false;
    }
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace kinroll::system::file_attributes
