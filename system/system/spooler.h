#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "model/code_page.h"
#include "system/child_process.h"
#include "system/print_queue.h"
#include "system/printer_port.h"

namespace kinroll::system {

// How long the scheduler may take to answer a question, and lp to take a job.
struct SpoolerLimits {
  std::chrono::milliseconds question = kSchedulerTimeLimit;
  std::chrono::milliseconds job = kChildTimeLimit;
};

// Hands every document to the spooler as one job, through the lp command at
// lp_path: its bytes to a raw queue, its lines as a page, in the glyphs of
// the code page, to any other. A document never ended is never printed.
std::unique_ptr<PrinterPort> open_spooler_printer(
    std::string lp_path, const model::CodePage& page = model::code_page_437(),
    SpoolerLimits limits = {});

}  // namespace kinroll::system
