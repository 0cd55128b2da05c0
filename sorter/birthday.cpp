#include "sorter/birthday.h"

#include "model/birth_date.h"
#include "model/number.h"

namespace kinroll::sorter {

float birthday_key(std::string_view birth_date) {
  if (birth_date.starts_with('?')) return 2000;
  if (birth_date.starts_with('N')) return 3000;
  model::DateNumbers numbers = model::read_date_numbers(birth_date);
  float key = model::to_single(numbers.month * 100.0);
  return model::to_single(static_cast<double>(key) + numbers.day);
}

// The exchanges move each row's key and number, never its texts; the records
// then move once each, to the places the numbers ended in. The row on its way
// down is held aside while the rows it passes move up a place each: the same
// exchanges, without writing it back at every step.
void sort_by_birthday(book::RecordTable& table, const std::vector<float>& keys, int count) {
  struct Entry {
    float key;
    int row;
  };
  std::vector<Entry> entries(static_cast<std::size_t>(count) + 1);
  for (int row = 1; row <= count; ++row) entries[row] = {keys[row], row};
  for (int p = 2; p <= count; ++p) {
    Entry moving = entries[p];
    int q = p;
    for (; q != 1 && moving.key < entries[q - 1].key; --q) entries[q] = entries[q - 1];
    entries[q] = moving;
  }
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  for (int row = 1; row <= count; ++row) order.push_back(entries[row].row);
  table.reorder(order);
}

}  // namespace kinroll::sorter
