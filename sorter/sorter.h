#pragma once

#include "system/console.h"

namespace kinroll::sorter {

// Loads kinroll.fls, sorts it by birthday and writes it back, showing each phase.
void run_sorter(system::Console& console);

}  // namespace kinroll::sorter
