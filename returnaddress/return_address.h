#pragma once

#include "system/console.h"

namespace kinroll::returnaddress {

// Asks for the user's own name and address and stores them in kinroll.fl2.
void run_return_address_maker(system::Console& console);

}  // namespace kinroll::returnaddress
