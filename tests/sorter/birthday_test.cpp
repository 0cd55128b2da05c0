/*
 * Checks the key made from a birth date and the sort that uses it. Each sorting test goes through
 * sorted_order, which fills a table, computes a key for each row, sorts, and reads back the
 * original positions from the phone field. Those positions show both the order by key and whether
 * rows with equal keys kept their file order.
 */
#include "sorter/birthday.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// A plain date gives month times 100 plus day, so 3/5 is 305, and the year plays no part: 1960 and
// 1972 both give 315. The other rows fix the keys of irregular text, which decide where such
// records sort. The keys are whole numbers small enough for a float to hold exactly, so they are
// compared for equality.
TEST(BirthdayKey, ReadsMonthAndDay) {
  struct Case {
    const char* birth_date;
    float key;
  };
  const Case cases[] = {
      {"3/5/60", 305},  {"10/5", 1005},     {"12/25/1950", 1225}, {"12/25", 1225},
      {"1/1/50", 101},  {"9/30/45", 930},   {"3/15/1960", 315},   {"3/15/1972", 315},
      {"?", 2000},      {"?/?/1950", 2000}, {"N/A", 3000},        {"Nov 5", 3000},
      {"", 0},          {"n/a", 0},         {"unknown", 0},       {"03/15/1960", 300},
      {"12", 1200},     {"3", 300},         {"3/", 300},          {" 3/5", 300},
      {"1 2/25", 1200}, {"5-7-1950", 507},  {"-1/5", -100},       {"2.5/1", 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kinroll::sorter::birthday_key(c.birth_date), c.key) << c.birth_date;
}

// A table whose rows carry their original position in the phone field.
kinroll::book::RecordTable table_of(const std::vector<std::string>& birth_dates) {
  std::vector<kinroll::model::ContactRecord> records;
  for (std::size_t i = 0; i < birth_dates.size(); ++i) {
    // Positions count from 1, as the table's rows do.
    records.push_back({"name", "street", "city", birth_dates[i], std::to_string(i + 1)});
  }
  kinroll::book::RecordTable table;
  table.assign(records);
  return table;
}

std::vector<std::string> sorted_order(const std::vector<std::string>& birth_dates) {
  kinroll::book::RecordTable table = table_of(birth_dates);
  // Indexed by row number, so element 0 stays unused and a full table needs one element more than
  // the capacity.
  std::vector<float> keys(kinroll::model::kCapacity + 1);
  for (int row = 1; row <= table.count(); ++row) {
    keys[row] = kinroll::sorter::birthday_key(table.row(row)[kinroll::model::field::birth_date]);
  }
  kinroll::sorter::sort_by_birthday(table, keys, table.count());
  std::vector<std::string> order;
  for (int row = 1; row <= table.count(); ++row) {
    order.emplace_back(table.row(row)[kinroll::model::field::phone_number]);
    // The phone field leads back to the date the record started with; a sort that moved only some
    // of a row's fields would fail here.
    EXPECT_EQ(table.row(row)[kinroll::model::field::birth_date],
              birth_dates[std::stoi(order.back()) - 1])
        << "a record's fields came apart";
  }
  return order;
}

// The keys are 3000, 2000, 1225, 0, 315, 2000, 101, 315, 0 and 3000. Equal keys keep their order:
// 4 before 9, 5 before 8, 2 before 6 and 1 before 10.
TEST(SortByBirthday, OrdersByClassThenKeepsFileOrder) {
  EXPECT_EQ(
      sorted_order({"N/A", "?", "12/25", "n/a", "3/15/1972", "?", "1/1", "3/15/1950", "", "Nov 5"}),
      (std::vector<std::string>{"4", "9", "7", "5", "8", "3", "2", "6", "1", "10"}));
}

TEST(SortByBirthday, LeavesSmallAndSortedTablesAlone) {
  EXPECT_EQ(sorted_order({}), std::vector<std::string>{});
  EXPECT_EQ(sorted_order({"12/1"}), std::vector<std::string>{"1"});
  EXPECT_EQ(sorted_order({"1/1", "2/2", "2/2", "3/3"}),
            (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(SortByBirthday, SortsAFullTableInReverseOrder) {
  std::vector<std::string> dates;
  for (int i = 0; i < kinroll::model::kCapacity; ++i) {
    // Counts down as i grows, so the dates run mostly backwards. Day 40, for example, becomes
    // "2/13": 40 / 28 + 1 and 40 % 28 + 1. From 336 on the month wraps to January again.
    int day_of_year = (kinroll::model::kCapacity - 1 - i) % 365;
    dates.push_back(std::to_string(day_of_year / 28 % 12 + 1) + "/" +
                    std::to_string(day_of_year % 28 + 1));
  }
  std::vector<std::string> order = sorted_order(dates);
  ASSERT_EQ(order.size(), dates.size());
  std::vector<int> numbers(dates.size());
  // The expected order comes from a stable sort of the positions by the same keys, so the test
  // needs no list written by hand.
  std::iota(numbers.begin(), numbers.end(), 1);
  std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
    return kinroll::sorter::birthday_key(dates[a - 1]) <
           kinroll::sorter::birthday_key(dates[b - 1]);
  });
  std::vector<std::string> expected;
  for (int number : numbers) expected.push_back(std::to_string(number));
  EXPECT_EQ(order, expected) << "by key, and in file order among equal keys";
}

}  // namespace
