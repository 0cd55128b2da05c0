#pragma once

// What a file carries besides its bytes and its mode: the extended
// attributes, its access ACL among them (system.posix_acl_access), the
// user's own (user.*) and security labels, for a new file that takes the
// place of an old one.

#include <sys/types.h>

#include <optional>
#include <string>

namespace kinroll::system::file_attributes {

// Gives the file open as `to` every extended attribute this user can read
// on the file open as `from`, and takes from it those `from` lacks (an ACL
// it got from its folder's default ACL). False when one could not be read,
// set or removed: `to` is then no faithful copy, and the caller keeps the
// old file rather than put it in its place.
bool copy(int from, int to);

// Who may write a file by its access ACL, as the mask leaves each entry: the
// user it names, and the owning group (whose bits in the mode are the mask
// once there is an ACL, not its entry). A file with no ACL beyond its mode
// has none: the mode says it all.
struct AclWriters {
  bool named_user = false;
  bool owning_group = false;
};
std::optional<AclWriters> acl_writers(const std::string& path, uid_t user);

// Lets everyone read the file open as `to` (this user's, a journal) who may
// read the file at `path` by its access ACL: its owner, the users and groups
// it names, its group and others as their entries and the mask leave them.
// Read alone, whatever they may do to the file. Where the file has no ACL,
// or `to` takes none, its mode (the file's, given to it) says it all.
void share_reading(const std::string& path, int to);

}  // namespace kinroll::system::file_attributes
