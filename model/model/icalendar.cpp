#include "model/icalendar.h"

namespace kinroll::model::icalendar {
namespace {

constexpr std::size_t kLineOctets = 75;

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool needs_escape(char c) { return c == '\\' || c == ';' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

void append_escaped_text(std::string& out, std::string_view utf8) {
  // The text between the characters that need escaping goes in a run at a time.
  for (std::size_t from = 0; from < utf8.size();) {
    std::size_t special = from;
    while (special < utf8.size() && !needs_escape(utf8[special])) ++special;
    out.append(utf8.substr(from, special - from));
    if (special == utf8.size()) return;
    char c = utf8[special];
    from = special + 1;
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else {
      if (c == '\r' && from < utf8.size() && utf8[from] == '\n') ++from;
      out += "\\n";
    }
  }
}

std::string escape_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  append_escaped_text(out, utf8);
  return out;
}

void append_content_line(std::string& out, std::string_view line) {
  // The blank that begins a continuation counts toward its 75 octets.
  std::size_t room = kLineOctets;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && continues_character(line[cut])) --cut;
    if (cut == 0) cut = room;  // not UTF-8 at all: the octets are cut where they must be
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = kLineOctets - 1;
  }
  out.append(line);
  out += "\r\n";
}

}  // namespace kinroll::model::icalendar
