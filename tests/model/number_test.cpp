/*
 * Pins down text_to_number, which reads a number from the start of a text and ignores what follows
 * it. The tables run from ordinary decimals through white space, broken-off exponents and the &H
 * and &O bases to the ends of the double range. Text without a number gives 0 and is no error; a
 * value too large for a double throws a Failure that carries the caller's source location.
 */
#include "model/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/failure.h"
#include "tests/support/readable_text.h"

namespace kinroll::model {
namespace {

struct Case {
  std::string text;
  double value;
};

void PrintTo(const Case& c, std::ostream* os) { *os << testing_support::readable_text(c.text); }

class TextToNumber : public testing::TestWithParam<Case> {};

TEST_P(TextToNumber, ReadsTheNumberAtTheStart) {
  EXPECT_DOUBLE_EQ(text_to_number(GetParam().text), GetParam().value);
}

// White space between digits is skipped, so "1 2" is 12, while the hyphen in 05-07-2031 ends the
// number at 5. D marks an exponent just as E does.
INSTANTIATE_TEST_SUITE_P(DocumentedExamples, TextToNumber,
                         testing::Values(Case{"9", 9}, Case{" 9", 9}, Case{"3X", 3},
                                         Case{"2.5", 2.5}, Case{"05-07-2031", 5},
                                         Case{"12/25/1950", 12}, Case{"1 2", 12}, Case{"1E1", 10},
                                         Case{"1D1", 10}, Case{"-1", -1}, Case{"&H9", 9},
                                         Case{"N/A", 0}, Case{"", 0}));

INSTANTIATE_TEST_SUITE_P(LeadingAndInnerWhiteSpace, TextToNumber,
                         testing::Values(Case{"\t\n 42", 42}, Case{"   ", 0}, Case{"\t", 0},
                                         Case{"1\t2\r\n3", 123}, Case{"- 5", -5}, Case{"+ 7", 7},
                                         Case{"1 . 5", 1.5}, Case{"1 e 2", 100}, Case{"\r5", 5},
                                         Case{" 3  abc", 3}));

INSTANTIATE_TEST_SUITE_P(
    StopsWhereTheNumberCannotGoOn, TextToNumber,
    testing::Values(Case{"1E", 1}, Case{"1E+", 1}, Case{"1E-", 1}, Case{"2EX", 2}, Case{".", 0},
                    Case{"-", 0}, Case{"+", 0}, Case{"-.5", -0.5}, Case{".25", 0.25}, Case{"5.", 5},
                    Case{"1.5.3", 1.5}, Case{"1E1.5", 10}, Case{"1E2E3", 100}, Case{"+-5", 0},
                    Case{"--5", 0}, Case{"3-", 3}, Case{"E5", 0}, Case{"X1", 0}, Case{"1,5", 1},
                    Case{"7\"", 7}, Case{"1e1", 10}, Case{"1d-1", 0.1}, Case{"2.5D+2", 250},
                    Case{"000123", 123}, Case{"-0", 0}, Case{"&9", 0}));

// Here white space does end the digits: &H1 2 is 1. A bare & followed by digits is octal, 1 * 8 +
// 7 = 15 for &17. Twenty Fs are 2^80 - 1, so values are not cut to an integer width.
INSTANTIATE_TEST_SUITE_P(
    OtherBases, TextToNumber,
    testing::Values(Case{"&HFF", 255}, Case{"&hff", 255}, Case{"&HfA", 250}, Case{"&O17", 15},
                    Case{"&o17", 15}, Case{"&17", 15}, Case{"&H", 0}, Case{"&O", 0}, Case{"&", 0},
                    Case{"&H1 2", 1}, Case{"&17 1", 15}, Case{"&O18", 1}, Case{"&HG", 0},
                    Case{"& H1", 0}, Case{" \t&H10", 16},
                    Case{"&HFFFFFFFFFFFFFFFFFFFF", 1208925819614629174706175.0},
                    Case{"&H10000", 65536}, Case{"-&H1", 0}));

// The value counts, not the exponent: 0.001E311 is 1e308 and passes. Too small a value becomes 0.
INSTANTIATE_TEST_SUITE_P(
    ExtremesWithinRange, TextToNumber,
    testing::Values(Case{"1E308", 1e308}, Case{"1.7976931348623157E308", 1.7976931348623157e308},
                    Case{"1E-400", 0}, Case{"-1E-400", 0}, Case{"0E999999999999999999", 0},
                    Case{"0.0001E-99999999999", 0}, Case{"1E-99999999999999999999", 0},
                    Case{"100E306", 1e308}, Case{"0.001E311", 1e308}));

TEST(TextToNumber, KeepsFullDoublePrecision) {
  EXPECT_EQ(text_to_number("0.1"), 0.1);
  // Above 2^53, so the last digits are rounded; exact equality asks for the same double as the
  // literal.
  EXPECT_EQ(text_to_number("123456789012345678"), 123456789012345678.0);
}

// signbit is needed because -0.0 == 0.0 holds.
TEST(TextToNumber, ZeroIsNeverNegative) {
  EXPECT_FALSE(std::signbit(text_to_number("-0")));
  EXPECT_FALSE(std::signbit(text_to_number("-0E5")));
}

struct TooBig {
  std::string text;
};

void PrintTo(const TooBig& c, std::ostream* os) { *os << testing_support::readable_text(c.text); }

class Overflow : public testing::TestWithParam<TooBig> {};

TEST_P(Overflow, FailsAtTheCallersLine) {
  auto here = std::source_location::current();
  try {
    // Passing here explicitly lets the test compare the reported line with a known one.
    text_to_number(GetParam().text, here);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message, "Overflow");
    EXPECT_EQ(failure.location.line(), here.line());
  }
}

// 1000E306 is 1e309; 300 hex Fs and 400 octal sevens both come to about 2^1200, beyond the limit
// near 2^1024.
INSTANTIATE_TEST_SUITE_P(BeyondDoubleRange, Overflow,
                         testing::Values(TooBig{"1E400"}, TooBig{"-1E400"}, TooBig{"1D309"},
                                         TooBig{"1.8E308"}, TooBig{"1E99999999999999999999"},
                                         TooBig{"1000E306"}, TooBig{"1" + std::string(400, '0')},
                                         TooBig{"&H" + std::string(300, 'F')},
                                         TooBig{"&O" + std::string(400, '7')}));

}  // namespace
}  // namespace kinroll::model
