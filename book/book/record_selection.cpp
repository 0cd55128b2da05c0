/*
 * Finds records by a linear scan from row 1, giving row numbers that hold only until the table's
 * rows are removed or reordered.
 */
#include "book/record_selection.h"

namespace kinroll::book {

bool begins_with(const RecordView& record, int field, std::string_view text) {
  return record[field].starts_with(text);
}

std::vector<int> selected_rows(const RecordTable& table, int field, std::string_view text) {
  std::vector<int> rows;
  for (int row = 1; row <= table.count(); ++row) {
    if (begins_with(table.row(row), field, text)) rows.push_back(row);
  }
  return rows;
}

}  // namespace kinroll::book
