#include "addressbook/address_book.h"
#include "addressbook/envelope_lines.h"
#include "system/data_file.h"
#include "system/line_input.h"

namespace addressbook {

void AddressBook::print_envelope(int row) {
  console_.locate(23, 20);
  std::string answer_text = console::input_line(console_, "enter Y if this is the address");
  if (answer_text != "Y" && answer_text != "y") {
    clear_work_area();
    return;
  }
  console_.locate(23, 20);
  console_.print_line(std::string(32, ' '));

  console::DataFile file = console::DataFile::open_for_input("kinroll.fl2");
  ReturnAddress from;
  from.name = file.read_text_item();
  from.street = file.read_text_item();
  from.city = file.read_text_item();
  file.close_file();

  console_.locate(23, 20);
  std::string free_matter = console::input_line(console_, "INPUT F for free matter        ");
  print_envelope_lines(
      printer_, envelope_lines(from, records_.row(row), free_matter == "F" || free_matter == "f"));
}

}  // namespace addressbook
