/*
 * Lays text out in 80-column lines and carries the bytes to the spooler or a device file. Printer
 * tracks the column across calls, builds the bytes of a call in one string and hands them to its
 * port in a single send. The system port picks a route at first use and forwards to it from then
 * on. The device port opens its file at the first send and writes straight through, turning errno
 * values into the messages of the failures it raises.
 */
#include "system/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

#include "model/failure.h"
#include "system/child_process.h"
#include "system/posix.h"
#include "system/spooler.h"

namespace kinroll::system {
namespace {

constexpr int kPrinterWidth = 80;

const char* open_error_message(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "Device unavailable";
    // The parallel driver refuses an off-line printer at open with EIO.
    case EIO:
    case EBUSY:
    case EAGAIN:
    case ETIMEDOUT:
      return "Device timeout";
    case ENOSPC:
      return "Out of paper";
    default:
      return "Device I/O error";
  }
}

// The same errno can read differently from open: ENODEV is a timeout here, since the device was
// there when it was opened.
const char* write_error_message(int error) {
  switch (error) {
    case ENOSPC:  // the parallel driver's paper-out
      return "Out of paper";
    case EIO:
      return "Device fault";
    case EBUSY:
    case EAGAIN:
    case ETIMEDOUT:
    case ENODEV:  // unplugged while printing
    case ENXIO:
      return "Device timeout";
    default:
      return "Device I/O error";
  }
}

// A printer device file, written byte for byte as the bytes arrive.
class DevicePort : public PrinterPort {
 public:
  explicit DevicePort(std::string path) : path_(std::move(path)) {}

  void send(std::string_view bytes, std::source_location location) override {
    // A failed open leaves no descriptor, so the next send tries again.
    if (!fd_.valid()) open(location);
    posix::WriteResult result = posix::write_all(fd_.get(), bytes);
    if (result.complete) return;
    // A device that takes nothing has stopped taking bytes.
    model::fail(result.error != 0 ? write_error_message(result.error) : "Device timeout", location);
  }

  // Nothing is buffered here, and the descriptor stays open for the next document.
  void end_document(std::source_location) override {}

 private:
  void open(std::source_location location) {
    fd_.reset(posix::retry_interrupted(
        [&] { return ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); }));
    // errno is still that of the open: with no descriptor held before, reset had none to close.
    if (!fd_.valid()) model::fail(open_error_message(errno), location);
  }

  std::string path_;
  posix::FileDescriptor fd_;  // none until the first byte
};

std::optional<std::string> find_printer_device() {
  for (const char* path : {"/dev/usb/lp0", "/dev/lp0"}) {
    // Tests existence only; a device that may not be written to is found out at open.
    if (::access(path, F_OK) == 0) return path;
  }
  return std::nullopt;
}

// Chooses its way to the printer at the first byte and keeps it.
class SystemPort : public PrinterPort {
 public:
  explicit SystemPort(const model::CodePage& page) : page_(page) {}

  void send(std::string_view bytes, std::source_location location) override {
    if (!route_) route_ = open_route(location);
    route_->send(bytes, location);
  }

  void end_document(std::source_location location) override {
    // Without a route nothing was sent, so an empty document neither looks for a printer nor
    // fails.
    if (route_) route_->end_document(location);
  }

  bool print_pages(const model::ByteSource& pdf, std::string_view medium, std::string_view title,
                   std::source_location location) override {
    if (!route_) route_ = open_route(location);
    return route_->print_pages(pdf, medium, title, location);
  }

 private:
  std::unique_ptr<PrinterPort> open_route(std::source_location location) const {
    if (auto lp = find_on_path("lp")) return open_spooler_printer(std::move(*lp), page_);
    if (auto device = find_printer_device()) return open_device_printer(std::move(*device));
    model::fail("Device unavailable", location);
  }

  // Held by reference, so the code page must outlive the port.
  const model::CodePage& page_;
  std::unique_ptr<PrinterPort> route_;  // empty until a byte has been sent
};

}  // namespace

std::unique_ptr<PrinterPort> open_device_printer(std::string path) {
  return std::make_unique<DevicePort>(std::move(path));
}

std::unique_ptr<PrinterPort> open_system_printer(const model::CodePage& page) {
  return std::make_unique<SystemPort>(page);
}

void Printer::printer_inline(std::string_view text, std::source_location location) {
  // Empty text must not open the port; an empty printer_line still sends its line end.
  if (text.empty()) return;
  std::string out;
  send_text(text, out);
  port_->send(out, location);
}

void Printer::printer_line(std::string_view text, std::source_location location) {
  std::string out;
  send_text(text, out);
  send_byte('\r', out);
  port_->send(out, location);
}

void Printer::end_document(std::source_location location) { port_->end_document(location); }

void Printer::send_text(std::string_view text, std::string& out) {
  std::size_t room = static_cast<std::size_t>(kPrinterWidth - column_);
  // Text too long for the rest of the line starts a new one: at column 70, 15 bytes exceed the
  // room of 10. At column 0 a break would only add a blank line, so longer text is left to wrap in
  // send_byte.
  if (text.size() > room && column_ != 0) send_byte('\r', out);
  for (char byte : text) send_byte(static_cast<unsigned char>(byte), out);
}

void Printer::send_byte(unsigned char byte, std::string& out) {
  out += static_cast<char>(byte);
  if (byte == '\r') {
    out += '\n';
    column_ = 0;
  } else if (byte >= 32) {
    // The 80th character brings its own line end, so column_ rests at 0-79 between bytes. A
    // printer_line of exactly 80 characters from column 0 thus ends in two CR LF pairs.
    if (++column_ == kPrinterWidth) {
      out += "\r\n";
      column_ = 0;
    }
  } else if (byte == 8 && column_ > 0) {
    --column_;
  }
}

}  // namespace kinroll::system
