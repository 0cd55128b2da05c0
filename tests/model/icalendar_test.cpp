/*
 * Checks two steps of writing iCalendar text: escaping a value, and folding a content line into
 * physical lines of at most 75 octets. Folded output is split at CR LF, measured, then joined
 * again, so both the limits and the loss-free return to the original line are tested.
 */
#include "model/icalendar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kinroll::model::icalendar::append_content_line;
using kinroll::model::icalendar::escape_text;

TEST(EscapeText, EscapesTheSeparatorsAndLineEnds) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // CR LF, a lone CR and a lone LF each become one backslash and the letter n, so a Windows line
  // end does not count twice. Colons, quotes and UTF-8 bytes stay as they are.
  const Case cases[] = {
      {"Ann Example", "Ann Example"},
      {"Smith, Ann", "Smith\\, Ann"},
      {"a;b", "a\\;b"},
      {"C:\\DOS", "C:\\\\DOS"},
      {"one\ntwo", "one\\ntwo"},
      {"one\r\ntwo", "one\\ntwo"},
      {"one\rtwo", "one\\ntwo"},
      {"\\,;", "\\\\\\,\\;"},
      {"Zo\xC3\xAB: \"quoted\"", "Zo\xC3\xAB: \"quoted\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_text(c.text), c.escaped) << c.text;
}

std::vector<std::string> physical_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start moves past each CR LF, so after the last one it equals the size of the output; any
  // unfinished tail fails the check below. Empty output passes that check, which is why the caller
  // also asserts that there are lines.
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(out.substr(start, end - start));
  }
  EXPECT_EQ(start, out.size()) << "the output does not end with CR LF";
  return lines;
}

// Unfolding removes every CR LF followed by one blank.
std::string unfolded(const std::vector<std::string>& lines) {
  std::string text;
  // The first line is kept whole; later ones lose the one blank that folding put in front.
  for (const std::string& line : lines) text += text.empty() ? line : line.substr(1);
  return text;
}

TEST(ContentLine, FoldsAt75OctetsAndUnfoldsToTheSameLine) {
  const std::string euro = "\xE2\x82\xAC";  // three octets
  // Lengths sit at the folding limits: 75 octets fit on the first line, and later lines hold 74
  // after their blank. "SUMMARY:" and 66 letters fill 74 octets, so the three-octet euro sign
  // would cross the limit and must move to the next line whole.
  const std::vector<std::string> cases = {
      "",
      "SUMMARY:short",
      std::string(75, 'a'),
      std::string(76, 'a'),
      std::string(75 + 74, 'b'),
      std::string(75 + 74 + 1, 'c'),
      "SUMMARY:" + std::string(66, 'd') + euro + "tail",
      [&] {
        std::string many = "SUMMARY:";
        for (int i = 0; i < 100; ++i) many += euro;
        return many;
      }(),
  };
  for (const std::string& line : cases) {
    std::string out;
    append_content_line(out, line);
    std::vector<std::string> lines = physical_lines(out);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 75u) << line;
      if (i > 0) {
        EXPECT_EQ(lines[i][0], ' ') << line;
      }
      // No piece ends inside a character: the next piece never starts with a continuation octet.
      if (i > 0 && lines[i].size() > 1) {
        // UTF-8 continuation octets have 10 as their top two bits, which the mask 0xC0 singles
        // out. Index 1 is the first octet after the folding blank.
        EXPECT_NE(static_cast<unsigned char>(lines[i][1]) & 0xC0, 0x80) << line;
      }
    }
    EXPECT_EQ(unfolded(lines), line);
    if (line.size() <= 75) {
      EXPECT_EQ(lines.size(), 1u) << line;
    }
  }
}

TEST(ContentLine, UsesTheWholeRoomOfEachLine) {
  std::string out;
  // 150 octets split into 75, 74 and 1. Folding earlier than needed would still unfold correctly,
  // so the exact output is compared here.
  append_content_line(out, std::string(75 + 74 + 1, 'x'));
  EXPECT_EQ(out, std::string(75, 'x') + "\r\n " + std::string(74, 'x') + "\r\n x\r\n");
}

}  // namespace
