/*
 * Asks for a name, a street and a city line and writes them to kinroll.fl2 as three lines. The
 * file is opened for output only after the last answer, so nothing in it changes while the user is
 * still typing.
 */
#include "returnaddress/return_address.h"

#include <string>

#include "book/frame.h"
#include "system/data_file.h"
#include "system/folder_lock.h"
#include "system/line_input.h"

namespace kinroll::returnaddress {
namespace {

std::string ask(system::Console& console, int row, int column, std::string_view prompt) {
  console.locate(row, column);
  return system::input_line(console, prompt);
}

}  // namespace

void run_return_address_maker(system::Console& console) {
  book::open_framed_screen(console, 3, 3, " *** Return Address Maker *** ");
  // Another one writing the address now: refused before anything is typed for nothing.
  system::folder_lock::require("kinroll.fl2");

  std::string name_line = ask(console, 11, 9, "Enter Your Name ");
  std::string street_line = ask(console, 12, 4, "Enter Street Address ");
  std::string city_line = ask(console, 13, 4, "Enter City State Zip ");

  console.locate(15, 4);
  console.print_line("Printing File");
  console.present();
  system::DataFile file = system::DataFile::open_for_output("kinroll.fl2");
  // The lines carry no labels, so a reader can tell them apart only by this order.
  file.write_text_line(name_line);
  file.write_text_line(street_line);
  file.write_text_line(city_line);
  // Closed before "Done" appears, so the message comes only after the file is finished.
  file.close_file();
  console.locate(17, 4);
  console.print_line("Done");
  console.locate(19, 4);
  console.print_line("Press Any Key");
  console.wait_for_key();
  console.clear_screen();
}

}  // namespace kinroll::returnaddress
