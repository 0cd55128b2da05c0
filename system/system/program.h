#pragma once

#include <functional>
#include <string_view>

#include "model/failure.h"
#include "system/console.h"
#include "system/folder_lock.h"
#include "system/terminal.h"

namespace kinroll::system {

using ProgramBody = std::function<void(Console&)>;

// The exit status of each ending, so that a shell can tell a failure from success.
namespace exit_status {
inline constexpr int normal = 0;
// A failure ending, or the input ending before the program's normal end.
inline constexpr int failure = 1;
// A bad argument, or a terminal that cannot show the screen.
inline constexpr int unusable = 2;
inline constexpr int break_ending = 130;
// Ended by a signal: 128 plus its number, as a shell reports a killed program.
constexpr int signalled(int signal_number) { return 128 + signal_number; }
}  // namespace exit_status

// The failure that the exception being handled stands for at the top of a
// program: its own failure as raised, memory running out as "Out of string
// space", anything else (a broken invariant) as "Illegal function call".
// Call it only inside a catch block.
model::Failure failure_of_current_exception();

// Runs the body on the given terminal and performs whichever ending it reaches.
// module_name is the 8-character field of the report; keys are read in the
// code page. Returns the exit status.
int run_program(Terminal& terminal, std::string_view module_name, const ProgramBody& body,
                const model::CodePage& page = model::code_page_437());

// The same on the process's own terminal (or stdin/stdout when they are not
// one), with the locks and journals of the data files it uses looked after
// at its start.
int run_program(std::string_view module_name, const ProgramBody& body,
                const model::CodePage& page = model::code_page_437(),
                const folder_lock::FileUse& files = {});

}  // namespace kinroll::system
