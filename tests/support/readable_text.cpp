/*
 * Turns bytes into quoted stretches joined by plus signs, in one pass from left to right. Each
 * step measures the run of equal bytes at its position: a long run becomes a stretch of its own
 * with a count, a shorter one adds a single escaped byte to the open stretch. Empty input gives a
 * pair of quotes.
 */
#include "tests/support/readable_text.h"

#include <cstdio>

namespace testing_support {
namespace {

constexpr std::size_t kShortestRun = 8;

void append_escaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7f) {
    out += static_cast<char>(byte);
    return;
  }
  // Holds the backslash, the x, two hex digits and the closing null.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

}  // namespace

std::string readable_text(std::string_view bytes) {
  std::string out;
  bool open = false;  // inside a quoted stretch
  auto separate = [&] {
    if (!out.empty()) out += " + ";
  };
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t run = 1;
    while (at + run < bytes.size() && bytes[at + run] == bytes[at]) ++run;
    // An a, nine zeros and a b give "a" + "0" x9 + "b"; seven zeros stay spelled out.
    if (run >= kShortestRun) {
      if (open) out += '"';
      open = false;
      separate();
      out += '"';
      append_escaped(out, static_cast<unsigned char>(bytes[at]));
      out += "\" x" + std::to_string(run);
      at += run;
      continue;
    }
    if (!open) {
      separate();
      out += '"';
      open = true;
    }
    append_escaped(out, static_cast<unsigned char>(bytes[at]));
    ++at;
  }
  if (open) out += '"';
  return out.empty() ? "\"\"" : out;
}

}  // namespace testing_support
