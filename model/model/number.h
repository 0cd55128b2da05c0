#pragma once

#include <limits>
#include <source_location>
#include <string_view>

namespace kinroll::model {

// The number at the start of the text, 0 when it does not begin with one.
// Fails with "Overflow" when that number lies beyond double precision.
double text_to_number(std::string_view text,
                      std::source_location location = std::source_location::current());

// Whether the text begins with a number that text_to_number reads: at least
// one digit of it, not only blanks, a sign, a point or a word.
bool begins_with_number(std::string_view text);

// The single-precision value a program keeps (record count, menu answer,
// birthday key); a value beyond single precision becomes an infinity.
inline float to_single(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace kinroll::model
