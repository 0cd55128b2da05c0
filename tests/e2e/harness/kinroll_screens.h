#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/expected_screen.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/pty_session.h"

// The address book's fixed screens and a fixture that runs it.
namespace e2e::kinroll {

// Sample records: two whose names begin alike, and one other.
inline const Record kSmithJohn = {"SMITH JOHN", "12 HIGH ST", "SPRINGFIELD IL 62701", "3/14/1950",
                                  "555-0142"};
inline const Record kJonesAmy = {"JONES AMY", "4 LOW RD", "SHELBYVILLE IL 62565", "7/4/1961",
                                 "555-0177"};
inline const Record kSmithersAnn = {"SMITHERS ANN", "9 MILL LN", "CAPITAL CITY IL 62702",
                                    "11/30/1972", "555-0190"};

inline constexpr int kGreen = 2;
inline constexpr int kCyan = 11;
inline constexpr int kWhite = 15;
inline constexpr std::string_view kBlock = "█";
// A day on which no test record has its birthday.
inline constexpr std::string_view kPlainDay = "2026-01-15 10:00:00";

// The other text colour.
int other(int color);

// The bands of rows 1-3 and 24, the side frame of rows 3-24 and the title line.
ExpectedScreen frame();
// The frame with the seven title words at column 20, rows 8 to 14.
ExpectedScreen title_screen();
// The main menu in a colour, "? " at (8,50) and the cursor at (8,52).
ExpectedScreen menu(int color);
// A record's five fields at rows 8-12, column 20, and "PRESS ANY KEY".
ExpectedScreen record_screen(const Record& record, int color);

class KinrollTest : public testing::Test {
 protected:
  void write_records(const std::vector<Record>& records);
  std::string records_file() const { return read_file(directory_ / "kinroll.fls"); }
  std::string exit_copy() const { return read_file(directory_ / "kinroll.buf"); }

  // Starts the program on a day (kPlainDay unless told).
  PtySession& start(std::string_view day = kPlainDay, int rows = 25, int columns = 80);
  // Start-up through "Press Any Key" on a day without birthdays, up to the menu.
  PtySession& start_at_menu(int expected_color = kWhite);
  // Answers the menu and waits for the typed answer's echo first.
  void answer(std::string_view text);
  testing::AssertionResult at_screen(const ExpectedScreen& expected);
  // The program has ended with this exit status.
  testing::AssertionResult exits_with(int status);
  testing::AssertionResult exits_normally() { return exits_with(0); }

  std::string program_ = KINROLL_BINARY;  // what start() runs
  TempDirectory directory_;
  std::vector<std::string> environment_;  // NAME=value entries for the next start
  std::string typed_ahead_;               // keys typed before the next start
  std::unique_ptr<PtySession> session_;
};

}  // namespace e2e::kinroll
