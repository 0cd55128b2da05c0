#pragma once

#include "system/command_line.h"

// kinroll's commands that print sheets of address labels: a label a record,
// or a sheet of the return address. They read the folder's files, change
// none, and return the exit status.
namespace kinroll::addressbook {

// A line too long for its label was cut (and listed on stderr).
inline constexpr int kLineCut = 3;

// --labels [SELECTION] [--sheet NAME] [--skip N] [--output FILE]: a label a record.
int run_labels(const system::Invocation& invocation);

// --return-labels [--sheet NAME] [--skip N] [--output FILE]: a sheet of the return address.
int run_return_labels(const system::Invocation& invocation);

// --sheet list, alone: the sheets known, as --labels --sheet list lists them.
int run_sheet_list(const system::Invocation& invocation);

}  // namespace kinroll::addressbook
