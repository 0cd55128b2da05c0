#pragma once

// How a program without a terminal (a command of the shell) meets the
// signals that end it: the temporary files it is writing go with it.

#include <string>

namespace kinroll::system::signal_endings {

// A file being written, removed if a signal ends the process before it is
// forgotten. A few at a time; one more than those is simply not removed.
void remove_on_signal(const std::string& path);
void forget(const std::string& path);

// SIGTERM, SIGHUP, SIGINT and SIGQUIT remove the files named above and end
// the process as the signal does (the shell sees 128 + n); a write beyond
// the file-size limit fails as a full disk does instead of killing it.
void end_commands_cleanly();

}  // namespace kinroll::system::signal_endings
