/*
 * Checks how KeyDecoder turns the bytes of a terminal into KeyEvents. Most tests are tables of
 * Case rows handed to check_cases, which decodes the bytes of a row twice, in one feed and byte by
 * byte, and expects the same events both times. The other tests drive a decoder by hand, because
 * the place of a feed, a flush or a cleared event list decides their result. The decoder appends
 * to a vector owned by the caller and keeps an unfinished sequence between feeds; flush stands for
 * the escape timeout and settles what is still held.
 */
#include "model/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinroll::model {

// Failures show the codes of a key.
void PrintTo(const KeyEvent& event, std::ostream* os) {
  *os << (event.kind == KeyEvent::Kind::refused ? "refused" : "key");
  // The step through unsigned char keeps codes from 128 up positive: where char is signed, \x82
  // would print as -126 instead of 130.
  for (char c : event.key) *os << ' ' << static_cast<int>(static_cast<unsigned char>(c));
}

namespace {

// The same number means different keys in the helpers here: key(120) is the letter x, ext(120) is
// Alt-1. Likewise key(3) is Ctrl-C, while glyph(3) is a heart typed as a character.
KeyEvent key(unsigned char code) { return {KeyEvent::Kind::key, character_key(code)}; }
KeyEvent ext(unsigned char code) { return {KeyEvent::Kind::key, extended_key(code)}; }
// The key is empty, so an expected list tells how many characters were refused and where among the
// other events, but not which ones.
KeyEvent refused() { return {KeyEvent::Kind::refused, {}}; }
KeyEvent glyph(unsigned char code) { return {KeyEvent::Kind::key, typed_glyph_key(code)}; }

// Makes one event per byte, so it suits ASCII text; a character of several UTF-8 bytes would give
// several events here where the decoder gives one.
std::vector<KeyEvent> keys_of(std::string_view text) {
  std::vector<KeyEvent> events;
  for (char c : text) events.push_back(key(static_cast<unsigned char>(c)));
  return events;
}

// Feeds each chunk separately, then flushes, as after the escape timeout.
std::vector<KeyEvent> decode(const std::vector<std::string>& chunks) {
  // A fresh decoder for each call, so that nothing held over from one row can change the next.
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  for (const std::string& chunk : chunks) decoder.feed(chunk, events);
  decoder.flush(events);
  // After a flush nothing may stay held, however the input was cut off. It is an EXPECT because
  // the ASSERT macros need a function that returns void.
  EXPECT_FALSE(decoder.pending());
  return events;
}

// The bytes usually come from a plain literal, which ends at its first NUL. The row for the NUL
// byte therefore builds its string with an explicit length.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> expected;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Adds the name of the row to failures in this scope, including a failure of the pending check
    // inside decode.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode({c.bytes}), c.expected);
    // Byte by byte, as a slow link delivers them, without a flush in between.
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    // The decoder has to hold its state at every possible split of the sequence. The string is
    // built with a length of 1, so a NUL byte is fed as one byte and not as an empty chunk.
    for (char byte : c.bytes) decoder.feed(std::string(1, byte), events);
    decoder.flush(events);
    EXPECT_EQ(events, c.expected) << "fed byte by byte";
  }
}

// A single byte is mostly its own code, with two exceptions to keep: DEL becomes 8, the same as
// Ctrl-H, and NUL becomes an extended key. CR and LF stay apart as 13 and 10. The lone Esc comes
// out at the flush, since until then it could begin a sequence.
TEST(KeyDecoder, OneCharacterKeys) {
  check_cases({
      {"printable ASCII", "aZ0 ~", keys_of("aZ0 ~")},
      {"Enter is CR", "\r", {key(13)}},
      {"LF stays Ctrl-J", "\n", {key(10)}},
      {"DEL is Backspace", "\x7f", {key(8)}},
      {"Ctrl-H is Backspace", "\b", {key(8)}},
      {"Tab", "\t", {key(9)}},
      {"Ctrl-A and Ctrl-Z", "\x01\x1a", {key(1), key(26)}},
      {"Ctrl-C is a character in raw mode", "\x03", {key(3)}},
      {"Ctrl-backslash to Ctrl-underscore",
       "\x1c\x1d\x1e\x1f",
       {key(28), key(29), key(30), key(31)}},
      {"NUL is Ctrl-2", std::string("\0", 1), {ext(scan::ctrl_2)}},
      {"lone Esc after the timeout", "\x1b", {key(27)}},
  });
}

// The parameter after the semicolon is the modifier: 2 is Shift, 3 Alt, 5 Ctrl. For F1 to F10 the
// codes run in blocks, Shift from 84, Ctrl from 94 and Alt from 104, so Ctrl-F4 is 94 + 3 = 97 and
// Alt-F10 is 104 + 9 = 113. F11 and F12 have codes of their own, 135 to 140. The numbers before
// the tilde have gaps, 16 and 22, so F5 to F12 can't be computed by one plain offset.
TEST(KeyDecoder, Xterm) {
  check_cases({
      {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F5-F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(scan::f11), ext(scan::f12)}},
      {"Shift-F1", "\x1b[1;2P", {ext(84)}},
      {"Ctrl-F4", "\x1b[1;5S", {ext(97)}},
      {"Alt-F2", "\x1b[1;3Q", {ext(105)}},
      {"Shift-F5, Ctrl-F10, Alt-F10",
       "\x1b[15;2~\x1b[21;5~\x1b[21;3~",
       {ext(88), ext(103), ext(113)}},
      {"F11 and F12 with modifiers",
       "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
       {ext(135), ext(136), ext(137), ext(138), ext(139), ext(140)}},
      {"arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
      {"arrows in application mode",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
      {"Home and End",
       "\x1b[H\x1b[F\x1bOH\x1bOF",
       {ext(scan::home), ext(scan::end), ext(scan::home), ext(scan::end)}},
      {"Ins Del PgUp PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {ext(scan::insert), ext(scan::del), ext(scan::page_up), ext(scan::page_down)}},
      {"Ctrl-Left and Ctrl-Right",
       "\x1b[1;5D\x1b[1;5C",
       {ext(scan::ctrl_left), ext(scan::ctrl_right)}},
      {"Ctrl-Home and Ctrl-End", "\x1b[1;5H\x1b[1;5F", {ext(scan::ctrl_home), ext(scan::ctrl_end)}},
      {"Ctrl-PgUp and Ctrl-PgDn",
       "\x1b[5;5~\x1b[6;5~",
       {ext(scan::ctrl_page_up), ext(scan::ctrl_page_down)}},
      {"Shift with the cursor keys is the plain key",
       "\x1b[1;2A\x1b[1;2H\x1b[6;2~",
       {ext(scan::up), ext(scan::home), ext(scan::page_down)}},
      {"Shift-Tab", "\x1b[Z", {ext(scan::shift_tab)}},
      {"old SS3 modifier form", "\x1bO2P\x1bO5R", {ext(84), ext(96)}},
  });
}

// The Linux console puts a second bracket before the letter of F1 to F5, so that bracket must not
// be taken as the final byte. In the unknown key the Z still belongs to the sequence, and x is the
// first byte read as text.
TEST(KeyDecoder, Vt220AndLinuxConsole) {
  check_cases({
      {"VT220 Home/Find and End/Select", "\x1b[1~\x1b[4~", {ext(scan::home), ext(scan::end)}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {ext(59), ext(60), ext(61), ext(62), ext(63)}},
      {"Linux console F6", "\x1b[17~", {ext(64)}},
      {"unknown Linux console key", "\x1b[[Zx", keys_of("x")},
  });
}

// Here the final byte carries the modifier, ^ for Ctrl and $ for Shift, and lower-case letters
// stand for modified arrows. Shift-F3 to Shift-F10 arrive as F13 to F20: 25~ is F13 and gives 86,
// the code of Shift-F3. An extra ESC in front means Alt, so ESC ESC [11~ is Alt-F1, 104. With
// Alt-Up the whole sequence goes without an event, and the x behind it must still come through.
TEST(KeyDecoder, Rxvt) {
  check_cases({
      {"F1-F4 as CSI 11~-14~",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
       {ext(59), ext(60), ext(61), ext(62)}},
      {"Home and End", "\x1b[7~\x1b[8~", {ext(scan::home), ext(scan::end)}},
      {"Ctrl-Left and Ctrl-Right", "\x1bOd\x1bOc", {ext(scan::ctrl_left), ext(scan::ctrl_right)}},
      {"Ctrl with the cursor block",
       "\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
       {ext(scan::ctrl_home), ext(scan::ctrl_end), ext(scan::ctrl_page_up),
        ext(scan::ctrl_page_down)}},
      {"Shift with the cursor block",
       "\x1b[7$\x1b[2$\x1b[a\x1b[d",
       {ext(scan::home), ext(scan::insert), ext(scan::up), ext(scan::left)}},
      {"Ctrl-F1 and Ctrl-F12", "\x1b[11^\x1b[24^", {ext(94), ext(138)}},
      {"Shift-F3 and Shift-F10 (F13, F20)", "\x1b[25~\x1b[34~", {ext(86), ext(93)}},
      {"Shift-F11 and Shift-F12", "\x1b[23$\x1b[24$", {ext(135), ext(136)}},
      {"Alt-F1 as ESC with F1", "\x1b\x1b[11~", {ext(104)}},
      {"Alt-F12 as ESC with F12", "\x1b\x1b[24~", {ext(140)}},
      {"Alt-Up has no code", "\x1b\x1b[Ax", keys_of("x")},
  });
}

// The markers 200~ and 201~ around a paste vanish, and the text between them arrives as ordinary
// keys.
TEST(KeyDecoder, TmuxAndScreen) {
  check_cases({
      {"Home and End", "\x1b[1~\x1b[4~", {ext(scan::home), ext(scan::end)}},
      {"F1 and F5", "\x1bOP\x1b[15~", {ext(59), ext(63)}},
      {"Ctrl-Left with xterm-keys", "\x1b[1;5D", {ext(scan::ctrl_left)}},
      {"bracketed paste passes the text", "\x1b[200~Hi, you\x1b[201~", keys_of("Hi, you")},
  });
}

// The codes follow the place of a key on the keyboard and not the alphabet: Q to P are 16 to 25,
// and Alt-1 to Alt-0 are 120 to 129. Some literals are split after \x1b because a hex escape takes
// in every hex digit that follows, so an a or a 1 written directly behind it would become part of
// the escape. ESC O and ESC [ may both begin longer sequences, so they are decided at the flush.
TEST(KeyDecoder, AltKeys) {
  check_cases({
      {"Alt-Q, Alt-P, Alt-A, Alt-L, Alt-Z, Alt-M",
       "\x1bq\x1bp\x1b"
       "a\x1bl\x1bz\x1bm",
       {ext(16), ext(25), ext(30), ext(38), ext(44), ext(50)}},
      {"Alt with capital letters", "\x1bQ\x1bM", {ext(16), ext(50)}},
      {"Alt-1, Alt-9, Alt-0, Alt-minus, Alt-equals",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0\x1b-\x1b=",
       {ext(120), ext(128), ext(129), ext(130), ext(131)}},
      {"Alt-O, which begins SS3, at the timeout", "\x1bO", {ext(24)}},
      {"Alt-[ at the timeout has no code", "\x1b[", {}},
  });
}

// Dropped means no event at all, not a refused one. The x behind most sequences shows that the
// decoder stopped at the right byte. An X10 mouse report takes three raw bytes after the M
// whatever they are, even three ESCs. A control byte inside a CSI ends it and still counts as a
// key, so ESC [12 CR x gives 13 and x; an ESC there starts a new sequence.
TEST(KeyDecoder, KeysWithoutCodeAreDropped) {
  check_cases({
      {"Ctrl-Up and Ctrl-Down", "\x1b[1;5A\x1b[1;5Bx", keys_of("x")},
      {"rxvt Ctrl-Up and Ctrl-Down", "\x1bOa\x1bObx", keys_of("x")},
      {"Alt-Esc", "\x1b\x1bx", keys_of("x")},
      {"Alt-Backspace", "\x1b\x7fx", keys_of("x")},
      {"Alt with punctuation", "\x1b;x", keys_of("x")},
      {"Ctrl-Ins and Ctrl-Del", "\x1b[2;5~\x1b[3;5~x", keys_of("x")},
      {"Ctrl-Shift-Left", "\x1b[1;6Dx", keys_of("x")},
      {"keypad 5", "\x1b[Ex\x1bOEy", keys_of("xy")},
      {"unknown CSI with parameters", "\x1b[99;12;3zx", keys_of("x")},
      {"unknown CSI with private parameters", "\x1b[?1;2cx", keys_of("x")},
      {"F21 and Meta-F1", "\x1b[35~\x1b[1;9Px", keys_of("x")},
      {"focus reports", "\x1b[I\x1b[Ox", keys_of("x")},
      {"SGR mouse report", "\x1b[<0;12;5M\x1b[<0;12;5mx", keys_of("x")},
      {"X10 mouse report with raw bytes", "\x1b[M !!x", keys_of("x")},
      {"X10 mouse bytes that look like ESC", "\x1b[M\x1b\x1b\x1bx", keys_of("x")},
      {"CSI broken off by a control byte", "\x1b[12\rx", {key(13), key('x')}},
      {"CSI broken off by a new sequence", "\x1b[1\x1b[A", {ext(scan::up)}},
      {"partial CSI at the timeout", "x\x1b[1;", keys_of("x")},
      {"Alt-Esc at the timeout", "\x1b\x1b", {}},
  });
}

// A malformed sequence is refused once as a whole: E0 80 AF gives one refusal, while FF C0 C1 are
// three bad lead bytes and give three. When a lead byte is followed by something that can't
// continue it, the lead is refused and the next byte is read afresh, so C3 61 gives a refusal and
// then a. A good character goes through the code page: C3 A9 is U+00E9 and becomes 130.
TEST(KeyDecoder, Utf8) {
  check_cases({
      {"two-byte character in code page 437", "\xc3\xa9", {key(130)}},
      {"three-byte block character", "\xe2\x96\x88", {key(219)}},
      {"glyphs of codes 1-6 and 14-25 are typed glyphs, a heart is no Ctrl-C",
       "\xe2\x98\xba\xe2\x99\xa5\xc2\xb6\xc2\xa7\xe2\x86\x93"
       "a",
       {glyph(1), glyph(3), glyph(20), glyph(21), glyph(25), key('a')}},
      {"glyphs of codes 7-13 and 26-31 are refused",
       "\xe2\x80\xa2\xe2\x97\x98\xe2\x99\xaa\xe2\x86\x92\xe2\x86\x90\xe2\x96\xbc"
       "a",
       {refused(), refused(), refused(), refused(), refused(), refused(), key('a')}},
      {"house glyph is code 127", "\xe2\x8c\x82", {key(127)}},
      {"character the code page lacks is refused",
       "\xe2\x82\xac"
       "a",
       {refused(), key('a')}},
      {"four-byte character is refused", "\xf0\x9f\x98\x80", {refused()}},
      {"stray continuation byte refused",
       "\x80"
       "a",
       {refused(), key('a')}},
      {"each invalid lead byte refused",
       "\xff\xc0\xc1"
       "a",
       {refused(), refused(), refused(), key('a')}},
      {"Latin-1 letter before ASCII refused",
       "\xe9"
       "t",
       {refused(), key('t')}},
      {"Latin-1 letter alone refused at the timeout", "\xe9", {refused()}},
      {"lead byte without continuation refused",
       "\xc3"
       "a",
       {refused(), key('a')}},
      {"overlong form refused", "\xe0\x80\xafx", {refused(), key('x')}},
      {"surrogate refused", "\xed\xa0\x80x", {refused(), key('x')}},
      {"truncated at the timeout refused", "x\xe2\x96", {key('x'), refused()}},
      {"Alt with a non-ASCII letter has no code", "\x1b\xc3\xa9x", keys_of("x")},
  });
}

// e then U+0301, as a keyboard or a paste may send a letter apart from its
// mark: one letter where the code page has it, composed as the import does.
TEST(KeyDecoder, AMarkAfterALetterMakesOneLetter) {
  const std::string acute = "\xcc\x81", diaeresis = "\xcc\x88", tilde = "\xcc\x83";
  // In the byte by byte run the letter is already in the event list when its mark arrives. The
  // expected lists hold the composed code alone, so the decoder has to replace that last event and
  // not append to it.
  check_cases({
      {"e and the acute are \xc3\xa9", "e" + acute, {key(0x82)}},
      {"capital E and the acute are \xc3\x89", "E" + acute, {key(0x90)}},
      {"a and the diaeresis are \xc3\xa4, n and the tilde \xc3\xb1",
       "a" + diaeresis + "n" + tilde,
       {key(0x84), key(0xa4)}},
      {"only the letter before joins", "ee" + acute, {key('e'), key(0x82)}},
      {"x and the acute make nothing: refused", "x" + acute, {key('x'), refused()}},
      {"a mark alone is refused", acute + "a", {refused(), key('a')}},
      {"a second mark that makes nothing more is refused",
       "e" + acute + acute,
       {key(0x82), refused()}},
      {"\xc3\xbc with the acute is a letter code page 437 lacks",
       "u" + diaeresis + acute,
       {key(0x81), refused()}},
      {"after another key the mark has no letter",
       "e\x1b[D" + acute,
       {key('e'), ext(scan::left), refused()}},
  });
}

// The letter already went to the queue: the line editor is asked to replace it.
TEST(KeyDecoder, AMarkAfterALetterTakenAlreadyAsksForTheLettersPlace) {
  struct PageCase {
    const char* page;
    std::string letter;
    std::string mark;
    std::vector<KeyEvent> expected;
  };
  // composed_key carries both the letter to be replaced and the new code. Where the page lacks the
  // composed letter the mark is refused, and the letter already delivered stands.
  const PageCase cases[] = {
      {"437", "e", "\xcc\x81", {{KeyEvent::Kind::key, composed_key('e', 0x82)}}},
      {"852", "o", "\xcc\x8b", {{KeyEvent::Kind::key, composed_key('o', 0x8b)}}},  // \xc5\x91
      {"437", "o", "\xcc\x8b", {refused()}},  // \xc5\x91 lacking
      {"866", "e", "\xcc\x81", {refused()}},  // \xc3\xa9 lacking
  };
  for (const PageCase& c : cases) {
    KeyDecoder decoder(*code_page_named(c.page));
    std::vector<KeyEvent> events;
    decoder.feed(c.letter, events);
    // The letter has to come out at once, without waiting for a possible mark.
    ASSERT_EQ(events.size(), 1u);
    // Clearing the list plays the part of the queue that took the letter. Were it left in, the
    // decoder would find the e there and replace it with the plain key 0x82, as in the test above.
    events.clear();
    decoder.feed(c.mark, events);
    decoder.flush(events);
    EXPECT_EQ(events, c.expected) << c.page << " " << c.letter;
  }
}

// The same character depends on the page: the euro sign is 0xd5 in 858 and refused in 850. The
// section sign has the letter code 0xf5 in 850, so it is a plain key there, while code page 437
// gives it as the typed glyph 21.
TEST(KeyDecoder, CharactersAreCodesOfTheChosenCodePage) {
  struct PageCase {
    const char* page;
    std::string typed;
    std::vector<KeyEvent> expected;
  };
  const PageCase cases[] = {
      {"865", "\xc3\xb8\xc3\x86", {key(0x9b), key(0x92)}},      // øÆ
      {"852", "\xc5\x81\xc5\xba", {key(0x9d), key(0xab)}},      // Łź
      {"866", "\xd0\x9c\xd0\xb0", {key(0x8c), key(0xa0)}},      // Ма
      {"858", "\xe2\x82\xac", {key(0xd5)}},                     // €
      {"850", "\xe2\x82\xac\xc2\xa7", {refused(), key(0xf5)}},  // € lacking, § a letter
      {"866", "\xc3\xa9\xe2\x96\x88", {refused(), key(219)}},   // é lacking, the block kept
  };
  for (const PageCase& c : cases) {
    KeyDecoder decoder(*code_page_named(c.page));
    std::vector<KeyEvent> events;
    decoder.feed(c.typed, events);
    decoder.flush(events);
    EXPECT_EQ(events, c.expected) << c.page;
  }
}

TEST(KeyDecoder, SequenceSplitAcrossFeedsIsKept) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("a\x1b[1;", events);
  EXPECT_EQ(events, keys_of("a"));
  EXPECT_TRUE(decoder.pending());
  // The first two bytes finish ESC [1;5D, which is Ctrl-Left, and E2 opens a three-byte character
  // that is held in turn.
  decoder.feed("5D\xe2", events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{key('a'), ext(scan::ctrl_left)}));
  EXPECT_TRUE(decoder.pending());
  decoder.feed("\x96\x88", events);
  // The last byte completes the character by itself; no flush is needed to release it.
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(events.back(), key(219));
}

TEST(KeyDecoder, EscThenTimeoutThenKeyIsEscAndTheKey) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  // The flush settles the Esc as key 27. The [A fed afterwards is then plain text and no longer
  // the Up key.
  decoder.flush(events);
  decoder.feed("[A", events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{key(27), key('['), key('A')}));
}

TEST(KeyDecoder, LoneEscBeforeNextKeyInOneFeedIsAltKey) {
  // The two chunks are fed apart but with no flush between them, so the Esc is still held when x
  // arrives and both become Alt-X, 45.
  EXPECT_EQ(decode({"\x1b", "x"}), (std::vector<KeyEvent>{ext(45)}));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedWhole) {
  std::string garbage = "\x1b[" + std::string(100, '1');
  // The x is the final byte of the overlong sequence and goes with it; y is the first byte after
  // its end.
  EXPECT_EQ(decode({garbage + "xy"}), keys_of("y"));
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed(garbage, events);
  // Having too many bytes doesn't end the sequence. If the decoder gave up here, the digits still
  // to come would be taken for typed text.
  EXPECT_TRUE(decoder.pending()) << "the rest of it is dropped too, until a pause";
  decoder.flush(events);
  EXPECT_FALSE(decoder.pending());
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace kinroll::model
