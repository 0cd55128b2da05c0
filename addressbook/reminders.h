#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "model/birth_date.h"
#include "model/code_page.h"

// Birthdays for the world outside the program: the list of the coming days
// and the calendar file. Records whose birth date gives no month and day are
// left out of both.
namespace kinroll::addressbook {

inline constexpr int kUpcomingDays = 14;
inline constexpr int kMostUpcomingDays = 366;

struct UpcomingBirthday {
  int row = 0;
  model::CalendarDate date;  // the day the birthday falls on
  long days_ahead = 0;
  std::optional<int> age;  // the age turned that day, where the year is known
};

// The birthdays from today up to `days` days ahead, each record once, nearest
// first and records of the same day in file order.
std::vector<UpcomingBirthday> upcoming_birthdays(const book::RecordTable& table,
                                                 const model::CalendarDate& today, int days);

// One line a person in UTF-8, the fields converted from the code page:
// month/day, how soon, name, phone number and the age turned, in aligned columns.
std::string upcoming_list(const book::RecordTable& table,
                          const std::vector<UpcomingBirthday>& birthdays,
                          const model::CodePage& page);

// The UID of a person's event: it depends on the name and the birthday only,
// so a new export updates the events of the last one; `occurrence` tells
// records of the same name and birthday apart (1 for the first in the file).
std::string birthday_uid(std::string_view name, int month, int day, int occurrence);

// An iCalendar file with one yearly all-day event a person, in file order,
// the names converted from the code page. utc_stamp is the creation time
// written yyyymmddThhmmssZ.
std::string birthday_calendar(const book::RecordTable& table, const model::CalendarDate& today,
                              std::string_view utc_stamp, const model::CodePage& page);

}  // namespace kinroll::addressbook
