#include "addressbook/address_book.h"
#include "system/data_file.h"
#include "system/line_input.h"

namespace addressbook {
namespace {

const std::string kIndent(26, ' ');

// Blanks up to the target length, then the marking; a line already that long
// keeps all its text and gets a single blank before the marking.
void mark(std::string& line, std::size_t target_length, std::string_view marking) {
  line.resize(std::max(target_length, line.size() + 1), ' ');
  line += marking;
}

}  // namespace

void AddressBook::print_envelope() {
  console_.locate(23, 20);
  answer_text = console::input_line(console_, "enter Y if this is the address");
  if (answer_text != "Y" && answer_text != "y") {
    clear_work_area();
    return;
  }
  console_.locate(23, 20);
  console_.print_line(std::string(32, ' '));

  file_name = "kinroll.fl2";
  console::DataFile file = console::DataFile::open_for_input(file_name);
  std::string name_line = file.read_text_item();
  std::string street_line = file.read_text_item();
  std::string city_line = file.read_text_item();
  file.close_file();

  console_.locate(23, 20);
  std::string free_matter = console::input_line(console_, "INPUT F for free matter        ");
  if (free_matter == "F" || free_matter == "f") {
    mark(name_line, 66, "FREE MATTER");
    mark(street_line, 65, "FOR THE BLIND");
  }

  const console::ContactRecord& addressee = records.row(current_row);
  printer_.printer_line(name_line);
  printer_.printer_line(street_line);
  printer_.printer_line(city_line);
  for (int line = 0; line < 4; ++line) printer_.printer_line("");
  for (int field :
       {console::field::name, console::field::street_address, console::field::city_state_zip}) {
    printer_.printer_inline(kIndent);
    printer_.printer_line(addressee[field]);
  }
  printer_.end_document();
}

}  // namespace addressbook
