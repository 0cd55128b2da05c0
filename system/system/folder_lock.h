#pragma once

// One program at a time changes each data file. A program takes the lock of
// every data file it writes when it starts and keeps it to its end: the
// kernel's advisory lock on a lock file beside the data file, ".NAME.lock",
// which the kernel drops with the process, so a killed program never leaves
// a file locked. A program that finds a lock taken runs on for what only
// reads (recall, envelopes); its first change tries again, and ends with
// "Permission denied" before anything changes when another program still
// holds the lock or has replaced the file since this one read it. Whoever
// takes a lock first finishes or removes the journal a killed writer left
// beside the file (journal.h).

#include <sys/stat.h>

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::system::folder_lock {

// The data files a program uses: the ones it writes are locked from its
// start to its end, where free; the journals of the ones it only reads are
// looked after at its start, where no other program holds them.
struct FileUse {
  std::vector<std::string_view> written;
  std::vector<std::string_view> read;
};
void claim_at_start(const FileUse& files,
                    std::source_location location = std::source_location::current());

// Takes the lock of a data file (through its symbolic links) if it is free;
// false when another program holds it.
bool try_lock(const std::string& file,
              std::source_location location = std::source_location::current());

// Before a change to a data file: its lock, taken now if this program does
// not hold it yet, and the file as this program last saw it; fails with
// "Permission denied" when another program holds the lock or saved the file
// since, with the line for the user's shell that says which: "kinroll:
// kinroll.fls is in use by kinrank (pid 4711)" (the program left out where it
// cannot be read, "by another program" where not even the process can), or
// "kinroll: kinroll.fls changed since it was read; start again". A file
// reached through a link this user may not follow (link_rules.h) fails as
// the write through it would, and nothing is locked where it leads.
void require(const std::string& file,
             std::source_location location = std::source_location::current());

// Whether this program holds the lock of the data file it names so.
bool holds(const std::string& file);

// What this program last saw of a data file, through a descriptor open on
// it: noted when it reads or writes the file, compared before it replaces it.
void note_seen(const std::string& name, int fd);
// The same from the status of a descriptor just taken.
void note_seen(const std::string& name, const struct stat& status);

// Gives up every lock this program holds and forgets what it saw: the end of
// a program run within a process that goes on (tests).
void release_all();

}  // namespace kinroll::system::folder_lock
