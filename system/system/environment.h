#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/code_page.h"
#include "model/renderer.h"

namespace kinroll::system {

// Whether the terminal type is one of the families or a variant of one:
// "xterm" covers "xterm" and "xterm-256color", never "xtermlike".
bool of_terminal_family(std::string_view type, std::span<const std::string_view> families);

// The code page KINROLL_CODEPAGE names (437 when it is unset or empty); null,
// with `problem` set to a one-line message, for a value naming none.
const model::CodePage* code_page_from_environment(std::string& problem);

// Whether the terminal TERM names can position the cursor with the ECMA-48
// sequences the screen is drawn with (its terminfo entry has cursor
// addressing by CSI); when not, `problem` says why in one line.
bool terminal_can_show_screen(std::string& problem);

// The moves the terminal TERM names declares, besides the cursor position.
model::CursorMoves terminal_cursor_moves();

// The character set of a locale name ("de_DE.ISO-8859-1": "ISO-8859-1"), or
// the one the system gives a name without it; empty when neither tells.
std::string character_set_of_locale(std::string_view name);

// Whether the locale (LC_ALL, LC_CTYPE or LANG) leaves the terminal able to
// show UTF-8: a single- or multi-byte character set other than UTF-8 and
// ASCII means one that cannot. C and POSIX pass: there the terminal decides.
// When it cannot, `problem` says so in one line.
bool locale_can_show_screen(std::string& problem);

// Whether the screen goes where the keys come from: not so when they are
// typed at a terminal but the output is redirected (nothing would show, and
// no answer could be seen); `problem` then says so in one line.
bool screen_reaches_the_keyboard(std::string& problem);

}  // namespace kinroll::system
