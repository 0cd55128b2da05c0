/*
 * Turns the record table into two texts: an aligned list of coming birthdays and an iCalendar
 * file. For the list, upcoming_birthdays picks and sorts the rows, and upcoming_list fetches each
 * record again by its row number, so both need the same unchanged table. birthday_calendar goes
 * through the table itself, with no limit of days. Both texts take names through field_cell, which
 * converts them to UTF-8.
 */
#include "addressbook/reminders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "model/code_page.h"
#include "model/icalendar.h"
#include "model/record.h"
#include "model/stable_uid.h"

namespace kinroll::addressbook {
namespace {

using model::CalendarDate;

std::string month_and_day(const CalendarDate& date) {
  return std::to_string(date.month) + "/" + std::to_string(date.day);
}

std::string how_soon(long days_ahead) {
  if (days_ahead == 0) return "today";
  if (days_ahead == 1) return "tomorrow";
  return "in " + std::to_string(days_ahead) + " days";
}

// One column of the list: its text in UTF-8 and its width in glyphs.
struct Cell {
  std::string text;
  std::size_t width = 0;
};

Cell plain_cell(std::string text) {
  // Measured before the move, which may leave the text empty. Bytes equal glyphs only in ASCII
  // text, such as dates; fields go through field_cell.
  std::size_t width = text.size();
  return {std::move(text), width};
}

// A field converts byte by byte, each to the glyph the screen shows for it.
Cell field_cell(std::string_view field, const model::CodePage& page) {
  std::string_view shown = model::without_blanks(field);
  // The width counts the code page's bytes, one glyph each. The converted text can be longer: an
  // accented letter is one glyph but two bytes or more in UTF-8.
  return {model::bytes_to_utf8(page, shown), shown.size()};
}

constexpr const char* kColumnGap = "  ";

// The basic date form iCalendar asks for, padded with zeros: 7 March 1961 gives 19610307.
std::string date_value(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

void add_event(std::string& out, const model::ContactRecord& record,
               const model::BirthDate& birth_date, const CalendarDate& today,
               const std::string& uid, std::string_view utc_stamp, const model::CodePage& page) {
  using model::icalendar::append_content_line;
  // The series starts at the birth where the year is known, so calendars that
  // count years see the right ones; otherwise at this year's birthday.
  int first_year = birth_date.year(today).value_or(today.year);
  CalendarDate first = model::birthday_in(first_year, birth_date.month, birth_date.day);
  // A plain yearly rule from 29 February skips the common years; the last
  // day of February is the 29th in leap years and the 28th in the others.
  bool leap_day = birth_date.month == 2 && birth_date.day == 29;
  append_content_line(out, "BEGIN:VEVENT");
  append_content_line(out, "UID:" + uid);
  append_content_line(out, "DTSTAMP:" + std::string(utc_stamp));
  append_content_line(out, "DTSTART;VALUE=DATE:" + date_value(first));
  append_content_line(out,
                      leap_day ? "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1" : "RRULE:FREQ=YEARLY");
  // A name may hold a comma or a semicolon, which an iCalendar text value must have escaped.
  append_content_line(
      out, "SUMMARY:" + model::icalendar::escape_text(
                            "Birthday: " + field_cell(record[model::field::name], page).text));
  // Marks the event as taking up no time, so a birthday does not show its day as busy.
  append_content_line(out, "TRANSP:TRANSPARENT");
  append_content_line(out, "END:VEVENT");
}

}  // namespace

std::vector<UpcomingBirthday> upcoming_birthdays(const book::RecordTable& table,
                                                 const CalendarDate& today, int days) {
  std::vector<UpcomingBirthday> found;
  // Rows count from 1, so the last one is table.count() itself.
  for (int row = 1; row <= table.count(); ++row) {
    std::optional<model::BirthDate> birth_date =
        model::read_birth_date(table.row(row)[model::field::birth_date]);
    if (!birth_date) continue;
    CalendarDate next = model::next_birthday(*birth_date, today);
    long days_ahead = model::day_number(next) - model::day_number(today);
    // The last day is included: with 14 days, a birthday 14 days ahead stays and one 15 ahead is
    // dropped. With 0 only today's are left.
    if (days_ahead > days) continue;
    found.push_back({row, next, days_ahead, birth_date->age_on(next, today)});
  }
  // The sort has to be stable: only days_ahead is compared, and std::sort could mix up the file
  // order of records on the same day.
  std::stable_sort(found.begin(), found.end(),
                   [](const UpcomingBirthday& a, const UpcomingBirthday& b) {
                     return a.days_ahead < b.days_ahead;
                   });
  return found;
}

std::string upcoming_list(const book::RecordTable& table,
                          const std::vector<UpcomingBirthday>& birthdays,
                          const model::CodePage& page) {
  constexpr std::size_t kColumns = 5;
  std::vector<std::array<Cell, kColumns>> lines;
  // The widest cell of each column in glyphs; it stays 0 for a column that is empty in every line.
  std::array<std::size_t, kColumns> widths{};
  for (const UpcomingBirthday& birthday : birthdays) {
    const model::ContactRecord& record = table.row(birthday.row);
    std::array<Cell, kColumns> line = {
        plain_cell(month_and_day(birthday.date)),
        plain_cell(how_soon(birthday.days_ahead)),
        field_cell(record[model::field::name], page),
        field_cell(record[model::field::phone_number], page),
        plain_cell(birthday.age ? "turns " + std::to_string(*birthday.age) : ""),
    };
    for (std::size_t column = 0; column < kColumns; ++column) {
      widths[column] = std::max(widths[column], line[column].width);
    }
    lines.push_back(std::move(line));
  }
  std::string out;
  for (const std::array<Cell, kColumns>& line : lines) {
    std::string text;
    // Padding owed by the columns passed so far. It is written only when another text follows, so
    // an empty last cell leaves no padding at the line's end.
    std::size_t pending_blanks = 0;
    for (std::size_t column = 0; column < kColumns; ++column) {
      // A column with nothing in it, such as the ages when no birth year is known, takes no room,
      // not even its gap.
      if (widths[column] == 0) continue;
      if (!line[column].text.empty()) {
        text.append(pending_blanks, ' ');
        text += line[column].text;
        pending_blanks = 0;
      }
      // Fills the cell up to its column and adds the gap: "3/7" in a column 5 wide owes 5 - 3 + 2
      // = 4 blanks.
      pending_blanks += widths[column] - line[column].width + std::string_view(kColumnGap).size();
    }
    out += text;
    out += '\n';
  }
  return out;
}

std::string birthday_uid(std::string_view name, int month, int day, int occurrence) {
  std::string identity(model::without_blanks(name));
  // The zero byte keeps name and date apart. Without it "Ann1" on 2/3 and "Ann" on 12/3 would both
  // read "Ann12/3" and share a UID.
  identity += '\0';
  identity += std::to_string(month) + "/" + std::to_string(day);
  return model::stable_uid("birthday", identity, occurrence);
}

std::string birthday_calendar(const book::RecordTable& table, const CalendarDate& today,
                              std::string_view utc_stamp, const model::CodePage& page) {
  using model::icalendar::append_content_line;
  std::string out;
  append_content_line(out, "BEGIN:VCALENDAR");
  append_content_line(out, "VERSION:2.0");
  append_content_line(out, "PRODID:-//KINROLL//Birthdays//EN");
  append_content_line(out, "CALSCALE:GREGORIAN");
  // The calendar's name: the standard property and the one older programs read.
  append_content_line(out, "NAME:Birthdays");
  append_content_line(out, "X-WR-CALNAME:Birthdays");
  std::map<std::string, int> seen;
  for (int row = 1; row <= table.count(); ++row) {
    const model::ContactRecord& record = table.row(row);
    std::optional<model::BirthDate> birth_date =
        model::read_birth_date(record[model::field::birth_date]);
    if (!birth_date) continue;
    const std::string& name = record[model::field::name];
    // The UID for occurrence 1 serves as the key for counting, so the records counted together are
    // those whose UIDs would clash. Three alike get 1, 2 and 3 in file order; with the first one
    // deleted, the other two become 1 and 2 in the next export.
    int occurrence = ++seen[birthday_uid(name, birth_date->month, birth_date->day, 1)];
    std::string uid = birthday_uid(name, birth_date->month, birth_date->day, occurrence);
    add_event(out, record, *birth_date, today, uid, utc_stamp, page);
  }
  append_content_line(out, "END:VCALENDAR");
  return out;
}

}  // namespace kinroll::addressbook
