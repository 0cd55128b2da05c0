#pragma once

// The names of the files the programs keep beside a data file, made in one
// place so that every writer and every reader finds the same ones: the
// journal, the lock and the temporary files, ".NAME.journal", ".NAME.lock",
// ".NAME.tmp" and ".NAME.PID.XXXXXX" in the folder of NAME (the end of its
// symbolic links).

#include <string>

namespace kinroll::system::side_names {

// The folder part of a path ("." for a bare name) and the name after it.
std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);

std::string journal_for(const std::string& target);
std::string lock_for(const std::string& target);
// ".NAME.": the beginning of every temporary file beside the file.
std::string temporary_prefix(const std::string& target);
// ".NAME.tmp": the one temporary file of a data file, written under its lock.
std::string fixed_temporary_for(const std::string& target);

}  // namespace kinroll::system::side_names
