#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/code_page.h"

namespace console {

// Whether the terminal type is one of the families or a variant of one:
// "xterm" covers "xterm" and "xterm-256color", never "xtermlike".
bool of_terminal_family(std::string_view type, std::span<const std::string_view> families);

// The code page KINROLL_CODEPAGE names (437 when it is unset or empty); null,
// with `problem` set to a one-line message, for a value naming none.
const CodePage* code_page_from_environment(std::string& problem);

// Whether the terminal TERM names can position the cursor (its terminfo entry
// has cursor addressing); when not, `problem` says why in one line.
bool terminal_can_show_screen(std::string& problem);

// Whether the screen goes where the keys come from: not so when they are
// typed at a terminal but the output is redirected (nothing would show, and
// no answer could be seen); `problem` then says so in one line.
bool screen_reaches_the_keyboard(std::string& problem);

}  // namespace console
