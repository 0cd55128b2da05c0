/*
 * Chooses what one run does from its arguments: the program on the terminal when there are none,
 * otherwise help, version, the making of the record file or a command's handler. The table built
 * by all_commands is what parse searches and what the usage line and the help are made from, so
 * the three agree on what exists. Bad arguments and an unfit environment both end in refuse, which
 * writes the problem on stderr and gives the exit status. While a run lasts, a guard object keeps
 * its program and commands in a shared variable, from which a handler's own usage error is made.
 */
#include "system/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "model/failure.h"
#include "system/console.h"
#include "system/environment.h"
#include "system/first_file.h"
#include "system/terminal.h"

namespace kinroll::system {
namespace {

// These three have no handler: run_command_line knows them by their address, so the table must
// point at these very objects and not at copies.
const Command kHelp{"--help", Command::Argument::none, "", "show this help and end", {}};
const Command kVersion{"--version", Command::Argument::none, "", "show the version and end", {}};
const Command kInit{
    "--init", Command::Argument::none, "", "make an empty record file in the current folder", {}};

// The options every program takes, then its own commands.
std::vector<const Command*> all_commands(const ProgramInfo& info,
                                         const std::vector<Command>& commands) {
  // Help stays first, as help_text puts "-h, " before the first form. The pointers lead into the
  // caller's commands, which must outlive the table.
  std::vector<const Command*> all{&kHelp, &kVersion};
  if (!info.record_file.empty()) all.push_back(&kInit);
  for (const Command& command : commands) all.push_back(&command);
  return all;
}

// The body, with the missing record file named for the user's shell when it
// ends the run.
ProgramBody naming_missing_file(const ProgramInfo& info, const ProgramBody& body) {
  if (info.record_file.empty()) return body;
  // The returned body holds both parameters by reference, so they must live until it has run.
  return [&info, &body](Console& console) {
    try {
      body(console);
    } catch (model::Failure& failure) {
      // Caught by reference and passed on with a bare throw, so the detail added here travels with
      // the same failure. A detail already there is kept.
      if (failure.message == "File not found" && failure.detail.empty()) {
        failure.detail = first_file::missing_line(info.name, std::string(info.record_file));
      }
      throw;
    }
  };
}

// The line for the user's shell when the keys ran out with no terminal to
// type them at (`kinroll </dev/null`): what the program needs, and its
// commands that need no terminal.
std::string keys_ran_out_line(const ProgramInfo& info, const std::vector<Command>& commands) {
  std::string line =
      std::string(info.name) + ": the keys ran out before the end, as it needs a terminal";
  // Three commands a, b and c give "; a, b and c run without one", and a single one gives "; a
  // runs without one". With none the line ends after "terminal".
  for (std::size_t i = 0; i < commands.size(); ++i) {
    line += i == 0 ? "; " : i + 1 == commands.size() ? " and " : ", ";
    line += commands[i].name;
  }
  if (commands.size() > 1) line += " run without one";
  if (commands.size() == 1) line += " runs without one";
  return line + "\n";
}

// An optional argument stands in brackets, as in "--upcoming [DAYS]"; a required one, or the name
// for a command's options, stands bare.
std::string command_form(const Command& command) {
  std::string form(command.name);
  if (command.argument == Command::Argument::optional) {
    form += " [" + std::string(command.argument_name) + "]";
  } else if (command.argument != Command::Argument::none) {
    form += " " + std::string(command.argument_name);
  }
  return form;
}

// Lines of "  name  text" with the texts in one column, a text's own lines
// too; a name too long for the column has its text on the next line.
void add_section(std::string& out, std::string_view title, const std::vector<HelpEntry>& entries) {
  // Wider than the forms of a file or number argument ("--upcoming [DAYS]").
  constexpr std::size_t kWidest = 18;
  if (entries.empty()) return;
  // Names over the limit don't count here, so one long name can't push the whole column to the
  // right. Texts start at width + 4: two blanks, the padded name and two more.
  std::size_t width = 0;
  for (const HelpEntry& entry : entries) {
    if (entry.name.size() <= kWidest) width = std::max(width, entry.name.size());
  }
  out += title;
  out += '\n';
  for (const HelpEntry& entry : entries) {
    out += "  ";
    out += entry.name;
    if (entry.name.size() > kWidest) {
      out += '\n';
      out.append(width + 4, ' ');
    } else {
      // No wrap below zero: a name in this branch was counted in width. With width 10, a name of 6
      // gets 6 blanks, and its text starts after 14 characters.
      out.append(width - entry.name.size() + 2, ' ');
    }
    for (char c : entry.text) {
      out += c;
      if (c == '\n') out.append(width + 4, ' ');
    }
    out += '\n';
  }
}

void write_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int refuse(const ProgramInfo& info, std::string_view problem) {
  write_to(stderr, std::string(info.name) + ": " + std::string(problem) + "\n");
  return exit_status::unusable;
}

// Either command is set or problem is, never both. The command pointer leads to the table's
// targets and not into the table, so it outlasts the temporary vector that parse is given.
struct Parsed {
  const Command* command = nullptr;
  std::optional<std::string> argument;
  std::vector<std::string> options;
  std::string problem;  // set when the arguments name no command rightly
};

// Needs at least one argument, as the first is read unchecked.
Parsed parse(std::span<const char* const> arguments, const std::vector<const Command*>& known) {
  Parsed parsed;
  std::string_view word = arguments[0];
  // The short form most programs take for their help.
  if (word == "-h") word = kHelp.name;
  // Cut at the first '=', so "--export=a=b" has the value "a=b". Without one, find gives npos and
  // the name is the whole word.
  std::string_view name = word.substr(0, word.find('='));
  auto found = std::find_if(known.begin(), known.end(),
                            [name](const Command* command) { return command->name == name; });
  if (!name.starts_with("--") || found == known.end()) {
    parsed.problem = "unknown argument '" + std::string(word) + "'";
    return parsed;
  }
  const Command& command = **found;
  std::size_t used = 1;
  // The words after such a command go to it unread, even those that begin with "--". Written with
  // '=' it doesn't come in here and is refused below as taking no value.
  if (command.argument == Command::Argument::options && name.size() == word.size()) {
    parsed.options.assign(arguments.begin() + 1, arguments.end());
    parsed.command = &command;
    return parsed;
  }
  if (name.size() < word.size()) {
    // "--name=" gives an empty argument that is still present, so it meets a required one. The
    // next word is then not taken as a value.
    parsed.argument = std::string(word.substr(name.size() + 1));
  } else if (command.argument != Command::Argument::none && arguments.size() > 1 &&
             !std::string_view(arguments[1]).starts_with("--")) {
    // A value that begins with "--" is given as --name=value, so an option is never taken for one.
    parsed.argument = arguments[1];
    used = 2;
  }
  // A command without an argument gets here only by the '=' form: "--version=1" takes no value,
  // while "--version 1" has the unexpected argument '1'.
  if (parsed.argument && (command.argument == Command::Argument::none ||
                          command.argument == Command::Argument::options)) {
    parsed.problem = std::string(command.name) + " takes no value";
  } else if (!parsed.argument && command.argument == Command::Argument::required) {
    // Also met when the next word begins with "--": that word was not taken as the value.
    parsed.problem = std::string(command.name) + " needs " + std::string(command.argument_name);
  } else if (arguments.size() > used) {
    parsed.problem = "unexpected argument '" + std::string(arguments[used]) + "'";
  } else {
    parsed.command = &command;
  }
  return parsed;
}

folder_lock::FileUse files_used(const ProgramInfo& info) {
  folder_lock::FileUse files{info.written, {}};
  // Every listed file counts as read, those the run changes included.
  for (const HelpEntry& file : info.files) files.read.push_back(file.name);
  return files;
}

}  // namespace

int usage_error(const ProgramInfo& info, const std::vector<Command>& commands,
                std::string_view problem) {
  return refuse(info, std::string(problem) + "; " + usage_line(info, commands));
}

std::string usage_line(const ProgramInfo& info, const std::vector<Command>& commands) {
  std::string line = "usage: " + std::string(info.name) + " [";
  std::string_view separator;
  for (const Command* command : all_commands(info, commands)) {
    line += separator;
    line += command_form(*command);
    separator = " | ";
  }
  return line + "]";
}

std::string help_text(const ProgramInfo& info, const std::vector<Command>& commands) {
  std::string out = "Usage: " + std::string(info.name) + " [OPTION]\n";
  out += info.summary;
  out += '\n';
  if (!info.record_file.empty()) {
    out +=
        "First, in the folder that is to hold the records: " + std::string(info.name) + " --init\n";
  }
  out += "Without an option it runs on the terminal, in the current folder.\n";
  add_section(out, "Files in the current folder:", info.files);
  std::vector<const Command*> all = all_commands(info, commands);
  std::vector<std::string> forms;
  forms.reserve(all.size());
  for (const Command* command : all) forms.push_back(command_form(*command));
  // Must come before the entries are made: they hold views into these strings, so forms may not
  // change from then until add_section has used them.
  forms[0].insert(0, "-h, ");
  std::vector<HelpEntry> options;
  for (std::size_t i = 0; i < all.size(); ++i) options.push_back({forms[i], all[i]->help});
  add_section(out, "Options:", options);
  for (const HelpSection& section : info.sections) add_section(out, section.title, section.entries);
  std::vector<HelpEntry> environment{
      {"KINROLL_CODEPAGE", "437 (the default), 850, 852, 858, 865 or 866: the letters"},
      {"TERM", "the terminal type; it must move the cursor by ANSI sequences"},
      {"LANG, LC_ALL", "a UTF-8 locale or C, as the terminal must show UTF-8"},
  };
  environment.insert(environment.end(), info.environment.begin(), info.environment.end());
  add_section(out, "Environment:", environment);
  out += "See man " + std::string(info.name) + " for more.\n";
  return out;
}

namespace {

// The command line being run, for a command that finds a bad value as it
// runs: its usage line names every command, and the commands need not know
// the table they stand in.
struct Running {
  const ProgramInfo* info = nullptr;
  const std::vector<Command>* commands = nullptr;
};
// Both pointers are null outside run_command_line.
Running running;

// Puts the former value back on return and on an exception alike, so no pointer to a finished
// run's objects stays behind and a run within a run gives the outer one its own back. A copy would
// restore twice, hence none is allowed.
class RunningCommandLine {
 public:
  RunningCommandLine(const ProgramInfo& info, const std::vector<Command>& commands)
      : saved_(running) {
    running = {&info, &commands};
  }
  ~RunningCommandLine() { running = saved_; }
  RunningCommandLine(const RunningCommandLine&) = delete;
  RunningCommandLine& operator=(const RunningCommandLine&) = delete;

 private:
  Running saved_;
};

}  // namespace

// Only for code called, directly or not, from run_command_line; outside it there is no usage line
// to build.
int usage_error_in_command(std::string_view problem) {
  assert(running.info && running.commands);
  return usage_error(*running.info, *running.commands, problem);
}

int run_command_line(const ProgramInfo& info, std::span<const char* const> arguments,
                     const std::vector<Command>& commands, const ProgramBody& interactive) {
  RunningCommandLine run(info, commands);
  std::string problem;
  if (arguments.empty()) {
    // These checks all come before run_program, and the one that fails puts its reason in problem
    // for refuse.
    const model::CodePage* page = code_page_from_environment(problem);
    if (!page) return refuse(info, problem);
    // Checked before the terminal is touched; keys from a pipe need no cursor.
    if (process_has_terminal() &&
        (!locale_can_show_screen(problem) || !terminal_can_show_screen(problem))) {
      return refuse(info, problem);
    }
    if (!screen_reaches_the_keyboard(problem)) return refuse(info, problem);
    bool keys_ran_out = false;
    ProgramBody body = naming_missing_file(info, interactive);
    int status = run_program(
        info.module_name,
        [&](Console& console) {
          try {
            body(console);
          } catch (const model::EndOfInput&) {
            // The flag carries the cause past run_program, which returns only a status; the
            // exception still goes on to it.
            keys_ran_out = true;
            throw;
          }
        },
        *page, files_used(info));
    // Written after run_program has returned. With stdin on a terminal the line would be untrue,
    // so it is left out.
    if (keys_ran_out && !isatty(STDIN_FILENO)) write_to(stderr, keys_ran_out_line(info, commands));
    return status;
  }
  Parsed parsed = parse(arguments, all_commands(info, commands));
  if (!parsed.command) return usage_error(info, commands, parsed.problem);
  // Help, version and init are dealt with before the code page is looked up, so they work even
  // when KINROLL_CODEPAGE names an unknown one.
  if (parsed.command == &kHelp) {
    write_to(stdout, help_text(info, commands));
    return exit_status::normal;
  }
  if (parsed.command == &kVersion) {
    write_to(stdout, std::string(info.name) + " " + KINROLL_VERSION + "\n");
    return exit_status::normal;
  }
  if (parsed.command == &kInit) {
    return first_file::make_empty(info.name, info.module_name, std::string(info.record_file));
  }
  const model::CodePage* page = code_page_from_environment(problem);
  if (!page) return refuse(info, problem);
  return parsed.command->run(
      Invocation{std::move(parsed.argument), std::move(parsed.options), *page});
}

int run_command_line(const ProgramInfo& info, int argc, char** argv,
                     const std::vector<Command>& commands, const ProgramBody& interactive) {
  const char* const* words = argv;
  std::span<const char* const> arguments(words + std::min(argc, 1), words + std::max(argc, 1));
  return run_command_line(info, arguments, commands, interactive);
}

}  // namespace kinroll::system
