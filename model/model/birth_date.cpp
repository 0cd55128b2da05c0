#include "model/birth_date.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/ascii.h"
#include "model/failure.h"
#include "model/number.h"

namespace kinroll::model {
namespace {

// Up to two characters from a position counted from 1; fewer where the text ends.
std::string_view two_characters(std::string_view text, std::size_t position) {
  if (position > text.size()) return {};
  return text.substr(position - 1, 2);
}

std::size_t digits_from(std::string_view text, std::size_t at, std::size_t most) {
  std::size_t end = at;
  while (end < text.size() && end - at < most && is_digit(text[end])) ++end;
  return end - at;
}

bool whole_in(double value, int low, int high) {
  return value == std::floor(value) && value >= low && value <= high;
}

// The year of a date written month, separator, day, the same separator, year
// (5/7/1950, 12-25-50), where the month's digits end at `separator`. Blanks
// may follow; anything else (a three-digit year, a remark) leaves it unknown.
struct WrittenYear {
  int value = 0;
  bool two_digits = false;
};
std::optional<WrittenYear> written_year(std::string_view text, std::size_t separator) {
  if (separator >= text.size() || digits_from(text, 0, separator) != separator) return {};
  char mark = text[separator];
  if (mark != '/' && mark != '-') return {};
  std::size_t day_start = separator + 1;
  std::size_t day_end = day_start + digits_from(text, day_start, 2);
  if (day_end == day_start || day_end >= text.size() || text[day_end] != mark) return {};
  std::size_t year_start = day_end + 1;
  std::size_t year_length = digits_from(text, year_start, text.size());
  std::string_view rest = text.substr(year_start + year_length);
  if (rest.find_first_not_of(" \t") != std::string_view::npos) return {};
  if (year_length != 2 && year_length != 4) return {};
  int value = std::stoi(std::string(text.substr(year_start, year_length)));
  // There is no year 0; 0000 says as little as a missing year.
  if (year_length == 4 && value == 0) return {};
  return WrittenYear{value, year_length == 2};
}

}  // namespace

DateNumbers read_date_numbers(std::string_view birth_date, std::source_location location) {
  double month = text_to_number(birth_date, location);
  std::size_t day_position = to_single(month * 100.0) < 1000 ? 3 : 4;
  return {month, text_to_number(two_characters(birth_date, day_position), location)};
}

bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// The proleptic Gregorian day count, taken in 400-year eras from 1 March of year 0.
long day_number(const CalendarDate& date) {
  long year = date.month <= 2 ? date.year - 1L : date.year;
  long era = (year >= 0 ? year : year - 399) / 400;
  long year_of_era = year - era * 400;
  long month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::optional<int> BirthDate::year(const CalendarDate& today) const {
  if (!written_year) return {};
  if (!two_digit_year) return written_year;
  int year = today.year - ((today.year - *written_year) % 100 + 100) % 100;
  if (year == today.year && std::pair(month, day) > std::pair(today.month, today.day)) year -= 100;
  return year;
}

std::optional<int> BirthDate::age_on(const CalendarDate& birthday,
                                     const CalendarDate& today) const {
  std::optional<int> born = year(today);
  if (!born || birthday.year <= *born) return {};
  return birthday.year - *born;
}

std::optional<BirthDate> read_birth_date(std::string_view text) {
  DateNumbers numbers;
  try {
    numbers = read_date_numbers(text);
  } catch (const Failure&) {
    // A number beyond double precision is no month.
    return {};
  }
  if (!whole_in(numbers.month, 1, 12)) return {};
  int month = static_cast<int>(numbers.month);
  // Any year will do for the longest month: 29 February is a birthday.
  if (!whole_in(numbers.day, 1, days_in_month(2000, month))) return {};
  BirthDate date{month, static_cast<int>(numbers.day), {}, false};
  if (std::optional<WrittenYear> year = written_year(text, month < 10 ? 1 : 2)) {
    date.written_year = year->value;
    date.two_digit_year = year->two_digits;
  }
  return date;
}

CalendarDate birthday_in(int year, int month, int day) {
  return {year, month, std::min(day, days_in_month(year, month))};
}

CalendarDate next_birthday(const BirthDate& birth_date, const CalendarDate& from) {
  CalendarDate date = birthday_in(from.year, birth_date.month, birth_date.day);
  if (date < from) date = birthday_in(from.year + 1, birth_date.month, birth_date.day);
  return date;
}

}  // namespace kinroll::model
