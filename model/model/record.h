#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kinroll::model {

// The five fields of a contact record, in their order in the file, in the
// table and on the screen.
namespace field {
enum : int { name, street_address, city_state_zip, birth_date, phone_number };
}
inline constexpr int kFieldCount = 5;

// The fields as a user reads their names.
inline constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "name", "street address", "city-state-zip", "birth date", "phone number"};

// The longest field taken in from outside: as many characters as an answer holds.
inline constexpr std::size_t kFieldLimit = 255;

// A record file holds at most this many records.
inline constexpr int kCapacity = 1111;

// Bytes of the code page, one text per field.
using ContactRecord = std::array<std::string, kFieldCount>;

// A field without the blanks at either end, as a list or a label shows it:
// the reading rule keeps the blanks typed around a field.
constexpr std::string_view without_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace kinroll::model
