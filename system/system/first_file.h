#pragma once

#include <string>
#include <string_view>

// The record file a program cannot start without: made empty by `--init`,
// and named on the user's shell when it is missing.
namespace kinroll::system::first_file {

// `<program> --init`: makes the empty record file `name` (its count line
// alone, " 0 " CR LF) in the current
// folder, under the file's lock, and says so on stdout; exit status 0. When
// the name exists already it changes nothing and says so on stderr; a failure
// gives the one-line report there; both exit status 1.
int make_empty(std::string_view program, std::string_view module_name, const std::string& name);

// The line for the user's shell when `name` is missing from the current
// folder: the file, the folder and the way out; empty when the file exists.
std::string missing_line(std::string_view program, const std::string& name);

// The same for another file of the folder, what it is, and the command that
// makes it: "kinroll: there is no return address kinroll.fl2 in /home/ann;
// 'ownlabel' makes one there".
std::string missing_line(std::string_view program, const std::string& name, std::string_view what,
                         std::string_view maker);

}  // namespace kinroll::system::first_file
