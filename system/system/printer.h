#pragma once

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "model/code_page.h"

namespace kinroll::system {

// Where printed bytes go. A port opens itself at the first byte it is sent.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void send(std::string_view bytes, std::source_location location) = 0;
  // The document is complete (one envelope): a spooler gets it as one job now.
  virtual void end_document(std::source_location location) = 0;
  // A document already laid out as PDF pages on a medium (a sheet of labels),
  // as one job; false, with nothing sent, from a port that passes on only the
  // printer's own bytes (a raw queue, a printer device).
  virtual bool print_pages(std::string_view /*pdf*/, std::string_view /*medium*/,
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

// The system's printer: the spooler's lp command when it is on the PATH (one
// job per document to the destination lp chooses), else a parallel or USB
// printer device, else every send fails with "Device unavailable". The code
// page gives the glyphs of a page printed through a driver.
std::unique_ptr<PrinterPort> open_system_printer(
    const model::CodePage& page = model::code_page_437());

// A printer device file such as /dev/usb/lp0, opened at the first byte and
// written directly.
std::unique_ptr<PrinterPort> open_device_printer(std::string path);

// The printer of the programs: 80 printable characters a line, CR LF line ends.
class Printer {
 public:
  explicit Printer(std::unique_ptr<PrinterPort> port) : port_(std::move(port)) {}

  void printer_inline(std::string_view text,
                      std::source_location location = std::source_location::current());
  void printer_line(std::string_view text,
                    std::source_location location = std::source_location::current());
  void end_document(std::source_location location = std::source_location::current());
  bool print_pages(std::string_view pdf, std::string_view medium, std::string_view title,
                   std::source_location location = std::source_location::current()) {
    return port_->print_pages(pdf, medium, title, location);
  }

  // Printable characters (32-255) sent since the last line end, 0-80.
  int column() const { return column_; }

 private:
  void send_text(std::string_view text, std::string& out);
  void send_byte(unsigned char byte, std::string& out);

  std::unique_ptr<PrinterPort> port_;
  int column_ = 0;
};

}  // namespace kinroll::system
