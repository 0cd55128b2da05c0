/*
 * Turns the selection a shell command was given into row numbers, and words the lines printed
 * about them. chosen_rows asks selected_rows for the rows as of today and, when none come back,
 * prints the reason that nothing_selected words for the kind of selection. rows_from works on a
 * list already chosen and drops its leading rows.
 */
#include "addressbook/shell_selection.h"

#include "addressbook/reminders.h"
#include "addressbook/shell_commands.h"
#include "book/record_selection.h"
#include "model/code_page.h"

namespace kinroll::addressbook {

std::vector<int> selected_rows(const book::RecordTable& table, const RecordSelection& selection,
                               const model::CalendarDate& today) {
  using Kind = RecordSelection::Kind;
  // Upcoming birthdays come from a date calculation, not from a match on a field's text, so they
  // keep the order upcoming_birthdays gives.
  if (selection.kind == Kind::upcoming) {
    std::vector<int> rows;
    for (const UpcomingBirthday& birthday : upcoming_birthdays(table, today, selection.days)) {
      rows.push_back(birthday.row);
    }
    return rows;
  }
  // Every record begins with the empty text.
  std::string_view text = selection.kind == Kind::all ? std::string_view() : selection.text;
  int field = selection.kind == Kind::date ? model::field::birth_date : model::field::name;
  return book::selected_rows(table, field, text);
}

namespace {

// The line that says a selection chose nothing, in UTF-8.
std::string nothing_selected(const RecordSelection& selection, const model::CodePage& page) {
  std::string text = model::bytes_to_utf8(page, selection.text);
  switch (selection.kind) {
    case RecordSelection::Kind::name:
      return "no record's name begins with \"" + text + "\"";
    case RecordSelection::Kind::date:
      return "no record's birth date begins with \"" + text + "\"";
    case RecordSelection::Kind::upcoming:
      if (selection.days == 0) return "no birthday today";
      return "no birthday in the next " + std::to_string(selection.days) +
             (selection.days == 1 ? " day" : " days");
    // Every record matches this kind, so an empty result means an empty table, which the last
    // return reports.
    case RecordSelection::Kind::all:
      break;
  }
  return "kinroll.fls holds no records";
}

}  // namespace

std::vector<int> chosen_rows(const book::RecordTable& table, const RecordSelection& selection,
                             const model::CodePage& page) {
  std::vector<int> rows = selected_rows(table, selection, now().today);
  if (rows.empty()) say(nothing_selected(selection, page));
  return rows;
}

std::vector<int> rows_from(std::vector<int> rows, int from) {
  // Needs from to be 1 or more. With 5 rows, from 3 erases two and keeps the third to fifth, and
  // from 6 is refused. An empty list is refused even for from 1.
  if (static_cast<std::size_t>(from) > rows.size()) {
    say("--from " + std::to_string(from) + ": only " + std::to_string(rows.size()) +
        (rows.size() == 1 ? " record is" : " records are") + " chosen");
    return {};
  }
  rows.erase(rows.begin(), rows.begin() + (from - 1));
  return rows;
}

std::string record_named(const book::RecordTable& table, int row, const model::CodePage& page) {
  // Enough of a name to tell whose record a line is about.
  constexpr std::size_t kNameShown = 32;
  // The cut counts bytes of the stored text, before conversion, so the UTF-8 shown can be longer
  // than 32 bytes.
  std::string_view name = model::without_blanks(table.row(row)[model::field::name]);
  return "record " + std::to_string(row) + " (" +
         model::bytes_to_utf8(page, name.substr(0, kNameShown)) + ")";
}

}  // namespace kinroll::addressbook
