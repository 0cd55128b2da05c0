#pragma once

#include <string>
#include <string_view>

// The text rules of iCalendar files: escaped values and folded content lines.
namespace kinroll::model::icalendar {

// A TEXT value: backslash, semicolon and comma escaped by a backslash, a line
// end (CR LF, CR or LF) written as \n.
std::string escape_text(std::string_view utf8);
// The same, appended to a text being built.
void append_escaped_text(std::string& out, std::string_view utf8);

// Appends one content line ended by CR LF, folded so that no line is longer
// than 75 octets: each continuation begins with a blank, and no fold falls
// inside a UTF-8 character.
void append_content_line(std::string& out, std::string_view line);

}  // namespace kinroll::model::icalendar
