#pragma once

#include <array>

namespace kinroll::model {

// The characters of codes 128-255 of one code page, as Python's codecs decode them.
using UpperHalf = std::array<char32_t, 128>;

extern const UpperHalf kUpperHalf437;
extern const UpperHalf kUpperHalf850;
extern const UpperHalf kUpperHalf852;
extern const UpperHalf kUpperHalf858;
extern const UpperHalf kUpperHalf865;
extern const UpperHalf kUpperHalf866;

}  // namespace kinroll::model
