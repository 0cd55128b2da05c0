/*
 * Builds the address book's screens as expected pictures and runs the program against them. Each
 * screen starts from frame() and chains its own text onto it, and its text() is what the session
 * waits for. The fixture keeps one session at a time in session_, so start() or start_at_menu()
 * has to come before answer(), at_screen() and exits_with(), which use it unchecked.
 */
#include "tests/e2e/harness/kinroll_screens.h"

#include "tests/e2e/harness/keys.h"

namespace e2e::kinroll {

// kWhite (15) gives kCyan (11) and any other value gives kWhite, so applying it twice to either of
// the two returns it.
int other(int color) { return color == kWhite ? kCyan : kWhite; }

ExpectedScreen frame() {
  ExpectedScreen screen;
  std::string band;
  for (int i = 0; i < 80; ++i) band += kBlock;
  for (int row : {1, 2, 3, 24}) screen.put(row, 1, band, kGreen);
  for (int row = 3; row <= 24; ++row) {
    screen.put(row, 1, "██", kGreen).put(row, 79, "██", kGreen);
  }
  // Put after the band, as both cover row 2: the 19 characters take columns 32 to 50.
  return screen.put(2, 32, "***   KINROLL   ***", kWhite).cursor_hidden();
}

ExpectedScreen title_screen() {
  return frame()
      .put(8, 20, "Kinsfolk", kWhite)
      .put(9, 20, "In", kCyan)
      .put(10, 20, "Neat", kWhite)
      .put(11, 20, "Rolls", kCyan)
      .put(12, 20, "Of", kWhite)
      .put(13, 20, "Lasting", kCyan)
      .put(14, 20, "Letters", kWhite);
}

ExpectedScreen menu(int color) {
  return frame()
      .put(8, 20, "ENTER THE MODE NUMBER NEEDED", color)
      .put(11, 25, "1 = RECALL BY NAME", color)
      .put(13, 25, "2 = RECALL BY DATE", color)
      .put(15, 25, "3 = INPUT NEW FILE", color)
      .put(17, 25, "4 = REVISE FILE", color)
      .put(19, 25, "5 = DELETE FILE", color)
      .put(21, 25, "6 = address envelope", color)
      .put(23, 25, "9 = Exit", color)
      .put(8, 50, "? ", color)
      .cursor_at(8, 52);
}

ExpectedScreen record_screen(const Record& record, int color) {
  ExpectedScreen screen = frame();
  for (int field = 0; field < 5; ++field) screen.put(8 + field, 20, record[field], color);
  return screen.put(23, 20, "PRESS ANY KEY", color);
}

void KinrollTest::write_records(const std::vector<Record>& records) {
  write_file(directory_ / "kinroll.fls", record_file(records));
}

PtySession& KinrollTest::start(std::string_view day, int rows, int columns) {
  Launch launch;
  launch.program = program_;
  launch.directory = directory_.path();
  launch.fake_time = day;
  launch.rows = rows;
  launch.columns = columns;
  launch.environment = environment_;
  launch.typed_ahead = typed_ahead_;
  // The new session is built before the assignment destroys the old one, so a program still
  // running from an earlier start overlaps the new one briefly in the same folder. References
  // returned earlier dangle afterwards.
  session_ = std::make_unique<PtySession>(launch);
  return *session_;
}

PtySession& KinrollTest::start_at_menu(int expected_color) {
  PtySession& session = start();
  EXPECT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");
  EXPECT_TRUE(session.wait_for_screen(menu(expected_color).text()));
  return session;
}

void KinrollTest::answer(std::string_view text) {
  session_->send(text);
  session_->send(key::enter);
}

testing::AssertionResult KinrollTest::at_screen(const ExpectedScreen& expected) {
  return session_->wait_for_screen(expected.text());
}

testing::AssertionResult KinrollTest::exits_with(int status) {
  testing::AssertionResult ended = session_->wait_for_exit();
  // A timeout is passed on as it is, so a hang reads differently from a wrong status.
  if (!ended) return ended;
  if (session_->exit_status() != status) {
    return testing::AssertionFailure()
           << "exit status " << session_->exit_status() << ", expected " << status;
  }
  return testing::AssertionSuccess();
}

}  // namespace e2e::kinroll
