#include "addressbook/address_book.h"
#include "model/number.h"
#include "system/folder_lock.h"
#include "system/line_input.h"

namespace addressbook {
namespace {

struct MenuLine {
  int row;
  int column;
  const char* text;
};

constexpr MenuLine kMenu[] = {
    {8, 20, "ENTER THE MODE NUMBER NEEDED"},
    {11, 25, "1 = RECALL BY NAME"},
    {13, 25, "2 = RECALL BY DATE"},
    {15, 25, "3 = INPUT NEW FILE"},
    {17, 25, "4 = REVISE FILE"},
    {19, 25, "5 = DELETE FILE"},
    {21, 25, "6 = address envelope"},
    {23, 25, "9 = Exit"},
};

}  // namespace

// Every mode returns here; only mode 9 leaves the loop.
void AddressBook::main_menu() {
  while (true) {
    for (const MenuLine& line : kMenu) {
      console_.locate(line.row, line.column);
      console_.print_line(line.text);
    }
    console_.locate(8, 50);
    mode_answer = console::input_line(console_, "");
    clear_work_area();
    mode_number = console::to_single(console::text_to_number(mode_answer));
    if (mode_number < 1 || mode_number > 9) continue;
    // Refused before its first question, so that nothing typed for it is lost.
    if (mode_number >= 3 && mode_number <= 5) console::folder_lock::require("kinroll.fls");
    if (mode_number == 9) {
      exit_address_book();
      return;
    }
    if (mode_number == 3) {
      new_record_entry();
      continue;
    }
    found_flag = 0;
    current_row = 1;
    if (mode_number == 2) {
      recall_by_date();
    } else if (mode_number == 4) {
      revise_record();
    } else if (mode_number == 5) {
      delete_record();
    } else {
      recall_by_name();
    }
  }
}

void AddressBook::exit_address_book() {
  file_name = "kinroll.buf";
  exit_flag = 1;
  write_record_file();
  console_.clear_screen();
}

}  // namespace addressbook
