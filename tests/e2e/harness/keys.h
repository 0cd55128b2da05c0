/*
 * Supplies typed keys as byte strings that a test writes to the program's terminal, alone or next
 * to ordinary text.
 */
#pragma once

#include <string_view>

// The bytes an xterm sends for keys, as a PtySession passes them on.
namespace e2e::key {

inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view backspace = "\x7f";
// The terminal driver turns this byte into SIGINT while its signal keys are on; the program reads
// it as input only after switching them off.
inline constexpr std::string_view ctrl_c = "\x03";
// These four are the normal cursor-key forms; in application mode a terminal sends ESC O instead
// of ESC [.
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view insert = "\x1b[2~";
inline constexpr std::string_view del = "\x1b[3~";
inline constexpr std::string_view page_up = "\x1b[5~";
inline constexpr std::string_view page_down = "\x1b[6~";
// The 5 after the semicolon is the modifier: 1 plus 4 for Ctrl.
inline constexpr std::string_view ctrl_left = "\x1b[1;5D";
inline constexpr std::string_view ctrl_right = "\x1b[1;5C";
inline constexpr std::string_view ctrl_end = "\x1b[1;5F";
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view f2 = "\x1bOQ";
inline constexpr std::string_view f3 = "\x1bOR";
inline constexpr std::string_view f4 = "\x1bOS";
inline constexpr std::string_view f5 = "\x1b[15~";
inline constexpr std::string_view f10 = "\x1b[21~";
inline constexpr std::string_view f12 = "\x1b[24~";

}  // namespace e2e::key
