/*
 * Shows the main menu, turns the typed answer into a mode and runs it, again and again until mode
 * 9. main_menu reads the answer, mode_of looks it up and run_mode passes the mode to its handler.
 * The two recalls and the envelopes go through the same recall call and differ in the field, the
 * prompt and the action given for a row.
 */
#include "addressbook/address_book.h"
#include "model/number.h"
#include "system/folder_lock.h"
#include "system/line_input.h"

namespace kinroll::addressbook {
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

struct ModeNumber {
  float number;
  Mode mode;
};

constexpr ModeNumber kModes[] = {
    {2, Mode::recall_by_date}, {3, Mode::new_record}, {4, Mode::revise},
    {5, Mode::remove},         {6, Mode::envelope},   {9, Mode::exit},
};

}  // namespace

// A number from 1 to 9 without an entry in kModes means recall by name: 1 does, and so do 7 and
// 2.5. Below 1 or above 9 there is no mode, and the menu is drawn again.
std::optional<Mode> mode_of(float mode_number) {
  if (mode_number < 1 || mode_number > 9) return std::nullopt;
  for (const ModeNumber& entry : kModes) {
    if (mode_number == entry.number) return entry.mode;
  }
  return Mode::recall_by_name;
}

// Every mode returns here; only mode 9 leaves the loop.
void AddressBook::main_menu() {
  while (true) {
    for (const MenuLine& line : kMenu) {
      console_.locate(line.row, line.column);
      console_.print_line(line.text);
    }
    // The menu's first line fills columns 20 to 47, so the answer starts two blanks after it.
    console_.locate(8, 50);
    std::string mode_answer = system::input_line(console_, "");
    clear_work_area();
    std::optional<Mode> mode = mode_of(model::to_single(model::text_to_number(mode_answer)));
    if (!mode) continue;
    // Refused before its first question, so that nothing typed for it is lost.
    if (*mode == Mode::new_record || *mode == Mode::revise || *mode == Mode::remove) {
      system::folder_lock::require(book::kRecordFile);
    }
    run_mode(*mode);
    // Tested after run_mode, so that the copy of the records is written before the loop ends.
    if (*mode == Mode::exit) return;
  }
}

void AddressBook::run_mode(Mode mode) {
  auto recall_action = [this](int row) { return recall_record(row); };
  switch (mode) {
    case Mode::recall_by_name:
      return recall(model::field::name, "INPUT THE NAME TO BE RECALLED", recall_action);
    case Mode::recall_by_date:
      return recall(model::field::birth_date, "INPUT THE DATE TO BE RECALLED ", recall_action);
    case Mode::envelope:
      return recall(model::field::name, "INPUT THE NAME TO BE RECALLED",
                    [this](int row) { return envelope_record(row); });
    case Mode::new_record:
      return new_record_entry();
    case Mode::revise:
      return revise_record();
    case Mode::remove:
      return delete_record();
    case Mode::exit:
      return exit_address_book();
  }
}

void AddressBook::exit_address_book() {
  book::write_records(records_, "kinroll.buf");
  console_.clear_screen();
}

}  // namespace kinroll::addressbook
