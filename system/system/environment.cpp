#include "system/environment.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

// <term.h> defines macros for every terminfo capability; it comes last.
#include <curses.h>
#include <term.h>

namespace kinroll::system {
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

// The known types without the column and row moves (hpa, vpa) in their entry.
constexpr std::array<std::string_view, 6> kVtFamilies = {
    "vt100", "vt102", "vt220", "vt320", "vt420", "vt520",
};

bool is_csi(const char* capability) {
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return false;
  std::string_view sequence(capability);
  return sequence.starts_with("\x1b[") || sequence.starts_with("\x9b");
}

// Whether the entry's capability is the CSI sequence with this final byte.
bool declares_csi(const char* name, char final) {
  const char* capability = tigetstr(name);
  return is_csi(capability) && std::string_view(capability).ends_with(final);
}

// The character set's name without case, dashes or underscores: "utf8".
std::string plain_name(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain;
}

bool shows_utf8(std::string_view character_set) {
  static constexpr std::array<std::string_view, 5> kShown = {"utf8", "ansix3.41968", "ascii",
                                                             "usascii", "646"};
  return std::ranges::find(kShown, plain_name(character_set)) != kShown.end();
}

}  // namespace

bool of_terminal_family(std::string_view type, std::span<const std::string_view> families) {
  for (std::string_view family : families) {
    if (type.starts_with(family) && (type.size() == family.size() || type[family.size()] == '-')) {
      return true;
    }
  }
  return false;
}

const model::CodePage* code_page_from_environment(std::string& problem) {
  const char* value = std::getenv("KINROLL_CODEPAGE");
  const model::CodePage* page = model::code_page_named(value ? value : "");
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
  bool ecma48 = false;
  // A type the database lacks or calls generic (dumb) gives an error.
  if (setupterm(type, STDOUT_FILENO, &error) == OK) {
    char* cup = tigetstr("cup");
    addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    ecma48 = is_csi(cup);
    del_curterm(cur_term);
  }
  if (!ecma48) {
    problem = kTerminalNeeded;
    problem += " (TERM is ";
    problem += type;
    // vt52 and its like move the cursor by sequences of their own.
    if (addressable) problem += ", whose cursor moves are no ANSI sequences";
    problem += ")";
  }
  return ecma48;
}

model::CursorMoves terminal_cursor_moves() {
  const char* type = std::getenv("TERM");
  if (!type || !*type) return {};
  if (of_terminal_family(type, kVtFamilies)) return {false, false};
  if (of_terminal_family(type, kKnownFamilies)) return {};
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) return {false, false};
  model::CursorMoves moves{declares_csi("hpa", 'G'), declares_csi("vpa", 'd')};
  del_curterm(cur_term);
  return moves;
}

std::string character_set_of_locale(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    std::string_view rest = name.substr(dot + 1);
    return std::string(rest.substr(0, rest.find('@')));
  }
  // A name without one ("de_DE") has the system's default set, where it is installed.
  std::string whole(name);
  locale_t locale = newlocale(LC_CTYPE_MASK, whole.c_str(), locale_t{});
  if (locale == locale_t{}) return "";
  std::string character_set = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return character_set;
}

bool locale_can_show_screen(std::string& problem) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string_view name(value);
    if (name == "C" || name == "POSIX") return true;
    std::string character_set = character_set_of_locale(name);
    if (character_set.empty() || shows_utf8(character_set)) return true;
    problem = "this program draws in UTF-8, but ";
    problem += variable;
    problem += "=";
    problem += name;
    problem += " means a terminal that shows " + character_set +
               "; start it in a UTF-8 locale (such as C.UTF-8) on a UTF-8 terminal";
    return false;
  }
  return true;
}

bool screen_reaches_the_keyboard(std::string& problem) {
  if (!isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) return true;
  problem = "the output is not a terminal; start it without redirecting the output";
  return false;
}

}  // namespace kinroll::system
