/*
 * Holds selected_rows to hand-written row lists over one shared constant table. Each case names a
 * field and a text, and the whole vector is compared, so the order of the rows counts as well as
 * which ones are there. Rows are numbered from 1 in the order they were appended.
 */
#include "book/record_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinroll::book {
namespace {

// Only the first and fourth fields are filled, the two that the cases search.
RecordTable table_of(const std::vector<std::pair<std::string, std::string>>& names_and_dates) {
  RecordTable table;
  for (const auto& [name, date] : names_and_dates) table.append({name, "", "", date, ""});
  return table;
}

const RecordTable kTable = table_of({
    {"SMITH JOHN", "5/1/1950"},
    {"SMITHERS ANN", "5/10"},
    {"smith anna", "5/19/60"},
    {"SMITH", "15/1"},
    {" SMITH", "5/1"},
    {"", "?"},
});

struct SelectionCase {
  const char* rule;
  int field;
  std::string text;
  std::vector<int> rows;
};

// GoogleTest finds this by argument-dependent lookup and shows the rule instead of the raw bytes
// of a case.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.rule; }

class Selection : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, GivesTheRowsARecallShows) {
  EXPECT_EQ(selected_rows(kTable, GetParam().field, GetParam().text), GetParam().rows);
}

// The match is by prefix: "5/1" begins "5/10" and "5/19/60", so rows 2 and 3 come along with 1 and
// 5, while "15/1" has it only further in and stays out.
INSTANTIATE_TEST_SUITE_P(
    RecallRule, Selection,
    testing::Values(
        SelectionCase{"every name that begins with the text, in table order",
                      model::field::name,
                      "SMITH",
                      {1, 2, 4}},
        SelectionCase{"small letters find no capitals", model::field::name, "smith", {3}},
        SelectionCase{"a leading blank counts", model::field::name, " SMITH", {5}},
        SelectionCase{
            "a name shorter than the text never matches", model::field::name, "SMITH JOHN X", {}},
        SelectionCase{
            "an empty text selects every record", model::field::name, "", {1, 2, 3, 4, 5, 6}},
        SelectionCase{
            "a date text finds the days it begins", model::field::birth_date, "5/1", {1, 2, 3, 5}},
        SelectionCase{"a month text finds that month alone", model::field::birth_date, "15", {4}},
        SelectionCase{
            "the birth date is compared, never the name", model::field::birth_date, "SMITH", {}}));

TEST(Selection, AnEmptyTableSelectsNothing) {
  EXPECT_TRUE(selected_rows(RecordTable{}, model::field::name, "").empty());
}

}  // namespace
}  // namespace kinroll::book
