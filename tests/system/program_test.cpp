// The endings of a program, run on the scripted terminal: the failure report,
// the break ending, the quiet ends, and the report handed on to the terminal.
#include "system/program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <new>
#include <regex>
#include <source_location>
#include <stdexcept>
#include <vector>

#include "model/failure.h"
#include "system/line_input.h"
#include "tests/support/picture.h"
#include "tests/support/scripted_terminal.h"

namespace {

using kinroll::system::Console;
using testing_support::screen_picture;
using testing_support::ScriptedTerminal;

// The exit status of each ending, in one place.
constexpr int kNormalEndStatus = 0;
constexpr int kFailureStatus = 1;
// 128 + 2, the status a shell gives a command ended by SIGINT.
constexpr int kBreakStatus = 130;
// The same value as a failure, so the status can't tell the two apart; the farewell can, being
// empty at the end of input and the report after a failure.
constexpr int kEndOfInputStatus = 1;
int signal_status(int signal_number) { return 128 + signal_number; }

// A call site on line 66 of address_book.cpp, which reports as 7CF2:0042;
// defined at the end of the file with #line.
std::source_location save_call();
constexpr const char* kSaveCallReport = "Disk full in module KINROLL  at address 7CF2:0042";

// What the program has drawn when it fails: a word in light cyan at row 5.
void draw_saving(Console& console) {
  // Colour 11 on 0 shows as attribute 0B in the pictures, and column 10 leaves nine blanks before
  // the word. The cursor ends at row 5, column 16.
  console.set_color(11, 0);
  console.locate(5, 10);
  console.print_inline("SAVING");
}

// The address book failing with a full disk after drawing that word.
int fail_while_saving(ScriptedTerminal& terminal) {
  return kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    draw_saving(console);
    kinroll::model::fail("Disk full", save_call());
  });
}

TEST(FailureEnding, ReportsOnTheNextRowThenWaitsForOneKey) {
  ScriptedTerminal terminal;
  terminal.type("x");
  terminal.type("y");
  int status = fail_while_saving(terminal);
  EXPECT_EQ(status, kFailureStatus);
  // The picture gives the text of rows 4 to 10, then the same rows as attribute letters, with a
  // dot for 07. The report and the key request keep the program's colour 0B.
  EXPECT_EQ(screen_picture(terminal.shown(), 4, 10), R"(text:
04|
05|         SAVING
06|Disk full in module KINROLL  at address 7CF2:0042
07|
08|Hit any key to return to system
09|
10|
attributes: .=07 a=0B
04|
05|.........aaaaaa
06|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
07|
08|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
09|
10|
cursor 9,1
)");
  EXPECT_EQ(terminal.unread_chunks(), 1u) << "one key ends the wait, the next stays unread";
  EXPECT_TRUE(terminal.finished());
  EXPECT_EQ(terminal.farewell(), kSaveCallReport) << "repeated where it stays visible";
}

TEST(FailureEnding, KeysTypedBeforeTheReportAreDiscarded) {
  ScriptedTerminal terminal;
  terminal.type("abc");
  terminal.type("x");
  terminal.type("y");
  kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    console.wait_for_key();  // takes the a; b and c stay queued
    kinroll::model::fail("Disk full", save_call());
  });
  // Of the three chunks, the program's own wait read abc and the wait after the report read x,
  // leaving y. Had the queued b ended that wait, x and y would both remain and the count would be
  // 2.
  EXPECT_EQ(terminal.unread_chunks(), 1u) << "b and c went unread, the x ended the wait";
}

// The report is still drawn and repeated as the farewell; the key request and its wait are left
// out, so the typed x stays unread.
TEST(FailureEnding, WithoutAPersonThereIsNoKeyWait) {
  ScriptedTerminal terminal(/*interactive=*/false);
  terminal.type("x");
  int status = fail_while_saving(terminal);
  EXPECT_EQ(status, kFailureStatus);
  EXPECT_EQ(screen_picture(terminal.shown(), 5, 8), R"(text:
05|         SAVING
06|Disk full in module KINROLL  at address 7CF2:0042
07|
08|
attributes: .=07 a=0B
05|.........aaaaaa
06|aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
07|
08|
cursor 7,1
)");
  EXPECT_EQ(terminal.unread_chunks(), 1u);
  EXPECT_EQ(terminal.farewell(), kSaveCallReport);
}

// Three line ends move the screen up: after the report, after the empty row and after the key
// request. So LAST goes from row 24 to 21, the report from 25 to 22, and TOP leaves the screen.
TEST(FailureEnding, BelowRow25TheWholeScreenMovesUp) {
  ScriptedTerminal terminal;
  terminal.type("x");
  kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    console.print_inline("TOP");
    console.locate(24, 1);
    console.print_inline("LAST");
    kinroll::model::fail("Disk full", save_call());
  });
  // The report goes to row 25; each row after it moves everything up by one.
  EXPECT_EQ(screen_picture(terminal.shown()), R"(text:
01|
02|
03|
04|
05|
06|
07|
08|
09|
10|
11|
12|
13|
14|
15|
16|
17|
18|
19|
20|
21|LAST
22|Disk full in module KINROLL  at address 7CF2:0042
23|
24|Hit any key to return to system
25|
attributes: all 07
cursor 25,1
)");
}

// Nothing is typed, so the wait after the report meets the end of input, and run_program must
// still return. Row 1 is blank because the report moves down a row even when nothing was printed.
TEST(FailureEnding, EndOfInputDuringTheKeyWaitStillEnds) {
  ScriptedTerminal terminal;
  int status = kinroll::system::run_program(terminal, "KINRANK ", [](Console&) {
    kinroll::model::fail("Input past end of file", save_call());
  });
  EXPECT_EQ(status, kFailureStatus);
  EXPECT_EQ(screen_picture(terminal.shown(), 1, 4), R"(text:
01|
02|Input past end of file in module KINRANK  at address 7CF2:0042
03|
04|Hit any key to return to system
attributes: all 07
cursor 5,1
)");
  EXPECT_TRUE(terminal.finished());
}

// A full eight-character name leaves one space before "at", where the padded KINROLL shows two.
TEST(FailureEnding, ModuleNameFillsItsEightCharacters) {
  ScriptedTerminal terminal(/*interactive=*/false);
  kinroll::system::run_program(terminal, "OWNLABEL",
                               [](Console&) { kinroll::model::fail("Disk full", save_call()); });
  EXPECT_EQ(terminal.farewell(), "Disk full in module OWNLABEL at address 7CF2:0042");
}

TEST(FailureEnding, MemoryRunningOutIsOutOfStringSpace) {
  ScriptedTerminal terminal(/*interactive=*/false);
  int status =
      kinroll::system::run_program(terminal, "KINROLL ", [](Console&) { throw std::bad_alloc(); });
  EXPECT_EQ(status, kFailureStatus);
  // bad_alloc carries no source location, so there is no call site to compare with and the pattern
  // checks just the shape of the address.
  EXPECT_TRUE(std::regex_match(
      terminal.farewell(),
      std::regex("Out of string space in module KINROLL  at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << terminal.farewell();
}

// Whatever reaches the top ends with a report, never with a raw terminal.
TEST(FailureEnding, AnyOtherExceptionIsAFailureToo) {
  struct Case {
    std::function<void()> thrower;
    const char* message;
  };
  // length_error is itself a logic_error, so it has to be recognised before the general case, or
  // the first two rows couldn't give different messages. The exceptions' own texts don't appear in
  // the report.
  const Case cases[] = {
      {[] { throw std::length_error("too long"); }, "Out of string space"},
      {[] { throw std::logic_error("a broken invariant"); }, "Illegal function call"},
      {[] { throw std::runtime_error("anything"); }, "Illegal function call"},
      {[] { throw 42; }, "Illegal function call"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal(/*interactive=*/false);
    int status = kinroll::system::run_program(terminal, "KINROLL ", [&](Console&) { c.thrower(); });
    EXPECT_EQ(status, kFailureStatus);
    EXPECT_TRUE(terminal.finished());
    EXPECT_TRUE(std::regex_match(
        terminal.farewell(), std::regex(std::string(c.message) +
                                        " in module KINROLL  at address [0-9A-F]{4}:[0-9A-F]{4}")))
        << terminal.farewell();
  }
}

// The program fails with the key line still on, so the ending has to switch it off and leave row
// 25 blank. With no key request the cursor stops at row 3, below the report on row 2.
TEST(FailureEnding, TurnsTheFunctionKeyLineOff) {
  ScriptedTerminal terminal(/*interactive=*/false);
  kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    console.screen().set_function_key_line(true);
    kinroll::model::fail("Disk full", save_call());
  });
  EXPECT_FALSE(terminal.shown().function_key_line());
  EXPECT_EQ(screen_picture(terminal.shown(), 25, 25), R"(text:
25|
attributes: all 07
cursor 3,1
)");
}

// Unlike a failure, a break leaves no empty row before the key request. All three chunks are
// consumed: abc and the Ctrl+C byte by input_line, k by the key request.
TEST(BreakEnding, KeyRequestOnTheRowBelowBreakWithoutAReport) {
  ScriptedTerminal terminal;
  terminal.type("abc");
  terminal.type("\x03");
  terminal.type("k");
  int status = kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    console.locate(8, 50);
    kinroll::system::input_line(console, "");
  });
  EXPECT_EQ(status, kBreakStatus);
  EXPECT_EQ(screen_picture(terminal.shown(), 7, 11), R"(text:
07|
08|                                                 ? abc*Break*
09|Hit any key to return to system
10|
11|
attributes: all 07
cursor 10,1
)");
  EXPECT_EQ(terminal.unread_chunks(), 0u) << "the key request took the key";
  EXPECT_EQ(terminal.farewell(), "*Break*");
}

TEST(BreakEnding, WithoutAPersonThereIsNoKeyRequest) {
  ScriptedTerminal terminal(/*interactive=*/false);
  terminal.type("abc\x03");
  kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    console.locate(8, 50);
    kinroll::system::input_line(console, "");
  });
  EXPECT_EQ(screen_picture(terminal.shown(), 8, 9), R"(text:
08|                                                 ? abc*Break*
09|
attributes: all 07
cursor 9,1
)");
  EXPECT_EQ(terminal.farewell(), "*Break*");
}

TEST(NormalEnd, LeavesTheClearedScreenAndNoFarewell) {
  ScriptedTerminal terminal;
  terminal.type("x");
  int status = kinroll::system::run_program(terminal, "KINRANK ", [](Console& console) {
    console.print_line("Done");
    console.screen().set_function_key_line(true);
    console.clear_screen();
  });
  EXPECT_EQ(status, kNormalEndStatus);
  EXPECT_FALSE(terminal.shown().function_key_line());
  // A default Screen serves as the expected picture, so text, attributes and cursor are compared
  // in one go.
  EXPECT_EQ(screen_picture(terminal.shown()), screen_picture(kinroll::model::Screen{}))
      << "blank, row 25 included, the cursor at row 1, column 1";
  EXPECT_EQ(terminal.unread_chunks(), 1u) << "no key wait";
  EXPECT_TRUE(terminal.finished());
  EXPECT_EQ(terminal.farewell(), "");
}

TEST(EndOfInput, EndsQuietlyWithTheScreenAsItWas) {
  ScriptedTerminal terminal;
  int status = kinroll::system::run_program(terminal, "KINROLL ", [](Console& console) {
    draw_saving(console);
    // No key was scripted, so this wait meets the end of input and the body goes no further: the
    // cursor stays at 5,16, right after SAVING.
    console.wait_for_key();
    console.print_inline("never");
  });
  EXPECT_EQ(status, kEndOfInputStatus);
  EXPECT_EQ(screen_picture(terminal.shown(), 5, 6), R"(text:
05|         SAVING
06|
attributes: .=07 a=0B
05|.........aaaaaa
06|
cursor 5,16
)");
  EXPECT_TRUE(terminal.finished());
  EXPECT_EQ(terminal.farewell(), "");
}

TEST(SignalEnding, EndsAtOnceWithTheSignalsStatus) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ScriptedTerminal terminal;
    // The signal ends the program's wait. The x stays unread, which shows that neither that wait
    // nor a closing key request took it.
    terminal.signal(signal_number);
    terminal.type("x");
    int status = kinroll::system::run_program(terminal, "OWNLABEL", [](Console& console) {
      draw_saving(console);
      console.wait_for_key();
      console.print_inline("never");
    });
    // SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
    EXPECT_EQ(status, signal_status(signal_number));
    EXPECT_EQ(terminal.farewell(), "");
    EXPECT_EQ(terminal.unread_chunks(), 1u);
    EXPECT_EQ(testing_support::text_rows(testing_support::picture_of(terminal.shown()), 5, 5),
              "05|         SAVING\n");
  }
}

// The code location: source file number, then line, as two groups of four
// capital hex digits.
struct LocationCase {
  const char* rule;
  std::source_location at;
  const char* location;
};

// Call sites placed with #line: defined at the end of the file, where the
// #line directives cannot disturb the rest.
std::vector<LocationCase> location_cases();

TEST(FormatLocation, IsTheFileNumberAndTheLine) {
  for (const LocationCase& c : location_cases()) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(kinroll::model::format_location(c.at), c.location);
  }
}

TEST(FailureReport, NamesMessageModuleAndLocation) {
  EXPECT_EQ(kinroll::model::failure_report("Disk full", "KINROLL ", location_cases()[1].at),
            "Disk full in module KINROLL  at address 7CF2:ABCD");
}

// Nothing but these two may follow: their lines and files are made up.
// clang-format off: each call must stay on the line after its #line.
std::vector<LocationCase> location_cases() {
  // 43981 is ABCD in hex, and 109517 is 65536 + 43981, hex 1ABCD, of which ABCD is kept. The first
  // group follows the file name alone: 7CF2 with or without a folder, other numbers for sorter.cpp
  // and return_address.cpp.
  return {
#line 1 "address_book.cpp"
      {"line 1 of a file", std::source_location::current(), "7CF2:0001"},
#line 43981 "address_book.cpp"
      {"hex digits are capitals", std::source_location::current(), "7CF2:ABCD"},
#line 65535 "address_book.cpp"
      {"the last line of four digits", std::source_location::current(), "7CF2:FFFF"},
#line 109517 "address_book.cpp"
      {"a line above FFFF keeps its last four digits", std::source_location::current(),
       "7CF2:ABCD"},
#line 43981 "addressbook/address_book.cpp"
      {"the folder does not count", std::source_location::current(), "7CF2:ABCD"},
#line 43981 "sorter.cpp"
      {"another file has another number", std::source_location::current(), "FCFB:ABCD"},
#line 43981 "return_address.cpp"
      {"and a third one its own", std::source_location::current(), "3513:ABCD"},
  };
}
// clang-format on

#line 66 "address_book.cpp"
std::source_location save_call() { return std::source_location::current(); }

}  // namespace
