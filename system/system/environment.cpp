#include "system/environment.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

// <term.h> defines macros for every terminfo capability; it comes last.
#include <curses.h>
#include <term.h>

namespace console {
namespace {

constexpr std::string_view kTerminalNeeded =
    "this program needs a terminal that can position the cursor, such as xterm, tmux or the Linux "
    "console";

// Types known to position the cursor: they need no look into the terminfo
// database (a dozen file system calls at every start), and their entry may be
// missing on this machine (a terminal from another system, reached over ssh).
constexpr std::array<std::string_view, 20> kKnownFamilies = {
    "xterm",   "tmux",  "screen", "linux",   "rxvt",      "vt100",   "vt102",
    "vt220",   "vt320", "vt420",  "vt520",   "alacritty", "foot",    "kitty",
    "wezterm", "st",    "putty",  "konsole", "gnome",     "contour",
};

}  // namespace

bool of_terminal_family(std::string_view type, std::span<const std::string_view> families) {
  for (std::string_view family : families) {
    if (type.starts_with(family) && (type.size() == family.size() || type[family.size()] == '-')) {
      return true;
    }
  }
  return false;
}

const CodePage* code_page_from_environment(std::string& problem) {
  const char* value = std::getenv("KINROLL_CODEPAGE");
  const CodePage* page = code_page_named(value ? value : "");
  if (!page) {
    problem = "KINROLL_CODEPAGE=";
    problem += value;
    problem += " names no code page; use 437, 850, 852, 858, 865 or 866";
  }
  return page;
}

bool terminal_can_show_screen(std::string& problem) {
  const char* type = std::getenv("TERM");
  if (!type || !*type) {
    problem = kTerminalNeeded;
    problem += " (TERM is not set)";
    return false;
  }
  if (of_terminal_family(type, kKnownFamilies)) return true;
  int error = 0;
  bool addressable = false;
  // A type the database lacks or calls generic (dumb) gives an error.
  if (setupterm(type, STDOUT_FILENO, &error) == OK) {
    char* cup = tigetstr("cup");
    addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
  }
  if (!addressable) {
    problem = kTerminalNeeded;
    problem += " (TERM is ";
    problem += type;
    problem += ")";
  }
  return addressable;
}

bool screen_reaches_the_keyboard(std::string& problem) {
  if (!isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) return true;
  problem = "the output is not a terminal; start it without redirecting the output";
  return false;
}

}  // namespace console
