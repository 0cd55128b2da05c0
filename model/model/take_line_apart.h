#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kinroll::model {

// Takes a typed line apart as one input item; nullopt when it is invalid
// (a comma, or something after a closing quote).
std::optional<std::string> take_line_apart(std::string_view line);

}  // namespace kinroll::model
