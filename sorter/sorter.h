#pragma once

#include "system/console.h"

namespace sorter {

// Loads kinroll.fls, sorts it by birthday and writes it back, showing each phase.
void run_sorter(console::Console& console);

}  // namespace sorter
