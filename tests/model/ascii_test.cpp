/*
 * Checks ASCII case changing, case-blind comparison and character classes over all 256 byte
 * values, so that bytes above 127 are shown to be left alone. The expected results are worked out
 * with plain ranges or spelled out, independent of the functions under test.
 */
#include "model/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace kinroll::model {
namespace {

// Every byte a record or a contact file can hold.
std::string all_bytes() {
  std::string bytes;
  // The index of a byte equals its value, which the case test relies on, and += appends the NUL at
  // index 0 like any other byte.
  for (int code = 0; code < 256; ++code) bytes += static_cast<char>(code);
  return bytes;
}

TEST(AsciiCase, OnlyTheTwentySixLettersChange) {
  std::string bytes = all_bytes();
  std::string upper = ascii_uppercase(bytes);
  std::string lower = ascii_lowercase(bytes);
  for (int code = 0; code < 256; ++code) {
    char c = static_cast<char>(code);
    // Upper and lower case lie 32 apart: 'a' is 97, 'A' is 65. Where char is signed, bytes from
    // 128 up are negative; where it is not, they exceed 'z'. Both ranges reject them either way.
    char expected_upper = c >= 'a' && c <= 'z' ? static_cast<char>(code - 32) : c;
    char expected_lower = c >= 'A' && c <= 'Z' ? static_cast<char>(code + 32) : c;
    EXPECT_EQ(upper[code], expected_upper) << "code " << code;
    EXPECT_EQ(lower[code], expected_lower) << "code " << code;
  }
}

TEST(AsciiCase, SameIgnoringCaseComparesLettersAloneWithoutCase) {
  EXPECT_TRUE(same_ignoring_case("Quoted-Printable", "QUOTED-PRINTABLE"));
  EXPECT_TRUE(same_ignoring_case("", ""));
  EXPECT_FALSE(same_ignoring_case("UTF-8", "UTF-8 "));
  EXPECT_FALSE(same_ignoring_case("UTF-8", "UTF_8"));
  // 0x81 (u-umlaut) and 0x9A (U-umlaut) are one letter in code page 437, but not in ASCII.
  EXPECT_FALSE(same_ignoring_case("\x81", "\x9a"));
  EXPECT_FALSE(same_ignoring_case("@", "`")) << "the codes 32 apart that are no letters";
}

TEST(AsciiClasses, DigitsLettersAndHexValues) {
  std::string digits, letters;
  // The bytes come in rising order, so the gathered strings can be compared whole, and one byte
  // too many or too few fails.
  for (char c : all_bytes()) {
    if (is_digit(c)) digits += c;
    if (is_letter(c)) letters += c;
  }
  EXPECT_EQ(digits, "0123456789");
  EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(hex_digit_value('0'), 0);
  EXPECT_EQ(hex_digit_value('9'), 9);
  EXPECT_EQ(hex_digit_value('a'), 10);
  EXPECT_EQ(hex_digit_value('F'), 15);
  EXPECT_EQ(hex_digit_value('G'), -1);
  EXPECT_EQ(hex_digit_value('/'), -1);
  EXPECT_EQ(hex_digit_value('\xb2'), -1) << "a superscript two of a code page is no digit";
}

}  // namespace
}  // namespace kinroll::model
