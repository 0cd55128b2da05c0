#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kinroll::model {

// "kinroll-KIND-" and 16 hex digits of FNV-1a over `identity`, then "-N" for
// the N-th of several equal identities: the same thing gets the same UID in
// every export and every version, so the programs a user syncs with see it
// as one.
std::string stable_uid(std::string_view kind, std::string_view identity, int occurrence);

// The N of a UID of that form (1 without the suffix), or nothing for any
// other text.
std::optional<int> stable_uid_occurrence(std::string_view kind, std::string_view uid);

}  // namespace kinroll::model
