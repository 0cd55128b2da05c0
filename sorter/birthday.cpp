#include "sorter/birthday.h"

#include <utility>

#include "model/number.h"

namespace sorter {
namespace {

// Up to two characters from a position counted from 1; fewer where the text ends.
std::string_view two_characters(std::string_view text, std::size_t position) {
  if (position > text.size()) return {};
  return text.substr(position - 1, 2);
}

}  // namespace

float birthday_key(std::string_view birth_date) {
  if (birth_date.starts_with('?')) return 2000;
  if (birth_date.starts_with('N')) return 3000;
  float key = console::to_single(console::text_to_number(birth_date) * 100.0);
  std::size_t day_position = key < 1000 ? 3 : 4;
  return console::to_single(static_cast<double>(key) +
                            console::text_to_number(two_characters(birth_date, day_position)));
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
