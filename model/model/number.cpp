#include "model/number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/ascii.h"
#include "model/failure.h"

namespace kinroll::model {
namespace {

// Reads characters of a decimal number, skipping the blanks, tabs, CR and LF
// that may stand anywhere inside it.
class DecimalCursor {
 public:
  explicit DecimalCursor(std::string_view text) : text_(text) {}

  int peek() {
    while (position_ < text_.size() && is_skipped(text_[position_])) ++position_;
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
  }
  void advance() { ++position_; }

  bool take(char wanted) {
    if (peek() != wanted) return false;
    advance();
    return true;
  }
  // A sign, if one comes; true when it is a minus.
  bool take_minus() {
    if (take('-')) return true;
    take('+');
    return false;
  }
  bool take_digit(std::string& into) {
    int c = peek();
    if (c < '0' || c > '9') return false;
    into += static_cast<char>(c);
    advance();
    return true;
  }

 private:
  static bool is_skipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  std::string_view text_;
  std::size_t position_ = 0;
};

// Exponents beyond this make any mantissa overflow or vanish; clamping keeps
// the conversion from meeting exponents that no integer type holds.
constexpr long kExponentLimit = 1'000'000;

double read_decimal(std::string_view text, std::source_location location) {
  DecimalCursor cursor(text);
  bool negative = cursor.take_minus();
  std::string whole;
  std::string fraction;
  while (cursor.take_digit(whole)) {
  }
  if (cursor.take('.')) {
    while (cursor.take_digit(fraction)) {
    }
  }
  if (whole.empty() && fraction.empty()) return 0;

  long exponent = 0;
  int letter = cursor.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    cursor.advance();
    bool exponent_negative = cursor.take_minus();
    std::string digits;
    while (cursor.take_digit(digits)) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (digits.back() - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  // A whole number of up to 15 digits is exact in a double: it needs no
  // conversion of its text (a birth date's month and day are read so).
  if (fraction.empty() && exponent == 0 && whole.size() <= 15) {
    double value = 0;
    for (char digit : whole) value = value * 10 + (digit - '0');
    if (value == 0) return 0;
    return negative ? -value : value;
  }
  std::string number = whole + "." + fraction + "e" + std::to_string(exponent);
  // strtod, not std::from_chars: that one brings in the maths library for its
  // rounding mode. The text is plain digits, so the C locale reads it alike.
  errno = 0;
  double value = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && (value == 0 || std::isinf(value))) {
    // Out of range either way: the magnitude, from the first significant
    // digit and the exponent, tells overflow from underflow.
    std::size_t first = whole.find_first_not_of('0');
    long magnitude = first != std::string::npos
                         ? static_cast<long>(whole.size() - first)
                         : -static_cast<long>(fraction.find_first_not_of('0'));
    if (magnitude + exponent > 0) fail("Overflow", location);
    return 0;
  }
  if (value == 0) return 0;
  return negative ? -value : value;
}

int digit_value(char c, int base) {
  int value = hex_digit_value(c);
  return value < base ? value : -1;
}

// A whole number after "&": "&H" hexadecimal, "&O" or a bare "&" octal.
double read_based(std::string_view text, std::source_location location) {
  int base = 8;
  if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) {
    base = 16;
    text.remove_prefix(1);
  } else if (!text.empty() && (text[0] == 'O' || text[0] == 'o')) {
    text.remove_prefix(1);
  }
  double value = 0;
  for (char c : text) {
    int digit = digit_value(c, base);
    if (digit < 0) break;
    value = value * base + digit;
  }
  if (std::isinf(value)) fail("Overflow", location);
  return value;
}

}  // namespace

bool begins_with_number(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  if (text[0] == '&') {
    text.remove_prefix(1);
    int base = 8;
    if (!text.empty() && (text[0] == 'H' || text[0] == 'h')) base = 16;
    if (!text.empty() && (text[0] == 'H' || text[0] == 'h' || text[0] == 'O' || text[0] == 'o')) {
      text.remove_prefix(1);
    }
    return !text.empty() && digit_value(text[0], base) >= 0;
  }
  DecimalCursor cursor(text);
  if (!cursor.take('-')) cursor.take('+');
  std::string digits;
  if (cursor.take_digit(digits)) return true;
  return cursor.take('.') && cursor.take_digit(digits);
}

double text_to_number(std::string_view text, std::source_location location) {
  std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  if (text[0] == '&') return read_based(text.substr(1), location);
  return read_decimal(text, location);
}

}  // namespace kinroll::model
