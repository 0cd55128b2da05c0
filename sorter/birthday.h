#pragma once

#include <string_view>
#include <vector>

#include "book/records.h"

namespace kinroll::sorter {

// The birthday key: month x 100 + day for a date written month/day/year,
// 2000 for a date left open ("?"), 3000 for "N", 0 for no number.
float birthday_key(std::string_view birth_date);

// Orders rows 1..count by their keys (keys[row]), moving whole rows by
// exchanges of neighbours; rows with equal keys keep their order.
void sort_by_birthday(book::RecordTable& table, const std::vector<float>& keys, int count);

}  // namespace kinroll::sorter
