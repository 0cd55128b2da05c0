#pragma once

#include "system/command_line.h"

// kinroll's commands for the shell: they read kinroll.fls in the current
// folder, change no file of the address book, and return the exit status.
namespace kinroll::addressbook {

// --upcoming [DAYS]: the birthdays from today up to DAYS (0-366, 14 when not
// given) days ahead on stdout, nothing when there are none.
int run_upcoming(const system::Invocation& invocation);

// --calendar [FILE]: the birthday calendar, into FILE or onto stdout ("-" or no FILE).
int run_calendar(const system::Invocation& invocation);

}  // namespace kinroll::addressbook
