#include "addressbook/record_selection.h"

#include <string_view>

#include "addressbook/reminders.h"
#include "model/code_page.h"

namespace addressbook {
namespace {

// Recall's matching rule: the field's first characters are the text exactly,
// case and all; an empty text matches every record.
bool begins_with(std::string_view field, std::string_view text) {
  return field.substr(0, text.size()) == text;
}

}  // namespace

std::vector<int> selected_rows(const console::RecordTable& table, const RecordSelection& selection,
                               const console::CalendarDate& today) {
  using Kind = RecordSelection::Kind;
  std::vector<int> rows;
  if (selection.kind == Kind::upcoming) {
    for (const UpcomingBirthday& birthday : upcoming_birthdays(table, today, selection.days)) {
      rows.push_back(birthday.row);
    }
    return rows;
  }
  int field = selection.kind == Kind::date ? console::field::birth_date : console::field::name;
  for (int row = 1; row <= table.count(); ++row) {
    if (selection.kind == Kind::all || begins_with(table.row(row)[field], selection.text)) {
      rows.push_back(row);
    }
  }
  return rows;
}

std::string nothing_selected(const RecordSelection& selection, const console::CodePage& page) {
  std::string text = console::bytes_to_utf8(page, selection.text);
  switch (selection.kind) {
    case RecordSelection::Kind::name:
      return "no record's name begins with \"" + text + "\"";
    case RecordSelection::Kind::date:
      return "no record's birth date begins with \"" + text + "\"";
    case RecordSelection::Kind::upcoming:
      if (selection.days == 0) return "no birthday today";
      return "no birthday in the next " + std::to_string(selection.days) +
             (selection.days == 1 ? " day" : " days");
    case RecordSelection::Kind::all:
      break;
  }
  return "kinroll.fls holds no records";
}

}  // namespace addressbook
