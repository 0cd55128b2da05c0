#include "addressbook/address_book.h"
#include "system/program.h"

int main() {
  return console::run_program("KINROLL ", [](console::Console& console) {
    addressbook::AddressBook(console, addressbook::todays_date(), console::open_system_printer())
        .run();
  });
}
