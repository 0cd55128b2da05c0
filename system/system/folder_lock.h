#pragma once

// One program at a time changes the data files of a folder. Each program
// tries to take the kernel's advisory lock on the folder when it starts and
// keeps it to its end; the kernel drops it with the process, so a killed
// program never leaves a folder locked. A program that finds the folder
// locked runs on for what only reads (recall, envelopes); its first write
// tries again, and ends with "Permission denied" before anything changes when
// another program still holds the lock or has replaced the file since this
// one read it.

#include <source_location>
#include <string>

namespace console::folder_lock {

// Takes the lock on the folder if it is free; false when another program holds it.
bool try_lock(const std::string& folder);

// Before a write into the folder: the lock, taken now if this program does
// not hold it yet; fails with "Permission denied" when another one does.
void require(const std::string& folder, std::source_location location);

// What this program last saw of a data file, through a descriptor open on
// it: noted when it reads or writes the file, compared before it replaces it.
void note_seen(const std::string& name, int fd);
// Fails with "Permission denied" when the file has changed since it was last
// seen (another program saved it meanwhile); a file never seen passes.
void require_unchanged(const std::string& name, std::source_location location);

// Gives up every lock this program holds and forgets what it saw: the end of
// a program run within a process that goes on (tests).
void release_all();

}  // namespace console::folder_lock
