#pragma once

#include <optional>
#include <string_view>

#include "system/command_line.h"

// kinroll's commands for the shell: they read kinroll.fls in the current
// folder, change no file of the address book, and return the exit status.
namespace kinroll::addressbook {

// The DAYS of --upcoming: a whole number from 0 to 366; none for anything else.
std::optional<int> upcoming_days(std::string_view text);

// --upcoming [DAYS]: the birthdays from today up to DAYS (0-366, 14 when not
// given) days ahead on stdout, nothing when there are none.
int run_upcoming(const system::Invocation& invocation);

// --calendar [FILE]: the birthday calendar, into FILE or onto stdout ("-" or no FILE).
int run_calendar(const system::Invocation& invocation);

}  // namespace kinroll::addressbook
