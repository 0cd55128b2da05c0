#include "addressbook/address_book.h"
#include "system/line_input.h"

namespace addressbook {
namespace {

constexpr int kLastWorkColumn = 78;

}  // namespace

void AddressBook::recall_by_name() {
  console_.locate(8, 20);
  search_text = console::input_line(console_, "INPUT THE NAME TO BE RECALLED");
  search_length = static_cast<int>(search_text.size());
  blank_prompt_line();
  scan(console::field::name);
}

void AddressBook::recall_by_date() {
  console_.locate(8, 20);
  search_text = console::input_line(console_, "INPUT THE DATE TO BE RECALLED ");
  search_length = static_cast<int>(search_text.size());
  blank_prompt_line();
  scan(console::field::birth_date);
}

// Blanks row 8 from column 20 to two columns past the answer. A long answer
// reaches the side frame or wraps onto the rows below: the blanking stops at
// the work area's edge, and those rows are cleaned and their frame put back.
void AddressBook::blank_prompt_line() {
  int last_column = 52 + search_length;
  blank_row_part(8, 20, std::min(last_column, kLastWorkColumn));
  repair_after_long_answer(last_column);
}

// An answer on row 8 that went past column 78 (counted on from row 8 when it
// wrapped) covered the side frame and perhaps the rows below.
void AddressBook::repair_after_long_answer(int last_column) {
  if (last_column > kLastWorkColumn) {
    redraw_frame_rows(8, 8 + (last_column - 1) / console::kColumns);
  }
}

bool AddressBook::matches(int row, int field, std::string_view text) const {
  return std::string_view(records.row(row)[field]).substr(0, text.size()) == text;
}

void AddressBook::scan(int field) {
  if (records.count() == 0) {
    end_of_scan(search_text);
    return;
  }
  while (true) {
    if (matches(current_row, field, search_text)) show_record();
    if (current_row == records.count()) {
      end_of_scan(search_text);
      return;
    }
    ++current_row;
  }
}

void AddressBook::show_record() {
  const console::ContactRecord& record = records.row(current_row);
  for (int field = 0; field < console::kFieldCount; ++field) {
    console_.locate(8 + field, 20);
    console_.print_line(record[field]);
  }
  if (mode_number == 4) return;
  if (mode_number == 6) print_envelope();
  if (mode_number == 5) return;
  console_.locate(23, 20);
  console_.print_line("PRESS ANY KEY");
  answer_text = console_.wait_for_key();
  found_flag = 1;
  clear_work_area();
}

void AddressBook::end_of_scan(std::string_view searched_text) {
  if (start_up_scan == 1) {
    start_up_scan = 0;
    return;
  }
  if (found_flag == 1) {
    console_.locate(20, 20);
    console_.print_line("NO MORE ON FILE FOR");
    console_.locate(20, 45);
  } else {
    console_.locate(20, 20);
    console_.print_line("NOTHING ON FILE FOR ");
    console_.locate(20, 40);
  }
  console_.print_line(searched_text);
  console_.locate(23, 20);
  console_.print_line("PRESS ANY KEY");
  answer_text = console_.wait_for_key();
  clear_work_area();
}

}  // namespace addressbook
