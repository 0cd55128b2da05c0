#pragma once

#include "system/command_line.h"

namespace kinroll::addressbook {

// --envelopes [SELECTION] [--free-matter] [--output FILE]: for every record
// chosen, the envelope mode 6 prints, each its own job on the queue mode 6
// uses; or all of them as pages of one PDF file. Changes no file of the folder.
int run_envelopes(const system::Invocation& invocation);

}  // namespace kinroll::addressbook
