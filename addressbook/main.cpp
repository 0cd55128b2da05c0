#include "addressbook/address_book.h"
#include "addressbook/options.h"
#include "system/command_line.h"

int main(int argc, char** argv) {
  return console::run_command_line(addressbook::program_info(), argc, argv, addressbook::commands(),
                                   [](console::Console& console) {
                                     addressbook::AddressBook(
                                         console, addressbook::todays_date(),
                                         console::open_system_printer(console.code_page()))
                                         .run();
                                   });
}
