#pragma once

#include <compare>
#include <optional>
#include <source_location>
#include <string_view>

namespace kinroll::model {

// The two numbers a birth date's text is read as: the number at its start is
// the month, and the day is the number in the two characters after the
// month's separator (from the third character when the month times 100, in
// single precision, is below 1000, from the fourth otherwise). A day of one
// digit is ended by the separator that follows it. Both are 0 where the
// text holds no number there. Fails with "Overflow" as text_to_number does.
struct DateNumbers {
  double month = 0;
  double day = 0;
};
DateNumbers read_date_numbers(std::string_view birth_date,
                              std::source_location location = std::source_location::current());

// A day of the Gregorian calendar.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const CalendarDate&) const = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
// Days from 1 January 1970 (negative before it).
long day_number(const CalendarDate& date);

// A birth date that gives a real month and day, and the year where it is written.
struct BirthDate {
  int month = 0;
  int day = 0;  // 29 February is a birthday too: it falls on 28 February in other years
  // The year as written: two or four digits after a second separator like the first.
  std::optional<int> written_year;
  bool two_digit_year = false;

  // The year of birth: a four-digit year as it stands; a two-digit one in the
  // century that puts the birth date on or before today, at most 99 years back.
  std::optional<int> year(const CalendarDate& today) const;

  // The age turned on a birthday (one that next_birthday gave from today);
  // none where the year is unknown or the birthday is not after the birth.
  std::optional<int> age_on(const CalendarDate& birthday, const CalendarDate& today) const;
};

// The birth date read as the birthday sort reads it; none when that gives no
// month 1-12 with a day it has (?, N/A, empty, 13/45, 03/15 with its leading zero).
std::optional<BirthDate> read_birth_date(std::string_view text);

// The day a birthday falls on in a year: 29 February is 28 February in a common year.
CalendarDate birthday_in(int year, int month, int day);

// The first day from `from` on that the birthday falls on.
CalendarDate next_birthday(const BirthDate& birth_date, const CalendarDate& from);

}  // namespace kinroll::model
