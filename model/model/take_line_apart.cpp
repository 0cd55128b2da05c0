/*
 * Reads one item from a line, either quoted or plain, after skipping leading separators. An empty
 * line gives an empty item, not nullopt.
 */
#include "model/take_line_apart.h"

namespace kinroll::model {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::string> take_line_apart(std::string_view line) {
  std::size_t at = 0;
  auto skip_separators = [&] {
    while (at < line.size() && is_separator(line[at])) ++at;
  };
  skip_separators();
  if (at < line.size() && line[at] == '"') {
    std::size_t closing = line.find('"', at + 1);
    // Without a closing quote the rest of the line is the item, commas and trailing blanks
    // included.
    if (closing == std::string_view::npos) return std::string(line.substr(at + 1));
    std::string item(line.substr(at + 1, closing - at - 1));
    at = closing + 1;
    skip_separators();
    if (at != line.size()) return std::nullopt;
    return item;
  }
  // Only an unquoted item is refused for a comma; "a,b" in quotes is one item.
  std::size_t comma = line.find(',', at);
  if (comma != std::string_view::npos) return std::nullopt;
  std::string_view item = line.substr(at);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return std::string(item);
}

}  // namespace kinroll::model
