#pragma once

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "model/code_page.h"
#include "system/printer_port.h"

namespace kinroll::system {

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
  bool print_pages(const model::ByteSource& pdf, std::string_view medium, std::string_view title,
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
