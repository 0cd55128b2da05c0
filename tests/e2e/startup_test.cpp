#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/harness/keys.h"
#include "tests/e2e/harness/kinroll_screens.h"

namespace e2e::kinroll {
namespace {

const std::regex kReportLine("(.+) in module KINROLL  at address [0-9A-F]{4}:[0-9A-F]{4}");

class StartupTest : public KinrollTest {
 protected:
  // After the title words the cursor stands at row 15: the report goes on row
  // 16, an empty row, then the key request on row 18.
  testing::AssertionResult shows_failure(std::string_view message) {
    testing::AssertionResult shown = session_->wait_for_text(18, 1, kHitAnyKey);
    if (!shown) return shown;
    std::string report = cells_text(session_->picture(), 16, 1, 78);
    std::smatch match;
    if (!std::regex_match(report, match, kReportLine)) {
      return testing::AssertionFailure() << "report line: " << report;
    }
    if (!message.empty() && match[1].str() != message) {
      return testing::AssertionFailure() << "message: " << match[1] << ", expected " << message;
    }
    ExpectedScreen expected =
        title_screen().put(16, 1, report, kWhite).put(18, 1, kHitAnyKey, kWhite);
    return at_screen(expected);
  }

  static constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
};

TEST_F(StartupTest, TitleScreenWithFrameAndWordsWaitsForAKeyThenShowsTheMenu) {
  write_records({person("ANNA FIRST", "3/3/1950")});
  PtySession& session = start();
  EXPECT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  EXPECT_TRUE(session.alternate_screen());

  session.send("x");
  EXPECT_TRUE(at_screen(menu(kWhite)));
  EXPECT_EQ(session.cursor_shape(), 2) << "an underline cursor in overwrite mode";
}

TEST_F(StartupTest, EmptyRecordFileGoesFromTheTitleToTheMenu) {
  write_records({});
  PtySession& session = start();
  ASSERT_TRUE(at_screen(title_screen().put(23, 20, "Press Any Key", kWhite)));
  session.send(key::enter);
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

TEST_F(StartupTest, BirthdayReminderShowsEachOfTodaysBirthdaysInTurnAlternatingColours) {
  std::vector<Record> records = {
      person("ANNA FIRST", "5/7/1950"),  person("BERT ZEROS", "05/07/1950"),
      person("CARL DASH", "5-7-1950"),   person("DORA SHORT", "5/7"),
      person("EMIL OTHER", "5/17/1960"), person("FRAN TWO DIGITS", "5/7/50"),
      person("GUS NOT YET", "5/8/1950"),
  };
  write_records(records);
  PtySession& session = start("2026-05-07 10:00:00");
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");

  EXPECT_TRUE(at_screen(record_screen(records[0], kWhite)));
  session.send(" ");
  EXPECT_TRUE(at_screen(record_screen(records[3], kCyan)));
  session.send(" ");
  EXPECT_TRUE(at_screen(record_screen(records[5], kWhite)));
  session.send(" ");
  // No closing message: the menu follows at once, in the colour after three clearings.
  EXPECT_TRUE(at_screen(menu(kCyan)));
  EXPECT_EQ(records_file(), record_file(records));
}

struct ReminderCase {
  const char* day;
  std::vector<const char*> birth_dates;
  std::vector<int> shown;  // indexes into birth_dates, in the order shown
};

void PrintTo(const ReminderCase& reminder, std::ostream* out) { *out << reminder.day; }

class ReminderDateTest : public StartupTest, public testing::WithParamInterface<ReminderCase> {};

TEST_P(ReminderDateTest, ShowsTheRecordsWhoseBirthDateBeginsWithTodaysDateText) {
  std::vector<Record> records;
  for (std::size_t i = 0; i < GetParam().birth_dates.size(); ++i) {
    records.push_back(person("PERSON " + std::to_string(i), GetParam().birth_dates[i]));
  }
  write_records(records);
  PtySession& session = start(GetParam().day);
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");
  int color = kWhite;
  for (int index : GetParam().shown) {
    ASSERT_TRUE(at_screen(record_screen(records[index], color))) << "record " << index;
    session.send(" ");
    color = other(color);
  }
  EXPECT_TRUE(at_screen(menu(color)));
}

INSTANTIATE_TEST_SUITE_P(
    DateTexts, ReminderDateTest,
    testing::Values(
        ReminderCase{"2026-12-25 08:00:00", {"12/25/1940", "12/2", "1/25/1960", "12/25"}, {0, 3}},
        ReminderCase{"2026-10-10 08:00:00", {"10/1", "10/10/1970", "1/10", "10/10"}, {1, 3}},
        ReminderCase{"2026-05-01 08:00:00",
                     {"5/1/1950", "5/10", "5/2/1950", "5/19/1960", "05/01", "15/1", "5/1"},
                     {0, 1, 3, 6}},
        ReminderCase{"2026-12-03 08:00:00", {"12/03/1950", "12/3", "12/30/1999", "1/3"}, {1, 2}},
        ReminderCase{"2026-01-05 08:00:00", {"10/5", "1/5/1990", "11/5", "1/50", "1/15"}, {1, 3}}));

TEST_F(StartupTest, MissingRecordFileIsReportedBelowTheTitleAndEndsAfterAKey) {
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("File not found"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  // The report is repeated where it stays visible once the alternate screen is gone.
  bool repeated = false;
  for (int row = 1; row <= 25; ++row) {
    repeated |= session.row_text(row).starts_with("File not found in module KINROLL  at address ");
  }
  EXPECT_TRUE(repeated) << screen_text(session.picture());
  EXPECT_EQ(records_file(), "<missing>");
  EXPECT_EQ(exit_copy(), "<missing>");
}

// A disk that cannot be read: the read fails with EIO, as reading this
// process's own memory from address 0 through /proc does.
TEST_F(StartupTest, ARecordFileThatCannotBeReadIsADiskMediaError) {
  std::filesystem::create_symlink("/proc/self/mem", directory_ / "kinroll.fls");
  PtySession& session = start();
  ASSERT_TRUE(shows_failure("Disk-media error"));
  session.send("q");
  ASSERT_TRUE(exits_with(1));
  EXPECT_EQ(exit_copy(), "<missing>");
}

class BrokenRecordFileAtStartUp : public StartupTest,
                                  public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenRecordFileAtStartUp, IsRefusedWithAReportAndLeftUntouched) {
  write_file(directory_ / "kinroll.fls", GetParam().bytes);
  PtySession& session = start();
  ASSERT_TRUE(shows_failure(GetParam().message));
  session.send(key::enter);
  ASSERT_TRUE(exits_with(1));
  EXPECT_EQ(records_file(), GetParam().bytes);
  EXPECT_EQ(exit_copy(), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenRecordFileAtStartUp,
                         testing::ValuesIn(broken_record_files()));

TEST_F(StartupTest, CountOfExactlyTheCapacityLoads) {
  write_file(directory_ / "kinroll.fls", records_with_count("1111", 1111));
  PtySession& session = start();
  ASSERT_TRUE(session.wait_for_text(23, 20, "Press Any Key"));
  session.send(" ");
  EXPECT_TRUE(at_screen(menu(kWhite)));
}

}  // namespace
}  // namespace e2e::kinroll
