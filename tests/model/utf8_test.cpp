/*
 * Checks UTF-8 in both directions, with tables of cases run through append_utf8 and read_utf8.
 * Encoding adds to a string and puts U+FFFD in place of a value that is no Unicode character.
 * Decoding reports a status and a length instead, and tells input that ends too early from input
 * that is wrong.
 */
#include "model/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kinroll::model {
namespace {

struct Utf8Case {
  const char* name;
  char32_t character;
  std::string bytes;
};

TEST(Utf8Test, Utf8Encoding) {
  // Rows sit on both sides of each change in length: 7F/80, 7FF/800 and FFFF/10000. NUL needs the
  // counted string constructor, because a plain "\0" literal would convert to an empty string.
  const Utf8Case cases[] = {
      {"ASCII is one byte", U'A', "A"},
      {"NUL is one byte", U'\0', std::string(1, '\0')},
      {"last one-byte character", U'\x7F', "\x7F"},
      {"first two-byte character", U'\u0080', "\xC2\x80"},
      {"e acute", U'é', "\xC3\xA9"},
      {"last two-byte character", U'\u07FF', "\xDF\xBF"},
      {"first three-byte character", U'\u0800', "\xE0\xA0\x80"},
      {"full block", U'█', "\xE2\x96\x88"},
      {"last three-byte character", U'\uFFFF', "\xEF\xBF\xBF"},
      {"first four-byte character", U'\U00010000', "\xF0\x90\x80\x80"},
      {"last Unicode character", U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
      {"a surrogate becomes the replacement character", char32_t{0xD800}, "\xEF\xBF\xBD"},
      {"beyond Unicode becomes the replacement character", char32_t{0x110000}, "\xEF\xBF\xBD"},
  };
  for (const Utf8Case& c : cases) {
    std::string out;
    append_utf8(out, c.character);
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

TEST(Utf8Test, Utf8AppendsToWhatIsThere) {
  std::string out = "ab";
  append_utf8(out, U'☺');
  append_utf8(out, U'c');
  // The literal is split because c is a hex digit and would otherwise be taken into the \xBA
  // escape.
  EXPECT_EQ(out,
            "ab\xE2\x98\xBA"
            "c");
}

struct ReadCase {
  const char* name;
  std::string bytes;
  Utf8Step::Status status;
  std::size_t length;
  char32_t character;
};

TEST(Utf8Test, ReadingOneCharacter) {
  using S = Utf8Step::Status;
  // On failure the length depends on where reading stops. C0 and F5 are refused as lead bytes,
  // giving 1; E2 96 before A gives 2; E0 80 AF has the shape of three bytes and is refused whole,
  // giving 3. E9 announces three bytes, so alone it is incomplete, but before t it is invalid.
  const ReadCase cases[] = {
      {"ASCII", "A", S::character, 1, U'A'},
      {"two bytes", "\xC3\xA9", S::character, 2, U'é'},
      {"three bytes", "\xE2\x96\x88", S::character, 3, U'█'},
      {"four bytes", "\xF0\x9F\x98\x80", S::character, 4, U'\U0001F600'},
      {"only the first character is read", "\xC3\xA9x", S::character, 2, U'é'},
      {"a Latin-1 letter alone", "\xE9", S::incomplete, 1, 0},
      {"a Latin-1 letter before ASCII",
       "\xE9"
       "t",
       S::invalid, 1, 0},
      {"a stray continuation byte", "\x80", S::invalid, 1, 0},
      {"an overlong two-byte form", "\xC0\xAF", S::invalid, 1, 0},
      {"an overlong three-byte form", "\xE0\x80\xAF", S::invalid, 3, 0},
      {"a surrogate", "\xED\xA0\x80", S::invalid, 3, 0},
      {"beyond Unicode", "\xF4\x90\x80\x80", S::invalid, 4, 0},
      {"a lead byte beyond Unicode", "\xF5\x80\x80\x80", S::invalid, 1, 0},
      {"cut off after two of three bytes", "\xE2\x96", S::incomplete, 2, 0},
      {"broken after two of three bytes",
       "\xE2\x96"
       "A",
       S::invalid, 2, 0},
  };
  for (const ReadCase& c : cases) {
    Utf8Step step = read_utf8(c.bytes, 0);
    EXPECT_EQ(step.status, c.status) << c.name;
    EXPECT_EQ(step.length, c.length) << c.name;
    // The character is compared only on success; the zeros in the other rows are never checked.
    if (c.status == S::character) {
      EXPECT_EQ(step.character, c.character) << c.name;
    }
  }
}

}  // namespace
}  // namespace kinroll::model
