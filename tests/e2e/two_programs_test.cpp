// Two of the programs in one folder at once, each in its own pty: the one that
// came second may look, but a save that would undo the other's ends with
// "Permission denied" before anything changes, and nothing is ever lost.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

const Record kAnn = person("ANN", "1/1/1950");
const Record kBob = person("BOB", "2/2/1960");

class TwoPrograms : public testing::Test {
 protected:
  void SetUp() override { write_file(directory_ / "kinroll.fls", record_file({kBob, kAnn})); }

  std::unique_ptr<PtySession> start(const std::string& program) {
    Launch launch;
    launch.program = program;
    launch.directory = directory_.path();
    return std::make_unique<PtySession>(launch);
  }
  std::unique_ptr<PtySession> kinroll_at_menu() {
    std::unique_ptr<PtySession> session = start(KINROLL_BINARY);
    kinroll_to_menu(*session);
    return session;
  }

  static void add(PtySession& session, const Record& record) { kinroll_add(session, record); }
  static testing::AssertionResult back_at_menu(PtySession& session) {
    return session.wait_for_text(8, 20, "ENTER THE MODE NUMBER NEEDED");
  }
  // The failure report, a key, and the end with status 1.
  static void refused(PtySession& session, std::string_view module_name) {
    EXPECT_TRUE(wait_for_anywhere(session, report_start("Permission denied", module_name)));
    EXPECT_TRUE(wait_for_anywhere(session, "Hit any key to return to system"));
    session.send(" ");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 1);
    EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
  }
  static void leave(PtySession& session) {
    session.send("9\r");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 0);
  }
  std::string records() const { return read_file(directory_ / "kinroll.fls"); }

  TempDirectory directory_;
};

const Record kNew = {"NEW ONE", "9 NEW ST", "NEWTOWN", "3/3/1970", "555-0303"};
const Record kOther = {"OTHER ONE", "8 OTHER ST", "OTHERTOWN", "4/4/1980", "555-0404"};

TEST_F(TwoPrograms, SecondKinrollMayRecallButNotSave) {
  std::unique_ptr<PtySession> first = kinroll_at_menu();
  std::unique_ptr<PtySession> second = kinroll_at_menu();
  second->send("1\rANN\r");
  EXPECT_TRUE(second->wait_for_text(8, 20, "ANN"));
  second->send(" ");
  EXPECT_TRUE(wait_for_anywhere(*second, "PRESS ANY KEY"));
  second->send(" ");
  EXPECT_TRUE(back_at_menu(*second));
  add(*second, kOther);
  refused(*second, "KINROLL ");
  EXPECT_EQ(records(), record_file({kBob, kAnn}));

  add(*first, kNew);
  EXPECT_TRUE(back_at_menu(*first));
  EXPECT_EQ(records(), record_file({kBob, kAnn, kNew}));
  leave(*first);
}

TEST_F(TwoPrograms, SecondKinrollMayNotSaveOverWhatTheFirstSavedAfterItEnded) {
  std::unique_ptr<PtySession> first = kinroll_at_menu();
  std::unique_ptr<PtySession> second = kinroll_at_menu();
  add(*first, kNew);
  EXPECT_TRUE(back_at_menu(*first));
  leave(*first);
  // The lock is free now, but the second one's table misses the new record.
  add(*second, kOther);
  refused(*second, "KINROLL ");
  EXPECT_EQ(records(), record_file({kBob, kAnn, kNew}));
}

TEST_F(TwoPrograms, SecondKinrollSavesOnceTheFirstHasLeftWithoutAChange) {
  std::unique_ptr<PtySession> first = kinroll_at_menu();
  std::unique_ptr<PtySession> second = kinroll_at_menu();
  leave(*first);
  add(*second, kOther);
  EXPECT_TRUE(back_at_menu(*second));
  EXPECT_EQ(records(), record_file({kBob, kAnn, kOther}));
  leave(*second);
  EXPECT_EQ(read_file(directory_ / "kinroll.buf"), record_file({kBob, kAnn, kOther}));
}

TEST_F(TwoPrograms, ALockDiesWithAKilledProgram) {
  std::unique_ptr<PtySession> first = kinroll_at_menu();
  first->signal(SIGKILL);
  ASSERT_TRUE(first->wait_for_exit());
  std::unique_ptr<PtySession> second = kinroll_at_menu();
  add(*second, kOther);
  EXPECT_TRUE(back_at_menu(*second));
  EXPECT_EQ(records(), record_file({kBob, kAnn, kOther}));
  leave(*second);
}

TEST_F(TwoPrograms, KinrankWhileKinrollIsOpenIsRefused) {
  std::unique_ptr<PtySession> kinroll = kinroll_at_menu();
  std::unique_ptr<PtySession> kinrank = start(KINRANK_BINARY);
  EXPECT_TRUE(kinrank->wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
  kinrank->send(" ");
  refused(*kinrank, "KINRANK ");
  EXPECT_EQ(records(), record_file({kBob, kAnn}));

  add(*kinroll, kNew);
  EXPECT_TRUE(back_at_menu(*kinroll));
  EXPECT_EQ(records(), record_file({kBob, kAnn, kNew}));
  leave(*kinroll);
}

TEST_F(TwoPrograms, KinrollStartedWhileKinrankWaitsCannotUndoTheSort) {
  std::unique_ptr<PtySession> kinrank = start(KINRANK_BINARY);
  EXPECT_TRUE(kinrank->wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
  std::unique_ptr<PtySession> kinroll = kinroll_at_menu();
  kinrank->send(" ");
  EXPECT_TRUE(kinrank->wait_for_text(19, 4, "Press Any Key"));
  kinrank->send(" ");
  ASSERT_TRUE(kinrank->wait_for_exit());
  EXPECT_EQ(kinrank->exit_status(), 0);
  EXPECT_EQ(records(), record_file({kAnn, kBob}));
  add(*kinroll, kNew);
  refused(*kinroll, "KINROLL ");
  EXPECT_EQ(records(), record_file({kAnn, kBob}));
}

TEST_F(TwoPrograms, OwnlabelWhileKinrollIsOpenIsRefused) {
  write_file(directory_ / "kinroll.fl2", "OLD\r\nOLD\r\nOLD\r\n");
  std::unique_ptr<PtySession> kinroll = kinroll_at_menu();
  std::unique_ptr<PtySession> ownlabel = start(OWNLABEL_BINARY);
  for (const char* answer : {"ME", "1 ROAD", "TOWN"}) {
    EXPECT_TRUE(ownlabel->wait_for_quiet());
    ownlabel->send(std::string(answer) + "\r");
  }
  refused(*ownlabel, "OWNLABEL");
  EXPECT_EQ(read_file(directory_ / "kinroll.fl2"), "OLD\r\nOLD\r\nOLD\r\n");
  leave(*kinroll);
}

}  // namespace
}  // namespace e2e
