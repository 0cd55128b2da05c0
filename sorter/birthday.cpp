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

void sort_by_birthday(console::RecordTable& table, std::vector<float>& keys, int count) {
  for (int p = 2; p <= count; ++p) {
    for (int q = p; q != 1 && keys[q] < keys[q - 1]; --q) {
      std::swap(table.row(q - 1), table.row(q));
      std::swap(keys[q - 1], keys[q]);
    }
  }
}

}  // namespace sorter
