#pragma once

#include <memory>

#include "system/printer.h"

namespace testing_support {

// A printer over a memory port that the test can still read.
struct MemoryPrinter {
  MemoryPrinter() {
    auto owned = std::make_unique<console::MemoryPort>();
    port = owned.get();
    printer = std::make_unique<console::Printer>(std::move(owned));
  }
  console::MemoryPort* port;
  std::unique_ptr<console::Printer> printer;
};

}  // namespace testing_support
