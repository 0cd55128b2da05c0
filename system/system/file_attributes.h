#pragma once

// What a file carries besides its bytes and its mode: the extended
// attributes, its access ACL among them (system.posix_acl_access), the
// user's own (user.*) and security labels, for a new file that takes the
// place of an old one.

namespace kinroll::system::file_attributes {

// Gives the file open as `to` every extended attribute this user can read
// on the file open as `from`, and takes from it those `from` lacks (an ACL
// it got from its folder's default ACL). False when one could not be read,
// set or removed: `to` is then no faithful copy, and the caller keeps the
// old file rather than put it in its place.
bool copy(int from, int to);

}  // namespace kinroll::system::file_attributes
