/*
 * Checks how the console treats keys typed while the screen is hidden and how typed glyphs become
 * codes of the code page. A ScriptedTerminal is loaded with input before the Console reads it, and
 * is then asked how often it beeped. Refused keys must neither end a key wait nor reach a line.
 */
#include "system/console.h"

#include <gtest/gtest.h>

#include "system/line_input.h"
#include "tests/support/scripted_terminal.h"

namespace kinroll::system {
namespace {

using testing_support::ScriptedTerminal;

TEST(Console, KeysTypedWhileTheScreenIsHiddenAreRefusedWithABeep) {
  ScriptedTerminal terminal;
  terminal.type_unseen(" ");
  terminal.type_unseen("\x1b[A");  // one key, one beep
  terminal.type("x");
  Console console(terminal);
  EXPECT_EQ(console.wait_for_key(), "x");
  EXPECT_EQ(terminal.bells(), 2);
}

TEST(Console, AnswersTypedUnseenNeverReachTheLine) {
  ScriptedTerminal terminal;
  terminal.type_unseen("9\r");
  terminal.type("1\r");
  Console console(terminal);
  console.clear_screen();
  EXPECT_EQ(input_line(console, ""), "1");
  // One beep for the 9 and one for Enter.
  EXPECT_EQ(terminal.bells(), 2);
}

TEST(Console, TypedGlyphsAreCharactersOfTheirCodes) {
  ScriptedTerminal terminal;
  terminal.type("\xe2\x99\xa5");                    // ♥, code 3: not Ctrl-C
  terminal.type("\xc2\xa7\xc2\xb6\xe2\x99\xa5\r");  // § ¶ ♥, typed ahead
  Console console(terminal);
  EXPECT_EQ(console.wait_for_key(), model::character_key(3)) << "a key wait gets the plain code";
  // In the default code page § is 0x15, ¶ is 0x14 and ♥ is 0x03.
  EXPECT_EQ(input_line(console, ""), "\x15\x14\x03");
  EXPECT_EQ(terminal.bells(), 0);
}

TEST(Console, KeysOfTheCodePageAreItsCodes) {
  ScriptedTerminal terminal;
  terminal.type("\xc5\x81");  // Ł
  Console console(terminal, *model::code_page_named("852"));
  // Code page 852 holds Ł at 0x9D.
  EXPECT_EQ(console.wait_for_key(), model::character_key(0x9d));
  EXPECT_EQ(console.code_page().number(), 852);
}

}  // namespace
}  // namespace kinroll::system
