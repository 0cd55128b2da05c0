#pragma once

#include <memory>
#include <string>

#include "system/printer.h"

namespace console {

// Hands every document to the spooler as one raw job, through the lp command
// at lp_path. A document never ended is never printed.
std::unique_ptr<PrinterPort> open_spooler_printer(std::string lp_path);

}  // namespace console
