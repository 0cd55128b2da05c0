#pragma once

// Access control lists and extended attributes of a test's files, set and read
// back with the tools a user has for them (setfacl, getfacl, setfattr,
// getfattr), on the disk of the build tree: /tmp may be a tmpfs without user
// attributes.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// The build tree, for scratch folders on its disk (ScratchDirectory's parent).
std::filesystem::path build_tree_disk();

// Why ACLs and user attributes cannot be tried in `folder` ("needs a
// package: ..." or "needs a file system feature: ..."), or "" when they can.
std::string attribute_support_missing(const std::filesystem::path& folder);

// Adds ACL entries with setfacl ("u:nobody:rw-,g::r--"), to the folder's
// default ACL for the second; "" when it succeeded, else what setfacl said.
std::string set_acl(const std::filesystem::path& path, std::string_view entries);
std::string set_default_acl(const std::filesystem::path& folder, std::string_view entries);
// The ACL as getfacl lists it, numeric ids, without its header: one entry a line.
std::string acl_of(const std::filesystem::path& path);

// Sets one extended attribute; "" when it succeeded, else what setfattr said.
std::string set_attribute(const std::filesystem::path& path, std::string_view name,
                          std::string_view value);
// Every attribute getfattr shows (of any name space this user may read) but
// the ACL, with its value, sorted by name: "" for none.
std::string attributes_of(const std::filesystem::path& path);

// The mode's permission bits as ls shows them after the type: "rw-r--r--".
std::string permissions_of(const std::filesystem::path& path);

}  // namespace testing_support
