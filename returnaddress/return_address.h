#pragma once

#include "system/console.h"

namespace returnaddress {

// Asks for the user's own name and address and stores them in kinroll.fl2.
void run_return_address_maker(console::Console& console);

}  // namespace returnaddress
