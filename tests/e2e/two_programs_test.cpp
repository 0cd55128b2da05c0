// Two of the programs in one folder at once, each in its own pty: the one that
// came second may look, but a change that would undo the other's ends with
// "Permission denied" before anything changes, before its user types anything
// for it, and nothing is ever lost. The return address is locked apart from
// the records: the address book only reads it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Record kAnn = person("ANN", "1/1/1950");

void type_line(PtySession& session, std::string_view text) {
  session.send(std::string(text) + "\r");
}
const Record kBob = person("BOB", "2/2/1960");
// The line after a refusal when another program saved the file since this one read it.
const std::string kChanged = "kinroll: kinroll.fls changed since it was read; start again";

class TwoPrograms : public testing::Test {
 protected:
  void SetUp() override { write_file(directory_ / "kinroll.fls", record_file({kBob, kAnn})); }

  std::unique_ptr<PtySession> start(const std::string& program) {
    Launch launch;
    launch.program = program;
    launch.directory = directory_.path();
    launch.environment = environment_;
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
  // The failure report, a key, and the end with status 1; the shell then
  // shows the report and the line that says why (durability rule 8,
  // system/README.md).
  static void refused(PtySession& session, std::string_view module_name, const std::string& why) {
    EXPECT_TRUE(wait_for_anywhere(session, report_start("Permission denied", module_name)));
    EXPECT_TRUE(wait_for_anywhere(session, "Hit any key to return to system"));
    session.send(" ");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 1);
    EXPECT_EQ(describe(session.current_termios()), describe(session.initial_termios()));
    EXPECT_THAT(after_the_alternate_screen(session),
                testing::MatchesRegex(".*Permission denied in module [^\r]*\r\n" + why + "\r\n"));
  }
  // The line of a refusal while the other program runs.
  static std::string in_use(const std::string& program, const std::string& file,
                            const PtySession& holder, const std::string& holder_name) {
    return program + ": " + file + " is in use by " + holder_name + " \\(pid " +
           std::to_string(holder.pid()) + "\\)";
  }
  static void leave(PtySession& session) {
    session.send("9\r");
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 0);
  }
  std::string records() const { return read_file(directory_ / "kinroll.fls"); }
  // A mode that changes the records, refused at once: no question of it is asked.
  static void refused_at_mode(PtySession& session, const std::string& mode,
                              const std::string& why) {
    type_line(session, mode);
    refused(session, "KINROLL ", why);
    for (const char* question : {"ENTER NAME? ", "INPUT THE FILE TO BE"}) {
      EXPECT_FALSE(wait_for_anywhere(session, question, milliseconds(0))) << "mode " << mode;
    }
  }

  TempDirectory directory_;
  std::vector<std::string> environment_;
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
  refused_at_mode(*second, "3", in_use("kinroll", "kinroll.fls", *first, "kinroll"));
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
  refused_at_mode(*second, "3", kChanged);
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
  refused(*kinrank, "KINRANK ", in_use("kinrank", "kinroll.fls", *kinroll, "kinroll"));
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
  refused_at_mode(*kinroll, "3", kChanged);
  EXPECT_EQ(records(), record_file({kAnn, kBob}));
}

// Revising and deleting are refused as adding is, whatever the name asked for.
TEST_F(TwoPrograms, SecondKinrollIsRefusedAtEachChangingModeBeforeItsFirstQuestion) {
  std::unique_ptr<PtySession> first = kinroll_at_menu();
  for (const char* mode : {"3", "4", "5"}) {
    std::unique_ptr<PtySession> second = kinroll_at_menu();
    refused_at_mode(*second, mode, in_use("kinroll", "kinroll.fls", *first, "kinroll"));
  }
  EXPECT_EQ(records(), record_file({kBob, kAnn}));
  leave(*first);
}

// Takes each job on stdin into $PRINTED/jobN, as a raw queue's lp would.
constexpr std::string_view kRecordingLp = R"(#!/bin/sh
n=1
while [ -e "$PRINTED/job$n" ]; do n=$((n+1)); done
exec /bin/cat > "$PRINTED/job$n"
)";

void answer_address(PtySession& session, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_TRUE(session.wait_for_quiet());
    type_line(session, line);
  }
}

// The address book only reads the return address, so OWNLABEL may replace
// it meanwhile; the next envelope is addressed from the new one.
TEST_F(TwoPrograms, OwnlabelWhileKinrollIsOpenIsUsedForTheNextEnvelope) {
  write_file(directory_ / "kinroll.fl2", "OLD\r\nOLD\r\nOLD\r\n");
  fs::create_directory(directory_ / "bin");
  fs::create_directory(directory_ / "printed");
  write_file(directory_ / "bin" / "lp", kRecordingLp);
  fs::permissions(directory_ / "bin" / "lp", fs::perms(0755));
  environment_ = {"PATH=" + (directory_ / "bin").string() + ":/usr/bin:/bin",
                  "PRINTED=" + (directory_ / "printed").string()};
  std::unique_ptr<PtySession> kinroll = kinroll_at_menu();
  std::unique_ptr<PtySession> ownlabel = start(OWNLABEL_BINARY);
  answer_address(*ownlabel, {"ME", "1 ROAD", "TOWN"});
  EXPECT_TRUE(ownlabel->wait_for_text(19, 4, "Press Any Key"));
  ownlabel->send(" ");
  ASSERT_TRUE(ownlabel->wait_for_exit());
  EXPECT_EQ(ownlabel->exit_status(), 0);
  EXPECT_EQ(read_file(directory_ / "kinroll.fl2"), "ME\r\n1 ROAD\r\nTOWN\r\n");

  type_line(*kinroll, "6");
  EXPECT_TRUE(wait_for_anywhere(*kinroll, "INPUT THE NAME TO BE RECALLED? "));
  type_line(*kinroll, "ANN");
  EXPECT_TRUE(wait_for_anywhere(*kinroll, "ANN"));
  EXPECT_TRUE(kinroll->wait_for_quiet());
  type_line(*kinroll, "Y");
  EXPECT_TRUE(wait_for_anywhere(*kinroll, "INPUT F for free matter"));
  type_line(*kinroll, "");
  EXPECT_TRUE(wait_for_anywhere(*kinroll, "PRESS ANY KEY"));
  std::string job = read_file(directory_ / "printed" / "job1");
  EXPECT_TRUE(job.starts_with("ME\r\n1 ROAD\r\nTOWN\r\n")) << testing::PrintToString(job);
  kinroll->signal(SIGTERM);
  ASSERT_TRUE(kinroll->wait_for_exit());
}

TEST_F(TwoPrograms, ASecondOwnlabelIsRefusedBeforeItsFirstQuestion) {
  write_file(directory_ / "kinroll.fl2", "OLD\r\nOLD\r\nOLD\r\n");
  std::unique_ptr<PtySession> first = start(OWNLABEL_BINARY);
  EXPECT_TRUE(first->wait_for_quiet());
  std::unique_ptr<PtySession> second = start(OWNLABEL_BINARY);
  // Before its first question: nothing is typed for nothing.
  refused(*second, "OWNLABEL", in_use("ownlabel", "kinroll.fl2", *first, "ownlabel"));
  EXPECT_FALSE(wait_for_anywhere(*second, "Enter Your Name", milliseconds(0)));
  EXPECT_EQ(read_file(directory_ / "kinroll.fl2"), "OLD\r\nOLD\r\nOLD\r\n");
  first->signal(SIGTERM);
  ASSERT_TRUE(first->wait_for_exit());
}

}  // namespace
}  // namespace e2e
