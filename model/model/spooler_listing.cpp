/*
 * Picks single facts out of the text that the print spooler's command-line tools print. The
 * functions keep no state and scan the listing from its start; a missing item yields nullopt or an
 * empty result, not an error. queue_name builds on option_value, while option_choices and
 * class_members split their lines with words.
 */
#include "model/spooler_listing.h"

#include <cctype>

namespace kinroll::model {
namespace {

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && blank(text[at])) ++at;
    std::size_t start = at;
    while (at < text.size() && !blank(text[at])) ++at;
    if (at > start) found.emplace_back(text.substr(start, at - start));
  }
  return found;
}

}  // namespace

std::optional<std::string> option_value(std::string_view listing, std::string_view name) {
  std::size_t at = 0;
  while (at < listing.size()) {
    // Quotes and backslashes are resolved while the token grows, so a blank inside quotes does not
    // end it; an unclosed quote runs to the end of the listing.
    std::string token;
    char quote = 0;
    for (; at < listing.size(); ++at) {
      char c = listing[at];
      if (quote == 0 && blank(c)) break;
      if (c == '\\' && at + 1 < listing.size()) {
        token += listing[++at];
      } else if (quote == 0 && (c == '\'' || c == '"')) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      } else {
        token += c;
      }
    }
    ++at;
    // The '=' must follow the name at once: asking for media does not match media-type=x.
    if (token.starts_with(name) && token.size() > name.size() && token[name.size()] == '=') {
      return token.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::vector<std::string> option_choices(std::string_view listing, std::string_view option) {
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    std::string_view line = listing.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? listing.size() : end + 1;
    std::size_t colon = line.find(':');
    // npos is the largest value, so min ends the key at the slash or the colon, whichever comes
    // first.
    std::string_view key = line.substr(0, std::min(colon, line.find('/')));
    if (colon == std::string_view::npos || key != option) continue;
    std::vector<std::string> choices = words(line.substr(colon + 1));
    for (std::string& choice : choices) {
      if (choice.starts_with('*')) choice.erase(0, 1);
    }
    return choices;
  }
  return {};
}

std::vector<std::string> class_members(std::string_view listing) {
  std::size_t heading = listing.find("members of class ");
  if (heading == std::string_view::npos) return {};
  std::vector<std::string> members;
  std::size_t at = listing.find('\n', heading);
  // Members are the lines after the heading that begin with a blank; the first line that does not
  // ends the list. An empty line passes this test but adds nothing.
  while (at != std::string_view::npos && at + 1 < listing.size() && blank(listing[at + 1])) {
    std::size_t end = listing.find('\n', at + 1);
    std::vector<std::string> line = words(listing.substr(at + 1, end - at - 1));
    if (line.size() == 1) members.push_back(line.front());
    at = end;
  }
  return members;
}

std::string queue_name(std::string_view listing) {
  std::string uri = option_value(listing, "printer-uri-supported").value_or("");
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole value is returned.
  return uri.substr(uri.rfind('/') + 1);
}

}  // namespace kinroll::model
