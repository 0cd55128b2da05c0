/*
 * Reads the return address, lays out an envelope as ten lines and sends them to a printer. The
 * three steps are separate, and the layout works only on the values it is given, touching neither
 * file nor printer. The source location handed through names the caller's place to the file and
 * printer calls.
 */
#include "addressbook/envelope_lines.h"

#include <algorithm>
#include <string_view>

#include "model/failure.h"
#include "system/data_file.h"
#include "system/first_file.h"

namespace kinroll::addressbook {
namespace {

const std::string kIndent(26, ' ');

// Blanks up to the target length, then the marking; a line already that long
// keeps all its text and gets a single blank before the marking.
std::string marked(std::string line, std::size_t target_length, std::string_view marking) {
  // The new length is at least the old one plus one, so resize cannot cut text: a 20-character
  // name is padded to 66, a 70-character one to 71.
  line.resize(std::max(target_length, line.size() + 1), ' ');
  line += marking;
  return line;
}

}  // namespace

ReturnAddress read_return_address(std::source_location location) {
  system::DataFile file = system::DataFile::open_for_input("kinroll.fl2", location);
  ReturnAddress from;
  // The items come in file order, so these three reads must not be swapped.
  from.name = file.read_text_item(location);
  from.street = file.read_text_item(location);
  from.city = file.read_text_item(location);
  file.close_file(location);
  return from;
}

ReturnAddress read_return_address_named(std::source_location location) {
  try {
    return read_return_address(location);
  } catch (model::Failure& failure) {
    // Any other failure, or one that already has a detail, goes on unchanged.
    if (failure.message == "File not found" && failure.detail.empty()) {
      failure.detail =
          system::first_file::missing_line("kinroll", "kinroll.fl2", "return address", "ownlabel");
    }
    throw;
  }
}

EnvelopeLines envelope_lines(const ReturnAddress& from, const model::ContactRecord& to,
                             bool free_matter) {
  EnvelopeLines lines;
  // With a short enough text the marking starts in column 67 here and in column 66 on the next
  // line.
  lines[0].text = free_matter ? marked(from.name, 66, "FREE MATTER") : from.name;
  lines[1].text = free_matter ? marked(from.street, 65, "FOR THE BLIND") : from.street;
  lines[2].text = from.city;
  // Lines 3 to 6 stay empty.
  lines[7] = {kIndent, to[model::field::name]};
  lines[8] = {kIndent, to[model::field::street_address]};
  lines[9] = {kIndent, to[model::field::city_state_zip]};
  return lines;
}

void print_envelope_lines(system::Printer& printer, const EnvelopeLines& lines,
                          std::source_location location) {
  for (const EnvelopeLine& line : lines) {
    printer.printer_inline(line.lead, location);
    printer.printer_line(line.text, location);
  }
  // Called once per envelope, so several envelopes on one printer stay separate documents.
  printer.end_document(location);
}

}  // namespace kinroll::addressbook
