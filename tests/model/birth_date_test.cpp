/*
 * Pins how a written birth date is read and what is worked out from it. Text goes through
 * read_birth_date, which gives a month, a day and perhaps a year, or nothing at all. The year, the
 * next birthday and the age are then computed against a day passed in by the caller, so the
 * results do not depend on the clock. Calendar arithmetic underneath, day numbers and month
 * lengths, has its own tests at the end.
 */
#include "model/birth_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace kinroll::model {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// CalendarDate; elsewhere a failed comparison would not use it.
void PrintTo(const CalendarDate& date, std::ostream* out) {
  *out << date.year << '-' << date.month << '-' << date.day;
}

}  // namespace kinroll::model

namespace {

using kinroll::model::BirthDate;
using kinroll::model::CalendarDate;

TEST(ReadBirthDate, ReadsMonthDayAndTheYearAsWritten) {
  struct Case {
    const char* text;
    int month;
    int day;
    // Empty where the text has a valid month and day but no year in an accepted form; the date
    // itself must still be read.
    std::optional<int> year;
    bool two_digits;
  };
  // A bad tail costs the year, not the date. In "5/100" the day takes two digits, giving 10, and
  // the leftover 0 is no year. "5/7/50" keeps 50 as written with the two-digit flag set; the
  // century is settled later, by year().
  const Case cases[] = {
      {"5/7/1950", 5, 7, 1950, false},
      {"5/7/50", 5, 7, 50, true},
      {"5/7", 5, 7, {}, false},
      {"12/25/1950", 12, 25, 1950, false},
      {"12/25", 12, 25, {}, false},
      {"10/5", 10, 5, {}, false},
      {"1/1/00", 1, 1, 0, true},
      {"2/29/1960", 2, 29, 1960, false},
      {"12-25-1950", 12, 25, 1950, false},
      {"5-7-50", 5, 7, 50, true},
      {"5/07/1950", 5, 7, 1950, false},
      {"5/7/1950  ", 5, 7, 1950, false},
      // The month and day are the sort's; a year only in the plain form.
      {"5/7/950", 5, 7, {}, false},
      {"5/7/19501", 5, 7, {}, false},
      {"5/7-1950", 5, 7, {}, false},
      {"5/7/1950 about", 5, 7, {}, false},
      {"5/7/0000", 5, 7, {}, false},
      {"5/7/", 5, 7, {}, false},
      {"5/7x", 5, 7, {}, false},
      {"5/ 7/1950", 5, 7, {}, false},
      {"5/100", 5, 10, {}, false},
      {"12/3/1999", 12, 3, 1999, false},
  };
  for (const Case& c : cases) {
    std::optional<BirthDate> date = kinroll::model::read_birth_date(c.text);
    // ASSERT leaves the test here on failure, so the lines below do not dereference an empty
    // optional.
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->month, c.month) << c.text;
    EXPECT_EQ(date->day, c.day) << c.text;
    EXPECT_EQ(date->written_year, c.year) << c.text;
    EXPECT_EQ(date->two_digit_year, c.two_digits) << c.text;
  }
}

TEST(ReadBirthDate, GuessesNoDateTheSortDoesNotRead) {
  // Impossible days such as 4/31 and 2/30 are refused even with no year to check against. A
  // leading zero is refused in the month ("03/15/1960"), though the reading test accepts one in
  // the day ("5/07/1950").
  for (const char* text :
       {"",      "?",      "?/?/1950", "N/A",   "n/a",     "Nov 5", "unknown", "13/45",
        "12/32", "4/31",   "2/30",     "0/5",   "5/0",     "5",     "5/",      "03/15/1960",
        " 3/5",  "1 2/25", "-1/5",     "2.5/1", "1e400/5", "+5/7"}) {
    EXPECT_FALSE(kinroll::model::read_birth_date(text)) << '"' << text << '"';
  }
}

// The century rule: a two-digit year is the latest one that puts the birth
// date on or before today, so the person is 0 to 99 years old today.
TEST(BirthYear, TwoDigitYearsNeverLieInTheFuture) {
  struct Case {
    const char* text;
    CalendarDate today;
    int year;
  };
  // With today at 21 December 2026, "12/21/26" falls on today and stays 2026, while "12/22/26"
  // would be tomorrow and drops a century to 1926. On 1 June 2100, "6/1/00" is 2100 but "7/1/00"
  // is still 2000. Four-digit years are taken as written, even the future 2030.
  const Case cases[] = {
      {"5/7/50", {2026, 12, 21}, 1950},   {"5/7/26", {2026, 12, 21}, 2026},
      {"12/21/26", {2026, 12, 21}, 2026}, {"12/22/26", {2026, 12, 21}, 1926},
      {"5/7/27", {2026, 12, 21}, 1927},   {"1/1/00", {2026, 12, 21}, 2000},
      {"1/1/99", {2026, 12, 21}, 1999},   {"1/1/00", {2099, 6, 1}, 2000},
      {"7/1/00", {2100, 6, 1}, 2000},     {"6/1/00", {2100, 6, 1}, 2100},
      {"5/7/1950", {2026, 12, 21}, 1950}, {"5/7/2030", {2026, 12, 21}, 2030},
  };
  for (const Case& c : cases) {
    std::optional<BirthDate> date = kinroll::model::read_birth_date(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->year(c.today), c.year) << c.text;
  }
  EXPECT_EQ(kinroll::model::read_birth_date("5/7")->year({2026, 12, 21}), std::nullopt);
}

TEST(NextBirthday, FallsOnOrAfterTheDayAndCrossesTheYearsEnd) {
  struct Case {
    const char* text;
    CalendarDate from;
    CalendarDate next;
    long days;
  };
  // The birthday may be the starting day itself, giving 0 days. 20 December seen from 21 December
  // 2026 has just passed, so it moves to 2027, 364 days on. From the last day of 2099 to 28
  // February 2100 is 31 + 28 = 59 days, since 2100 is no leap year; 2400 is one, hence 31 + 29 =
  // 60.
  const Case cases[] = {
      {"12/21", {2026, 12, 21}, {2026, 12, 21}, 0},
      {"12/22", {2026, 12, 21}, {2026, 12, 22}, 1},
      {"1/3", {2026, 12, 30}, {2027, 1, 3}, 4},
      {"12/20", {2026, 12, 21}, {2027, 12, 20}, 364},
      {"12/31", {2028, 1, 1}, {2028, 12, 31}, 365},
      {"3/1", {2028, 2, 28}, {2028, 3, 1}, 2},
      {"3/1", {2027, 2, 28}, {2027, 3, 1}, 1},
      // 29 February counts on 28 February in a common year.
      {"2/29", {2027, 2, 28}, {2027, 2, 28}, 0},
      {"2/29", {2027, 3, 1}, {2028, 2, 29}, 365},
      {"2/29", {2028, 2, 28}, {2028, 2, 29}, 1},
      {"2/29", {2028, 3, 1}, {2029, 2, 28}, 364},
      {"2/29", {2099, 12, 31}, {2100, 2, 28}, 59},
      {"2/29", {2399, 12, 31}, {2400, 2, 29}, 60},
  };
  for (const Case& c : cases) {
    std::optional<BirthDate> date = kinroll::model::read_birth_date(c.text);
    ASSERT_TRUE(date) << c.text;
    CalendarDate next = kinroll::model::next_birthday(*date, c.from);
    EXPECT_EQ(next, c.next) << c.text;
    // Subtracting day numbers checks the distance as well as the date, across month and year ends.
    EXPECT_EQ(kinroll::model::day_number(next) - kinroll::model::day_number(c.from), c.days)
        << c.text;
  }
}

TEST(AgeOn, IsTheAgeTurnedWhereTheYearIsKnown) {
  struct Case {
    const char* text;
    CalendarDate today;
    std::optional<int> age;
  };
  // The age is the year of the coming birthday less the birth year: "1/3/50" on 30 December 2026
  // is next due in 2027, so 2027 - 1950 = 77. "12/22/26" reads as 1926 and gives 100. No age
  // results when the coming birthday would be the day of birth itself or lies before it, as with
  // 2026 and 2030.
  const Case cases[] = {
      {"12/25/1950", {2026, 12, 21}, 76},
      {"12/25/50", {2026, 12, 21}, 76},
      {"1/3/50", {2026, 12, 30}, 77},
      {"12/22/26", {2026, 12, 21}, 100},
      {"1/3/26", {2026, 12, 30}, 1},
      {"12/25/2026", {2026, 12, 21}, std::nullopt},
      {"12/25/2030", {2026, 12, 21}, std::nullopt},
      {"2/29/1960", {2027, 2, 28}, 67},
      {"12/25", {2026, 12, 21}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<BirthDate> date = kinroll::model::read_birth_date(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->age_on(kinroll::model::next_birthday(*date, c.today), c.today), c.age)
        << c.text;
  }
}

TEST(DayNumber, CountsFromTheStartOf1970) {
  EXPECT_EQ(kinroll::model::day_number({1970, 1, 1}), 0);
  // 30 years of 365 days are 10950, the 7 leap days from 1972 to 1996 make 10957 for 1 January
  // 2000, and January and February add 31 + 29, giving 11017.
  EXPECT_EQ(kinroll::model::day_number({2000, 3, 1}), 11017);
  EXPECT_EQ(kinroll::model::day_number({1969, 12, 31}), -1);
  EXPECT_EQ(kinroll::model::day_number({1900, 3, 1}) - kinroll::model::day_number({1900, 2, 28}),
            1);
  EXPECT_EQ(kinroll::model::day_number({2000, 3, 1}) - kinroll::model::day_number({2000, 2, 28}),
            2);
}

TEST(DaysInMonth, KnowsTheLeapYears) {
  EXPECT_EQ(kinroll::model::days_in_month(2028, 2), 29);
  EXPECT_EQ(kinroll::model::days_in_month(2027, 2), 28);
  // 1900 divides by 100 but not by 400, so it is a common year; 2000 divides by 400 and is a leap
  // year.
  EXPECT_EQ(kinroll::model::days_in_month(1900, 2), 28);
  EXPECT_EQ(kinroll::model::days_in_month(2000, 2), 29);
  EXPECT_EQ(kinroll::model::days_in_month(2027, 4), 30);
  EXPECT_EQ(kinroll::model::days_in_month(2027, 12), 31);
}

}  // namespace
