/*
 * Prints one envelope as a single document, optionally with the marking to the right of the first
 * two lines.
 */
#include "tests/support/envelope_lines.h"

namespace testing_support {
namespace {

std::string padded(std::string text, std::size_t length) {
  // Never shortens: a text longer than the length stays whole and pushes its marking further
  // right. Otherwise FREE MATTER starts in column 67.
  if (text.size() < length) text.resize(length, ' ');
  return text;
}

}  // namespace

void print_envelope(console::Printer& printer, const Envelope& envelope, bool marking) {
  printer.printer_line(marking ? padded(envelope.return_name, 66) + "FREE MATTER"
                               : envelope.return_name);
  printer.printer_line(marking ? padded(envelope.return_street, 65) + "FOR THE BLIND"
                               : envelope.return_street);
  printer.printer_line(envelope.return_city);
  for (int i = 0; i < 4; ++i) printer.printer_line("");
  for (const std::string* field : {&envelope.name, &envelope.street, &envelope.city}) {
    printer.printer_inline(std::string(26, ' '));
    printer.printer_line(*field);
  }
  printer.end_document();
}

}  // namespace testing_support
