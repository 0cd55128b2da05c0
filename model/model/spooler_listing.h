#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::model {

// The value of one option in lpoptions' listing: name=value pairs apart by
// blanks, a value with blanks in quotes, a backslash taking the next character.
std::optional<std::string> option_value(std::string_view listing, std::string_view name);

// The choices of one option in the listing of `lpoptions -l`
// ("PageSize/Media Size: *Letter A4 EnvDL"), the default's star taken off.
std::vector<std::string> option_choices(std::string_view listing, std::string_view option);

// The members that `lpstat -c NAME` lists under "members of class NAME:".
std::vector<std::string> class_members(std::string_view listing);

// The queue's name, the last part of its printer-uri-supported.
std::string queue_name(std::string_view listing);

}  // namespace kinroll::model
