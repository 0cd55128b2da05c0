#pragma once

#include <memory>
#include <string>

#include "model/code_page.h"
#include "system/printer.h"

namespace console {

// Hands every document to the spooler as one job, through the lp command at
// lp_path: its bytes to a raw queue, its lines as a page, in the glyphs of
// the code page, to any other. A document never ended is never printed.
std::unique_ptr<PrinterPort> open_spooler_printer(std::string lp_path,
                                                  const CodePage& page = code_page_437());

}  // namespace console
