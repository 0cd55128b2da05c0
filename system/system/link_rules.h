#pragma once

// How a write through a name finds the file it changes: symbolic links are
// followed by hand, to find the folder where the file and the names beside
// it live, and only as far as this user may follow them.

#include <source_location>
#include <string>

namespace kinroll::system::file_io {

// The file a write through this name replaces: the end of its chain of
// symbolic links, which may not exist yet. A link that cannot be read or a
// loop fails as the write would.
std::string resolve_links(std::string path, std::source_location location);

// Fails with "Permission denied" and the line that says why when a link on
// the way from `name` is another user's in a folder others may write (group-
// or world-writable, or sticky), and is not the folder owner's.
void check_links_owned(const std::string& name, std::source_location location);

// Fails when `name` is a symbolic link that this user may not follow to
// `target` (what resolve_links found for it): with "Permission denied" and the
// line that says why when a link on the way is another user's in a folder
// others may write, and is not the folder owner's; with an access error when
// the kernel refuses it.
void check_link_allowed(const std::string& name, const std::string& target,
                        std::source_location location);

}  // namespace kinroll::system::file_io
