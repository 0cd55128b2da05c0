#pragma once

#include <memory>

#include "system/printer.h"

namespace testing_support {

// A printer over a memory port that the test can still read.
struct MemoryPrinter {
  MemoryPrinter() {
    auto owned = std::make_unique<kinroll::system::MemoryPort>();
    port = owned.get();
    printer = std::make_unique<kinroll::system::Printer>(std::move(owned));
  }
  kinroll::system::MemoryPort* port;
  std::unique_ptr<kinroll::system::Printer> printer;
};

}  // namespace testing_support
