#pragma once

// The interface every printer sits behind, and the one kept in memory for tests.

#include <source_location>
#include <string>
#include <string_view>

#include "model/byte_stream.h"

namespace kinroll::system {

// Where printed bytes go. A port opens itself at the first byte it is sent.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void send(std::string_view bytes, std::source_location location) = 0;
  // The document is complete (one envelope): a spooler gets it as one job now.
  virtual void end_document(std::source_location location) = 0;
  // A document laid out as PDF pages on a medium (sheets of labels), made as
  // it is sent, as one job; false, with nothing sent, from a port that passes
  // on only the printer's own bytes (a raw queue, a printer device).
  virtual bool print_pages(const model::ByteSource& /*pdf*/, std::string_view /*medium*/,
                           std::string_view /*title*/, std::source_location /*location*/) {
    return false;
  }
};

// Keeps what it is sent, for tests.
class MemoryPort : public PrinterPort {
 public:
  void send(std::string_view bytes, std::source_location) override { bytes_ += bytes; }
  void end_document(std::source_location) override { ++documents_; }
  const std::string& bytes() const { return bytes_; }
  int documents() const { return documents_; }

 private:
  std::string bytes_;
  int documents_ = 0;
};

}  // namespace kinroll::system
