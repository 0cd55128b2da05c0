/*
 * Hands the command line to run_command_line with the program's description, its commands and a
 * callback that builds the address book on the console and runs it.
 */
#include "addressbook/address_book.h"
#include "addressbook/options.h"
#include "addressbook/program_info.h"
#include "system/command_line.h"

int main(int argc, char** argv) {
  return kinroll::system::run_command_line(
      kinroll::addressbook::program_info(), argc, argv, kinroll::addressbook::commands(),
      [](kinroll::system::Console& console) {
        kinroll::addressbook::AddressBook(console, kinroll::addressbook::todays_date(),
                                          kinroll::system::open_system_printer(console.code_page()))
            .run();
      });
}
