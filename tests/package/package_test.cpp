/*
 * Runs the packaged executables end to end, either in a terminal session or as a plain command,
 * and compares screens, output, exit status and data files with expected values. The terminal
 * tests alternate waiting for text with sending keys, so that each key goes out only after its
 * prompt has appeared. Input files are written before the program starts, because it reads them on
 * its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"
#include "tests/e2e/harness/program_screens.h"

// The three programs as the Debian package holds them, unpacked but not
// installed: linked with the shared C++ runtime and the platform's hardening.
namespace e2e {
namespace {

std::string packaged(const std::string& program) {
  return std::string(KINROLL_PACKAGE_ROOT) + "/usr/bin/" + program;
}

const Record kNewPerson = {"NEW PERSON", "9 OAK RD", "OGDENVILLE IL 62999", "5/7/1990", "555-0199"};

class PackagedAddressBookTest : public kinroll::KinrollTest {
 protected:
  // Set before each test body; the status test copies program_ into its Launch.
  void SetUp() override { program_ = packaged("kinroll"); }
};

TEST_F(PackagedAddressBookTest, RemindsAddsARecordAndLeavesWithTheExitCopy) {
  using namespace kinroll;
  write_records({kSmithJohn});
  PtySession& session = start("2026-03-14 10:00:00");
  ASSERT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session.send(" ");
  ASSERT_TRUE(at_screen(record_screen(kSmithJohn, kWhite)));
  session.send(" ");
  ASSERT_TRUE(at_screen(menu(kCyan)));

  answer("3");
  // The fields go out in the order kNewPerson lists them: name, street, city line, birth date,
  // phone. That order has to match the order in which the program asks.
  for (const std::string& field : kNewPerson) answer(field);
  ASSERT_TRUE(session.wait_for_text(15, 10, "PRESS ENTER TO ACCEPT FILE? "));
  session.send(key::enter);
  ASSERT_TRUE(at_screen(menu(kWhite)));
  // Checked while the program still runs, so the new record must be in the file, after the old
  // one, before the program exits.
  EXPECT_EQ(records_file(), record_file({kSmithJohn, kNewPerson}));

  answer("9");
  ASSERT_TRUE(exits_normally());
  EXPECT_EQ(exit_copy(), records_file());
  EXPECT_FALSE(session.alternate_screen());
}

// A failure travels as an exception through the shared runtime's unwinder.
TEST_F(PackagedAddressBookTest, MissingRecordFileIsReportedWithStatus1) {
  Launch launch;
  launch.program = program_;
  launch.arguments = {"--upcoming"};
  launch.directory = directory_.path();
  CommandResult result = run_command(launch);
  EXPECT_EQ(result.exit_status, 1);
  // Standard output must stay empty: the report belongs on standard error alone.
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, OneReport("File not found"));
}

class PackagedProgramTest : public programs::ProgramTest {};

TEST_F(PackagedProgramTest, SorterPutsTheRecordsInBirthdayOrder) {
  std::filesystem::path records = directory_ / "kinroll.fls";
  // B is older but has the later birthday, so sorting by full date would leave this file
  // unchanged. The expected swap shows that month and day decide.
  write_file(records, record_file({person("B", "5/1/1950"), person("A", "1/2/1960")}));
  PtySession& session = start(packaged("kinrank"));
  ASSERT_TRUE(session.wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
  session.send(" ");
  ASSERT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
  session.send(key::enter);
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(read_file(records), record_file({person("A", "1/2/1960"), person("B", "5/1/1950")}));
}

TEST_F(PackagedProgramTest, ReturnAddressMakerWritesTheThreeLines) {
  PtySession& session = start(packaged("ownlabel"));
  const std::vector<std::pair<std::string, std::string>> questions = {
      {"Enter Your Name ? ", "ANN OWNER"},
      {"Enter Street Address ? ", "7 HOME ST"},
      {"Enter City State Zip ? ", "MYTOWN ST 11111"}};
  int row = 11;
  for (const auto& [prompt, answer] : questions) {
    // Prompts are right-aligned to end in column 26: the 18 characters of the name prompt start in
    // column 27 - 18 = 9, the 23 of the others in column 4.
    ASSERT_TRUE(session.wait_for_text(row, 27 - static_cast<int>(prompt.size()), prompt));
    session.send(answer);
    session.send(key::enter);
    ++row;
  }
  ASSERT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
  session.send(" ");
  ASSERT_TRUE(ends_cleanly());
  EXPECT_EQ(read_file(directory_ / "kinroll.fl2"), "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
}

}  // namespace
}  // namespace e2e
