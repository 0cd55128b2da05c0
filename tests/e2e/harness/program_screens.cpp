/*
 * Runs a program in a pseudo-terminal and checks its screens, its failure report and the state it
 * leaves the terminal in. The fixture's start() must come first, since the checks read the session
 * it creates. Screens are awaited live, while last_drawn_screen replays recorded output, for
 * pictures that are gone once the program has left the alternate screen.
 */
#include "tests/e2e/harness/program_screens.h"

#include <regex>

#include "tests/support/vterm_picture.h"

namespace e2e::programs {
namespace {

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

}  // namespace

ExpectedScreen frame() {
  ExpectedScreen screen;
  std::string band;
  for (int i = 0; i < 80; ++i) band += "█";
  for (int row : {1, 2, 3, 24}) screen.put(row, 1, band, kGreen);
  for (int row = 4; row <= 23; ++row) screen.put(row, 1, "██", kGreen).put(row, 79, "██", kGreen);
  return screen.cursor_hidden();
}

testing_support::Picture last_drawn_screen(const std::string& raw_output) {
  testing_support::VirtualTerminal terminal;
  // Stops just before the last switch back, so the replay still shows the alternate screen.
  // Without that sequence rfind gives npos and the whole output is replayed.
  terminal.feed(raw_output.substr(0, raw_output.rfind(kLeaveAlternateScreen)));
  return terminal.picture();
}

PtySession& ProgramTest::start(std::string program, std::vector<std::string> environment) {
  Launch launch;
  launch.program = std::move(program);
  launch.environment = std::move(environment);
  launch.directory = directory_.path();
  session_ = std::make_unique<PtySession>(launch);
  return *session_;
}

testing::AssertionResult ProgramTest::at_screen(const ExpectedScreen& expected) {
  return session_->wait_for_screen(screen_text(expected.picture()));
}

testing::AssertionResult ProgramTest::ends_cleanly() {
  // The exit comes first because waiting for it also reads the remaining output, on which the
  // screen and cursor checks below depend.
  testing::AssertionResult ended = session_->wait_for_exit();
  if (!ended) return ended;
  if (session_->exit_status() != 0) {
    return testing::AssertionFailure() << "exit status " << session_->exit_status();
  }
  if (session_->alternate_screen()) return testing::AssertionFailure() << "still on alt screen";
  if (!session_->cursor_visible()) return testing::AssertionFailure() << "cursor hidden";
  if (describe(session_->current_termios()) != describe(session_->initial_termios())) {
    return testing::AssertionFailure() << "terminal settings not restored:\n"
                                       << describe(session_->current_termios());
  }
  return testing::AssertionSuccess();
}

std::string ProgramTest::report_at(int row) { return cells_text(session_->picture(), row, 1, 78); }

testing::AssertionResult ProgramTest::shows_failure(int row, std::string_view module_name,
                                                    std::string_view message) {
  // The report is read only after the key request two rows below it has appeared.
  testing::AssertionResult shown = session_->wait_for_text(row + 2, 1, kHitAnyKey);
  if (!shown) return shown;
  // The module name goes into the pattern as it stands, padding included: "KINROLL " needs two
  // spaces before "at", as in "Bad record count in module KINROLL  at address 0123:ABCD".
  const std::regex report_line("(.+) in module " + std::string(module_name) +
                               " at address [0-9A-F]{4}:[0-9A-F]{4}");
  // Has to be a named string, because match keeps iterators into it.
  std::string report = report_at(row);
  std::smatch match;
  if (!std::regex_match(report, match, report_line)) {
    return testing::AssertionFailure() << "report line " << row << ": " << report;
  }
  if (!message.empty() && match[1].str() != message) {
    return testing::AssertionFailure() << "message: " << match[1] << ", expected " << message;
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e::programs
