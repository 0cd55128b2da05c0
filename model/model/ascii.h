#pragma once

#include <string>
#include <string_view>

// Digits, letters and case by ASCII alone: a byte above 127 is a letter of
// some code page, which the C library would judge by the locale.
namespace kinroll::model {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The value of a digit 0-9, A-F or a-f; -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text with its small ASCII letters made capitals, every other byte as it was.
std::string ascii_uppercase(std::string_view text);

// The text with its ASCII capitals made small, every other byte as it was:
// for names and messages compared without regard to case.
std::string ascii_lowercase(std::string_view text);

// Whether the texts are the same but for the case of their ASCII letters.
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace kinroll::model
