#include "system/file_attributes.h"

#include <sys/stat.h>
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

// The access ACL as the kernel keeps it: a version word, then entries of a
// tag, permission bits and an id, all little-endian, sorted by tag and id.
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kAclVersion = 2;
constexpr unsigned kTagUserObject = 0x01;
constexpr unsigned kTagUser = 0x02;
constexpr unsigned kTagGroupObject = 0x04;
constexpr unsigned kTagGroup = 0x08;
constexpr unsigned kTagMask = 0x10;
constexpr unsigned kTagOther = 0x20;
constexpr unsigned kRead = 0x04;
constexpr unsigned kWrite = 0x02;
constexpr unsigned kNoId = 0xFFFFFFFFU;

struct AclEntry {
  unsigned tag;
  unsigned permissions;
  unsigned id;
};

unsigned little_endian(const std::string& bytes, std::size_t at, std::size_t size) {
  unsigned value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void put_little_endian(std::string& bytes, unsigned value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The entries of the file's access ACL; none where it has none beyond its mode.
std::vector<AclEntry> access_acl(const std::string& path) {
  std::string acl;
  auto get = [&](char* buffer, std::size_t size) {
    return getxattr(path.c_str(), kAccessAcl, buffer, size);
  };
  std::vector<AclEntry> entries;
  if (!read_sized(get, acl) || acl.size() < kAclHeader || little_endian(acl, 0, 4) != kAclVersion) {
    return entries;
  }
  for (std::size_t at = kAclHeader; at + kAclEntry <= acl.size(); at += kAclEntry) {
    entries.push_back(
        {little_endian(acl, at, 2), little_endian(acl, at + 2, 2), little_endian(acl, at + 4, 4)});
  }
  return entries;
}

std::string acl_bytes(std::vector<AclEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
  });
  std::string bytes;
  put_little_endian(bytes, kAclVersion, 4);
  for (const AclEntry& entry : entries) {
    put_little_endian(bytes, entry.tag, 2);
    put_little_endian(bytes, entry.permissions, 2);
    put_little_endian(bytes, entry.id, 4);
  }
  return bytes;
}

// The permissions an entry gives, as the mask leaves them: the mask bounds
// the named entries and the owning group's, never the owner's or others'.
unsigned effective(const AclEntry& entry, unsigned mask) {
  bool masked = entry.tag == kTagUser || entry.tag == kTagGroupObject || entry.tag == kTagGroup;
  return masked ? entry.permissions & mask : entry.permissions;
}

unsigned mask_of(const std::vector<AclEntry>& entries) {
  for (const AclEntry& entry : entries) {
    if (entry.tag == kTagMask) return entry.permissions;
  }
  return 07;
}

}  // namespace

std::optional<AclWriters> acl_writers(const std::string& path, uid_t user) {
  std::vector<AclEntry> entries = access_acl(path);
  if (entries.empty()) return std::nullopt;
  unsigned mask = mask_of(entries);
  AclWriters writers;
  for (const AclEntry& entry : entries) {
    bool writes = (effective(entry, mask) & kWrite) != 0;
    if (entry.tag == kTagUser && entry.id == user) writers.named_user = writes;
    if (entry.tag == kTagGroupObject) writers.owning_group = writes;
  }
  return writers;
}

void share_reading(const std::string& path, int to) {
  std::vector<AclEntry> entries = access_acl(path);
  struct stat file;
  struct stat own;
  if (entries.empty() || stat(path.c_str(), &file) != 0 || fstat(to, &own) != 0) return;
  unsigned mask = mask_of(entries);
  // Everyone the file's ACL names keeps their right to read, or its denial;
  // its owner and group are named here, as this file is another's.
  std::vector<AclEntry> shared = {{kTagUserObject, kRead | kWrite, kNoId}};
  unsigned own_group = 0;
  unsigned others = 0;
  auto add = [&](unsigned tag, unsigned id, unsigned permissions) {
    unsigned reads = permissions & kRead;
    if (tag == kTagUser && id == own.st_uid) return;
    if (tag == kTagGroup && id == own.st_gid) {
      own_group = reads;
      return;
    }
    for (const AclEntry& entry : shared) {
      if (entry.tag == tag && entry.id == id) return;
    }
    shared.push_back({tag, reads, id});
  };
  for (const AclEntry& entry : entries) {
    unsigned permissions = effective(entry, mask);
    if (entry.tag == kTagUserObject) add(kTagUser, file.st_uid, permissions);
    if (entry.tag == kTagUser || entry.tag == kTagGroup) add(entry.tag, entry.id, permissions);
    if (entry.tag == kTagGroupObject) add(kTagGroup, file.st_gid, permissions);
    if (entry.tag == kTagOther) others = permissions & kRead;
  }
  shared.push_back({kTagGroupObject, own_group, kNoId});
  shared.push_back({kTagMask, kRead, kNoId});
  shared.push_back({kTagOther, others, kNoId});
  std::string bytes = acl_bytes(shared);
  fsetxattr(to, kAccessAcl, bytes.data(), bytes.size(), 0);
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
