/*
 * Checks what is made from a table of records: the birthdays due within some days of a date, the
 * text list of them, and a calendar with a yearly event for each birth date that can be read. The
 * current date is passed in, so results do not depend on the clock. upcoming_birthdays gives row
 * numbers, not names, so upcoming_list needs the same table they were found in. birthday_calendar
 * works from the table directly, and its events carry the ids that birthday_uid computes.
 */
#include "addressbook/reminders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kinroll::model::CalendarDate;

struct Person {
  std::string name;
  std::string birth_date;
  std::string phone = "555-0100";
};

// The order of people sets the row numbers, starting at 1, and the tests rely on it to tell who
// was found. Address and city are fillers; the default phone lets a test give only a name and a
// date.
kinroll::book::RecordTable table_of(const std::vector<Person>& people) {
  std::vector<kinroll::model::ContactRecord> records;
  for (const Person& person : people) {
    records.push_back({person.name, "1 Main St", "Springfield", person.birth_date, person.phone});
  }
  kinroll::book::RecordTable table;
  table.assign(records);
  return table;
}

// The names of the upcoming birthdays, in the order listed.
std::vector<std::string> names_within(const std::vector<Person>& people, const CalendarDate& today,
                                      int days) {
  kinroll::book::RecordTable table = table_of(people);
  std::vector<std::string> names;
  for (const kinroll::addressbook::UpcomingBirthday& birthday :
       kinroll::addressbook::upcoming_birthdays(table, today, days)) {
    names.emplace_back(table.row(birthday.row)[kinroll::model::field::name]);
  }
  return names;
}

TEST(UpcomingBirthdays, TheWindowRunsFromTodayUpToTheLastDay) {
  using Names = std::vector<std::string>;
  const std::vector<Person> people = {
      {"Yesterday", "12/20/1950"}, {"Today", "12/21"},        {"Tomorrow", "12/22/60"},
      {"Last day", "1/4"},         {"Day after", "1/5/1970"}, {"Never", "?"},
      {"Nor this", "13/45"},       {"Nor empty", ""},         {"Nor N/A", "N/A"},
  };
  struct Case {
    CalendarDate today;
    int days;
    Names names;
  };
  // Both ends of the window count: 14 days after 12/21 is 1/4, so "Last day" is in and 1/5 needs
  // 15. The next 12/20 is 364 days away. With 366 days the window reaches 12/21 again, yet "Today"
  // is listed once. Dates that cannot be read, such as "13/45", do not appear.
  const Case cases[] = {
      {{2026, 12, 21}, 0, Names{"Today"}},
      {{2026, 12, 21}, 1, Names{"Today", "Tomorrow"}},
      {{2026, 12, 21}, 14, Names{"Today", "Tomorrow", "Last day"}},
      {{2026, 12, 21}, 15, Names{"Today", "Tomorrow", "Last day", "Day after"}},
      {{2026, 12, 21}, 363, Names{"Today", "Tomorrow", "Last day", "Day after"}},
      // The whole year: every date once, yesterday's as the farthest.
      {{2026, 12, 21}, 364, Names{"Today", "Tomorrow", "Last day", "Day after", "Yesterday"}},
      {{2026, 12, 21}, 366, Names{"Today", "Tomorrow", "Last day", "Day after", "Yesterday"}},
      {{2027, 1, 5}, 0, Names{"Day after"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_within(people, c.today, c.days), c.names) << c.days << " days";
  }
}

TEST(UpcomingBirthdays, NearestFirstAndTheSameDayInFileOrder) {
  const std::vector<Person> people = {
      {"Carl", "1/3"},   {"Anna", "12/31/1980"}, {"Bert", "1/3/1990"},
      {"Dora", "12/30"}, {"Emil", "12/31"},
  };
  // The window crosses the year's end, so sorting by month and day would wrongly put January
  // first. Anna and Emil are 1 day ahead, Carl and Bert 4, and each pair keeps its row order.
  EXPECT_EQ(names_within(people, {2026, 12, 30}, 7),
            (std::vector<std::string>{"Dora", "Anna", "Emil", "Carl", "Bert"}));
}

TEST(UpcomingBirthdays, LeapDayFallsOnThe28thInCommonYears) {
  const std::vector<Person> people = {{"Leap", "2/29/1960"}, {"Eve", "2/28"}, {"March", "3/1"}};
  kinroll::book::RecordTable table = table_of(people);
  // Returns the whole list found for that date, not just its first entry.
  auto first = [&](const CalendarDate& today, int days) {
    std::vector<kinroll::addressbook::UpcomingBirthday> found =
        kinroll::addressbook::upcoming_birthdays(table, today, days);
    return found;
  };
  // 2027 has no 2/29, so Leap shares 2/28 with Eve and comes first as row 1; the age is 2027 -
  // 1960 = 67.
  std::vector<kinroll::addressbook::UpcomingBirthday> common = first({2027, 2, 28}, 0);
  ASSERT_EQ(common.size(), 2u);
  EXPECT_EQ(common[0].row, 1);
  EXPECT_EQ(common[0].date, (CalendarDate{2027, 2, 28}));
  EXPECT_EQ(common[0].age, 67);
  // 2028 is a leap year, so Leap moves to the 29th, behind Eve. March, 2 days ahead, is outside
  // the window of 1.
  std::vector<kinroll::addressbook::UpcomingBirthday> leap = first({2028, 2, 28}, 1);
  ASSERT_EQ(leap.size(), 2u);
  EXPECT_EQ(leap[0].row, 2);
  EXPECT_EQ(leap[1].row, 1);
  EXPECT_EQ(leap[1].date, (CalendarDate{2028, 2, 29}));
  EXPECT_EQ(leap[1].days_ahead, 1);
  EXPECT_EQ(leap[1].age, 68);
}

TEST(UpcomingList, OneAlignedLineAPerson) {
  kinroll::book::RecordTable table = table_of({
      {"Ann Example", "12/21/1950", "555-0100"},
      {"Bo", "12/22/26", ""},
      {"  Carla Longname ", "12/26", "555-0199 "},
      {"Zo\x89", "1/3/2020", "555 01 02"},
  });
  std::string list = kinroll::addressbook::upcoming_list(
      table, kinroll::addressbook::upcoming_birthdays(table, {2026, 12, 21}, 14),
      kinroll::model::code_page_437());
  // Columns are as wide as their longest entry after trimming, plus two blanks: "Carla Longname"
  // sets 14 for the names. Width counts characters, not bytes, so Zoë lines up although ë takes
  // two bytes in UTF-8. The year 26 is read as 1926, hence 100. Without a year there is no age,
  // and the line ends at the phone number.
  EXPECT_EQ(list,
            "12/21  today       Ann Example     555-0100   turns 76\n"
            "12/22  tomorrow    Bo                         turns 100\n"
            "12/26  in 5 days   Carla Longname  555-0199\n"
            "1/3    in 13 days  Zo\xC3\xAB             555 01 02  turns 7\n");
}

TEST(UpcomingList, NothingWhenNoneFalls) {
  kinroll::book::RecordTable table = table_of({{"Ann", "6/1"}});
  EXPECT_EQ(kinroll::addressbook::upcoming_list(
                table, kinroll::addressbook::upcoming_birthdays(table, {2026, 12, 21}, 14),
                kinroll::model::code_page_437()),
            "");
}

TEST(BirthdayUid, DependsOnTheNameAndTheBirthdayOnly) {
  using kinroll::addressbook::birthday_uid;
  // Blanks around the name do not change the id.
  EXPECT_EQ(birthday_uid("Ann", 5, 7, 1), birthday_uid(" Ann ", 5, 7, 1));
  EXPECT_NE(birthday_uid("Ann", 5, 7, 1), birthday_uid("Anne", 5, 7, 1));
  EXPECT_NE(birthday_uid("Ann", 5, 7, 1), birthday_uid("Ann", 5, 8, 1));
  // Run together, the digits of 1/11 and 11/1 are the same, so month and day must stay distinct in
  // what is hashed.
  EXPECT_NE(birthday_uid("Ann", 1, 11, 1), birthday_uid("Ann", 11, 1, 1));
  EXPECT_NE(birthday_uid("Ann", 5, 7, 1), birthday_uid("Ann", 5, 7, 2));
  // Written down: a changed hash would duplicate every event in calendars that imported the last
  // file.
  EXPECT_EQ(birthday_uid("Ann Example", 12, 21, 1), "kinroll-birthday-dad3445f7a01c3eb");
  // The last argument numbers people who share a name and birthday: the first has no suffix, the
  // second gets "-2".
  EXPECT_EQ(birthday_uid("Ann Example", 12, 21, 2), "kinroll-birthday-dad3445f7a01c3eb-2");
}

std::vector<std::string> calendar_lines(const std::string& calendar) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass starts just behind the previous CR LF, so start ends up at the text's size only if
  // the last line is closed too; any leftover fails the check below.
  for (std::size_t end; (end = calendar.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(calendar.substr(start, end - start));
  }
  EXPECT_EQ(start, calendar.size()) << "the calendar does not end with CR LF";
  return lines;
}

TEST(BirthdayCalendar, OneYearlyAllDayEventAPerson) {
  kinroll::book::RecordTable table = table_of({
      {"Ann Example", "12/21/1950"},
      {"Smith, Bo; \"Jr\"", "2/29"},
      {"Nobody", "?"},
      {"Leap Known", "2/29/1961"},
      {"Ann Example", "12/21/50"},
      {"Twin", "12/25/26"},
  });
  std::vector<std::string> lines = calendar_lines(kinroll::addressbook::birthday_calendar(
      table, {2026, 12, 21}, "20261221T080000Z", kinroll::model::code_page_437()));
  const std::string uid = kinroll::addressbook::birthday_uid("Ann Example", 12, 21, 1);
  auto event = [](const std::string& uid, const std::string& start, const std::string& rule,
                  const std::string& summary) {
    return std::vector<std::string>{
        "BEGIN:VEVENT",
        "UID:" + uid,
        "DTSTAMP:20261221T080000Z",
        "DTSTART;VALUE=DATE:" + start,
        rule,
        "SUMMARY:" + summary,
        "TRANSP:TRANSPARENT",
        "END:VEVENT",
    };
  };
  std::vector<std::string> expected = {
      "BEGIN:VCALENDAR",    "VERSION:2.0",    "PRODID:-//KINROLL//Birthdays//EN",
      "CALSCALE:GREGORIAN", "NAME:Birthdays", "X-WR-CALNAME:Birthdays",
  };
  // Day -1 is the last day of February: the 29th in leap years and the 28th in others. A plain
  // yearly rule starting on the 28th would stay there.
  const std::string leap_rule = "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1";
  // Events follow the table's order, and "Nobody" has none. Without a year the event starts in the
  // current one, so 2/29 becomes 20260228. "12/21/50" is the same birthday as "12/21/1950", so its
  // event takes the "-2" id. The loop's lines hides the outer one, which is the calendar compared
  // at the end.
  for (const std::vector<std::string>& lines : {
           event(uid, "19501221", "RRULE:FREQ=YEARLY", "Birthday: Ann Example"),
           event(kinroll::addressbook::birthday_uid("Smith, Bo; \"Jr\"", 2, 29, 1), "20260228",
                 leap_rule, "Birthday: Smith\\, Bo\\; \"Jr\""),
           event(kinroll::addressbook::birthday_uid("Leap Known", 2, 29, 1), "19610228", leap_rule,
                 "Birthday: Leap Known"),
           event(uid + "-2", "19501221", "RRULE:FREQ=YEARLY", "Birthday: Ann Example"),
           event(kinroll::addressbook::birthday_uid("Twin", 12, 25, 1), "19261225",
                 "RRULE:FREQ=YEARLY", "Birthday: Twin"),
       }) {
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  expected.push_back("END:VCALENDAR");
  EXPECT_EQ(lines, expected);
}

TEST(BirthdayCalendar, AnEmptyBookIsAnEmptyCalendar) {
  std::vector<std::string> lines = calendar_lines(
      kinroll::addressbook::birthday_calendar(kinroll::book::RecordTable{}, {2026, 12, 21},
                                              "20261221T080000Z", kinroll::model::code_page_437()));
  // The six header lines and the closing one, with no event between them.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
  EXPECT_EQ(lines.back(), "END:VCALENDAR");
}

}  // namespace
