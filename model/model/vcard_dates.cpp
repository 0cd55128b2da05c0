/*
 * Reads the value of a BDAY property into a Birthday and writes one back, and makes a month/day
 * text of it. Reading trims the value, cuts off a time, parses the date with a cursor that each
 * step moves on, and checks the day against the calendar. No state is kept between calls, and a
 * value that fails at any step gives no birthday, not a partial one.
 */
#include "model/ascii.h"
#include "model/vcard.h"
#include "model/vcard_card.h"

namespace kinroll::model::vcard {
namespace {

// Reads 'least' to 'most' digits at the position; advances past them.
std::optional<int> digits(std::string_view text, std::size_t& position, std::size_t least,
                          std::size_t most) {
  std::size_t start = position;
  int value = 0;
  while (position < text.size() && position - start < most && is_digit(text[position])) {
    value = value * 10 + (text[position] - '0');
    ++position;
  }
  // The digits read stay consumed on failure, so a caller must give up then, as iso_date does.
  if (position - start < least) return std::nullopt;
  return value;
}

// February 29 without a year is a real birthday.
bool valid(const Birthday& birthday) {
  if (birthday.month < 1 || birthday.month > 12 || birthday.day < 1) return false;
  // 2000 stands in for a missing year because it is a leap year: --0229 passes, while 1999-02-29
  // does not.
  return birthday.day <= days_in_month(birthday.year.value_or(2000), birthday.month);
}

std::optional<Birthday> checked(Birthday birthday) {
  if (!valid(birthday)) return std::nullopt;
  return birthday;
}

// YYYY-MM-DD, YYYYMMDD, --MMDD, --MM-DD: the date forms of ISO 8601 that vCard uses.
std::optional<Birthday> iso_date(std::string_view text) {
  std::size_t at = 0;
  Birthday birthday;
  if (text.starts_with("--")) {
    at = 2;
  } else {
    std::optional<int> year = digits(text, at, 4, 4);
    if (!year) return std::nullopt;
    birthday.year = *year;
    if (at < text.size() && text[at] == '-') ++at;
  }
  // Looks only past the year and its dash: 1985-4-12 leaves "4-12", whose dash allows one-digit
  // fields, while 19850412 leaves "0412", where both need two digits.
  bool extended = text.find('-', at) != std::string_view::npos;
  std::optional<int> month = digits(text, at, extended ? 1 : 2, 2);
  if (!month || (extended && (at >= text.size() || text[at] != '-'))) return std::nullopt;
  if (extended) ++at;
  std::optional<int> day = digits(text, at, extended ? 1 : 2, 2);
  if (!day || at != text.size()) return std::nullopt;
  birthday.month = *month;
  birthday.day = *day;
  return checked(birthday);
}

}  // namespace

std::string birth_date_text(const Birthday& birthday) {
  std::string text = std::to_string(birthday.month) + "/" + std::to_string(birthday.day);
  if (birthday.year) text += "/" + std::to_string(*birthday.year);
  return text;
}

std::optional<Birthday> read_bday(std::string_view value) {
  value = trimmed(value);
  // 19850412T102200Z is cut to 19850412, since iso_date refuses anything after the day.
  std::size_t time = value.find_first_of("Tt");
  if (time != std::string_view::npos) value = value.substr(0, time);
  std::optional<Birthday> birthday = iso_date(value);
  // These two years count as no year given; the day has already been checked against the year as
  // written.
  if (birthday && birthday->year && (*birthday->year == 1604 || *birthday->year == 0)) {
    birthday->year.reset();
  }
  return birthday;
}

std::string bday_value(const Birthday& birthday) {
  auto two_digits = [](int value) {
    return std::string{static_cast<char>('0' + value / 10 % 10),
                       static_cast<char>('0' + value % 10)};
  };
  std::string month_day = two_digits(birthday.month) + two_digits(birthday.day);
  if (!birthday.year) return "--" + month_day;
  std::string year = std::to_string(*birthday.year);
  // iso_date needs four digits, so the year 85 is written 0085.
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + "-" + month_day.substr(0, 2) + "-" + month_day.substr(2);
}

}  // namespace kinroll::model::vcard
