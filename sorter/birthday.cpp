#include "sorter/birthday.h"

#include <utility>

#include "model/birth_date.h"
#include "model/number.h"

namespace sorter {

float birthday_key(std::string_view birth_date) {
  if (birth_date.starts_with('?')) return 2000;
  if (birth_date.starts_with('N')) return 3000;
  console::DateNumbers numbers = console::read_date_numbers(birth_date);
  float key = console::to_single(numbers.month * 100.0);
  return console::to_single(static_cast<double>(key) + numbers.day);
}

// The exchanges move each row's key and number, never its texts; the records
// then move once each, to the places the numbers ended in, cycle by cycle.
// The row on its way down is held aside while the rows it passes move up a
// place each: the same exchanges, without writing it back at every step.
void sort_by_birthday(console::RecordTable& table, const std::vector<float>& keys, int count) {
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
  for (int start = 1; start <= count; ++start) {
    if (entries[start].row == start) continue;
    console::ContactRecord moving = std::move(table.row(start));
    int place = start;
    while (entries[place].row != start) {
      int from = entries[place].row;
      table.row(place) = std::move(table.row(from));
      entries[place].row = place;
      place = from;
    }
    table.row(place) = std::move(moving);
    entries[place].row = place;
  }
}

}  // namespace sorter
