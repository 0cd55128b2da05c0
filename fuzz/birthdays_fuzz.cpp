// Any birth date and name give a date that exists or none, a next birthday
// within a year, and a calendar of well-formed lines.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "addressbook/reminders.h"

namespace {

// Lines of at most 75 octets ended by CR LF, no other CR or LF, no control
// character but the blank that begins a continuation.
bool well_formed(const std::string& calendar) {
  std::size_t start = 0;
  for (std::size_t end; (end = calendar.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    if (end - start > 75) return false;
    for (std::size_t i = start; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(calendar[i]);
      if (c < 0x20 || c == 0x7F) return false;
    }
  }
  return start == calendar.size();
}

}  // namespace

// The first four bytes choose today (years 1900-2155); the rest is the birth
// date, a NUL, then the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  kinroll::model::CalendarDate today{1900 + data[0], 1 + data[1] % 12, 0};
  today.day = 1 + data[2] % kinroll::model::days_in_month(today.year, today.month);
  int days = data[3] % (kinroll::addressbook::kMostUpcomingDays + 1);
  std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string_view birth_date = rest.substr(0, rest.find('\0'));
  std::string_view name = birth_date.size() < rest.size() ? rest.substr(birth_date.size() + 1) : "";

  std::optional<kinroll::model::BirthDate> date = kinroll::model::read_birth_date(birth_date);
  if (date) {
    if (date->month < 1 || date->month > 12) std::abort();
    if (date->day < 1 || date->day > kinroll::model::days_in_month(2000, date->month)) std::abort();
    kinroll::model::CalendarDate next = kinroll::model::next_birthday(*date, today);
    long ahead = kinroll::model::day_number(next) - kinroll::model::day_number(today);
    if (ahead < 0 || ahead > 365) std::abort();
    if (next.day > kinroll::model::days_in_month(next.year, next.month)) std::abort();
    std::optional<int> age = date->age_on(next, today);
    if (age && (*age < 1 || (date->two_digit_year && *age > 100))) std::abort();
  }

  kinroll::book::RecordTable table;
  table.append({std::string(name), "", "", std::string(birth_date), std::string(name)});
  std::vector<kinroll::addressbook::UpcomingBirthday> upcoming =
      kinroll::addressbook::upcoming_birthdays(table, today, days);
  std::string list =
      kinroll::addressbook::upcoming_list(table, upcoming, kinroll::model::code_page_437());
  if (upcoming.size() > 1 || (list.empty() != upcoming.empty())) std::abort();
  if (list.find('\n') != std::string::npos && list.find('\n') != list.size() - 1) std::abort();
  std::string calendar = kinroll::addressbook::birthday_calendar(table, today, "20261221T000000Z",
                                                                 kinroll::model::code_page_437());
  if (!well_formed(calendar)) std::abort();
  if ((calendar.find("BEGIN:VEVENT") != std::string::npos) != date.has_value()) std::abort();
  return 0;
}
