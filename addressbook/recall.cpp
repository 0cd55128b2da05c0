#include "addressbook/address_book.h"
#include "book/record_selection.h"
#include "system/line_input.h"

namespace kinroll::addressbook {
namespace {

constexpr int kLastWorkColumn = 78;

}  // namespace

void AddressBook::recall(int field, std::string_view prompt, const RecordAction& action) {
  console_.locate(8, 20);
  std::string search_text = system::input_line(console_, prompt);
  blank_prompt_line(static_cast<int>(search_text.size()));
  end_of_scan(search_text, scan(field, search_text, action).found_flag);
}

// Blanks row 8 from column 20 to two columns past the answer. A long answer
// reaches the side frame or wraps onto the rows below: the blanking stops at
// the work area's edge, and those rows are cleaned and their frame put back.
void AddressBook::blank_prompt_line(int search_length) {
  int last_column = 52 + search_length;
  blank_row_part(8, 20, std::min(last_column, kLastWorkColumn));
  repair_after_long_answer(last_column);
}

// An answer on row 8 that went past column 78 (counted on from row 8 when it
// wrapped) covered the side frame and perhaps the rows below.
void AddressBook::repair_after_long_answer(int last_column) {
  if (last_column > kLastWorkColumn) {
    redraw_frame_rows(8, 8 + (last_column - 1) / model::kColumns);
  }
}

// Every record whose field begins with the text goes to the action, in table
// order, until the action takes one.
AddressBook::ScanEnd AddressBook::scan(int field, std::string_view text,
                                       const RecordAction& action) {
  ScanEnd end;
  for (int row : book::selected_rows(records_, field, text)) {
    Offer offer = action(row);
    if (offer == Offer::taken) {
      end.taken_row = row;
      break;
    }
    end.found_flag = end.found_flag || offer == Offer::shown;
  }
  return end;
}

AddressBook::Offer AddressBook::recall_record(int row) {
  show_record(row);
  return acknowledge_record();
}

// The envelope question comes between the record and its key, whatever the answer.
AddressBook::Offer AddressBook::envelope_record(int row) {
  show_record(row);
  print_envelope(row);
  return acknowledge_record();
}

void AddressBook::show_record(int row) {
  const model::ContactRecord& record = records_.row(row);
  for (int field = 0; field < model::kFieldCount; ++field) {
    console_.locate(8 + field, 20);
    console_.print_line(record[field]);
  }
}

AddressBook::Offer AddressBook::acknowledge_record() {
  console_.locate(23, 20);
  console_.print_line("PRESS ANY KEY");
  console_.wait_for_key();
  clear_work_area();
  return Offer::shown;
}

void AddressBook::end_of_scan(std::string_view searched_text, bool found_flag) {
  if (found_flag) {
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
  console_.wait_for_key();
  clear_work_area();
}

}  // namespace kinroll::addressbook
