/*
 * Asks whether the shown record is the addressee and, on Y or y, prints its envelope.
 */
#include "addressbook/address_book.h"
#include "addressbook/envelope_lines.h"
#include "system/line_input.h"

namespace kinroll::addressbook {

void AddressBook::print_envelope(int row) {
  console_.locate(23, 20);
  std::string answer_text = system::input_line(console_, "enter Y if this is the address");
  if (answer_text != "Y" && answer_text != "y") {
    clear_work_area();
    return;
  }
  console_.locate(23, 20);
  console_.print_line(std::string(32, ' '));

  // Read after the confirmation, so a refusal never opens kinroll.fl2, and read again for each
  // envelope.
  ReturnAddress from = read_return_address();

  console_.locate(23, 20);
  std::string free_matter = system::input_line(console_, "INPUT F for free matter        ");
  print_envelope_lines(
      printer_, envelope_lines(from, records_.row(row), free_matter == "F" || free_matter == "f"));
}

}  // namespace kinroll::addressbook
