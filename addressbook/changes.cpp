/*
 * Adds, revises and deletes records from answers typed at the console. Each change is made to the
 * in-memory table first and then written by save_record_file, so the file follows the table.
 * Revising and deleting both find their record through offer_records, which asks about the matches
 * one by one and yields a row only for a confirmed one; without a row nothing is changed or saved.
 */
#include "addressbook/address_book.h"
#include "system/line_input.h"

namespace kinroll::addressbook {
namespace {

struct Prompt {
  int row;
  int column;
  const char* text;
};

// Indexed by field number, so the entries must stand in the order of the record's fields; the
// revise prompts follow the same rule.
constexpr Prompt kEntryPrompts[model::kFieldCount] = {
    {8, 15, "ENTER NAME"},       {9, 12, "ENTER ADDRESS"},      {10, 5, "enter city state zip"},
    {11, 9, "ENTER BIRTH DATE"}, {12, 7, "ENTER PHONE NUMBER"},
};

constexpr Prompt kRevisePrompts[model::kFieldCount] = {
    {13, 10, "REDO NAME"},      {14, 7, "REDO ADDRESS"}, {15, 4, "redo city state zip"},
    {16, 4, "REDO BIRTH DATE"}, {17, 7, "REDO PHONE #"},
};

bool is_yes(std::string_view answer) { return answer == "Y" || answer == "y"; }

}  // namespace

void AddressBook::new_record_entry() {
  // Checked before the first question, so nobody types a whole record that the table cannot take.
  if (records_.full()) {
    no_room_for_new_record();
    return;
  }
  // Reused when the user starts over: every pass assigns all the fields, so nothing of a rejected
  // attempt remains.
  model::ContactRecord new_record;
  while (true) {
    console_.locate(6, 10);
    console_.print_line("ENTER NEW FILE");
    for (int field = 0; field < model::kFieldCount; ++field) {
      const Prompt& prompt = kEntryPrompts[field];
      console_.locate(prompt.row, prompt.column);
      new_record[field] = system::input_line(console_, prompt.text);
    }
    console_.locate(15, 10);
    std::string answer_text = system::input_line(console_, "PRESS ENTER TO ACCEPT FILE");
    clear_work_area();
    // Only a lone N or n asks for the fields again; plain ENTER accepts.
    if (answer_text != "N" && answer_text != "n") break;
  }
  records_.append(std::move(new_record));
  save_record_file();
}

// The table holds 1111 records at most: say so and leave everything as it is.
void AddressBook::no_room_for_new_record() {
  console_.locate(20, 20);
  console_.print_line("NO ROOM FOR A NEW FILE");
  console_.locate(23, 20);
  console_.print_line("PRESS ANY KEY");
  console_.wait_for_key();
  clear_work_area();
}

void AddressBook::revise_record() {
  console_.locate(8, 20);
  std::string revise_text = system::input_line(console_, "INPUT THE FILE TO BE REVISED");
  clear_work_area();
  std::optional<int> row =
      offer_records(revise_text, "ENTER Y IF THIS IS THE FILE TO BE REVISED", [&](bool yes) {
        // Blanks columns 18 to 61 of the question's row. After a yes the rest of the screen stays,
        // so the record can be seen while its fields are retyped.
        console_.locate(23, 18);
        console_.print_line(std::string(44, ' '));
        if (!yes) clear_work_area();
      });
  if (!row) return;
  for (int field = 0; field < model::kFieldCount; ++field) {
    const Prompt& prompt = kRevisePrompts[field];
    console_.locate(prompt.row, prompt.column);
    std::string answer = system::input_line(console_, prompt.text);
    // An empty answer keeps the stored field.
    if (!answer.empty()) records_.set_field(*row, field, answer);
  }
  clear_work_area();
  save_record_file();
}

void AddressBook::delete_record() {
  console_.locate(8, 20);
  std::string delete_text =
      system::input_line(console_, "ENTER THE NAME OF THE FILE TO BE DELETED");
  // The end column is inclusive. For a name of five characters the repair below is given 66, the
  // column of its last letter.
  blank_row_part(8, 20, 78);
  // The answer starts in column 62.
  repair_after_long_answer(61 + static_cast<int>(delete_text.size()));
  std::optional<int> row = offer_records(delete_text, "ENTER Y IF THIS IS THE FILE TO BE DELETED",
                                         [&](bool) { blank_row_part(23, 19, 78); });
  if (!row) return;
  // The scan is over by now, so removing the row cannot disturb it.
  records_.remove(*row);
  clear_work_area();
  save_record_file();
}

// The revise and delete scan: every record whose name begins with the text is
// shown and the question asked, until one is confirmed (its row) or the table
// runs out (none, after the closing message).
std::optional<int> AddressBook::offer_records(
    std::string_view text, std::string_view question,
    const std::function<void(bool confirmed)>& after_answer) {
  ScanEnd end = scan(model::field::name, text, [&](int row) {
    show_record(row);
    console_.locate(23, 20);
    bool confirmed = is_yes(system::input_line(console_, question));
    after_answer(confirmed);
    return confirmed ? Offer::taken : Offer::declined;
  });
  if (!end.taken_row) end_of_scan(text, end.found_flag);
  return end.taken_row;
}

// One blank at a time, each with its own locate, as the screens were drawn.
void AddressBook::blank_row_part(int row, int first_column, int last_column) {
  for (int column = first_column; column <= last_column; ++column) {
    console_.locate(row, column);
    console_.print_line(" ");
  }
}

void AddressBook::save_record_file() {
  book::write_records(records_, book::kRecordFile);
  clear_work_area();
}

}  // namespace kinroll::addressbook
