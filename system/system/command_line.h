#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"
#include "system/program.h"

namespace kinroll::system {

// One line of a --help section: a name and what it is.
struct HelpEntry {
  std::string_view name;
  std::string_view text;
};

// A part of --help of its own: its title and lines.
struct HelpSection {
  std::string_view title;
  std::vector<HelpEntry> entries;
};

// What a program says of itself in --help, --version and the usage line.
struct ProgramInfo {
  std::string_view name;               // the command and its manual page: "kinroll"
  std::string_view module_name;        // the 8-character field of the failure report: "KINROLL "
  std::string_view summary;            // one line: what the program does
  std::vector<HelpEntry> files;        // the files it uses in the current folder
  std::vector<HelpEntry> environment;  // besides KINROLL_CODEPAGE and TERM, which all read
  std::vector<std::string_view> written =
      {};  // the files of `files` its run on the terminal changes
  // The record file it cannot start without, or empty: `--init` makes it, and
  // a run that finds it missing names it on stderr at the end.
  std::string_view record_file = {};
  std::vector<HelpSection> sections = {};  // after the options: what some commands take
};

// What a command is run with.
struct Invocation {
  std::optional<std::string> argument;
  std::vector<std::string> options;  // the words after a command that takes options
  const model::CodePage& code_page;  // the one KINROLL_CODEPAGE names
};

// A command a program takes besides its run on the terminal: `--name`, with an
// argument as `--name ARG` or `--name=ARG` where it takes one (an argument
// that begins with "--" only in the second form), or with every word after
// it as its own options, which it reads itself. One command per run.
struct Command {
  enum class Argument { none, optional, required, options };
  std::string_view name;  // "--export"
  Argument argument = Argument::none;
  std::string_view argument_name;  // "FILE", or the options: shown in --help and the usage line
  std::string_view help;           // its line in --help
  std::function<int(const Invocation&)> run;  // returns the exit status
};

// Runs a program for its arguments (argv without the program name): none runs
// `interactive` on the terminal; --help (or -h) and --version print on stdout;
// --init makes the record file where the program has one; a command runs its
// handler; anything else prints the usage line on stderr and
// gives exit status 2, as an unknown KINROLL_CODEPAGE, a locale whose
// characters are not UTF-8 or a terminal that cannot position the cursor do.
int run_command_line(const ProgramInfo& info, std::span<const char* const> arguments,
                     const std::vector<Command>& commands, const ProgramBody& interactive);

// The same with main's arguments.
int run_command_line(const ProgramInfo& info, int argc, char** argv,
                     const std::vector<Command>& commands, const ProgramBody& interactive);

// A bad argument or value: the program's name, the problem and the usage line
// on stderr; returns exit status 2.
int usage_error(const ProgramInfo& info, const std::vector<Command>& commands,
                std::string_view problem);

// The same for a command that meets a bad value as it runs: the program and
// the commands are those run_command_line is running it among.
int usage_error_in_command(std::string_view problem);

// The --help text and the one-line usage, as run_command_line prints them.
std::string help_text(const ProgramInfo& info, const std::vector<Command>& commands);
std::string usage_line(const ProgramInfo& info, const std::vector<Command>& commands);

}  // namespace kinroll::system
