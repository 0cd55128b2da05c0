#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/expected_screen.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/pty_session.h"

// What the sorter and the return-address maker show, and a fixture that runs
// either of them.
namespace e2e::programs {

inline constexpr int kGreen = 2;
inline constexpr int kWhite = 15;
inline constexpr int kBlinkingWhite = 31;

// The green bands of rows 1-3 and 24 and the two block columns on each side.
ExpectedScreen frame();

// The last picture the program drew before it left the alternate screen.
testing_support::Picture last_drawn_screen(const std::string& raw_output);

class ProgramTest : public testing::Test {
 protected:
  PtySession& start(std::string program, std::vector<std::string> environment = {});
  testing::AssertionResult at_screen(const ExpectedScreen& expected);
  // Exit status 0 and the terminal as it was found.
  testing::AssertionResult ends_cleanly();
  // The failure report at (row, 1) and the key request two rows below; the
  // report's message must be message (any message when it is empty).
  testing::AssertionResult shows_failure(int row, std::string_view module_name,
                                         std::string_view message);
  // The report line at row, read from the screen up to the side frame, which
  // stays in columns 79-80 behind a short report.
  std::string report_at(int row);

  TempDirectory directory_;
  std::unique_ptr<PtySession> session_;
};

}  // namespace e2e::programs
