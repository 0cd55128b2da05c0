// kinroll --upcoming and --calendar run as a shell or cron runs them: no
// terminal, the date fixed by libfaketime, the calendar read back by libical.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// person() sets the record up from name and birth date; the phone goes into the fifth field, index
// 4.
Record with_phone(std::string name, std::string birth_date, std::string phone) {
  Record record = person(std::move(name), std::move(birth_date));
  record[4] = std::move(phone);
  return record;
}

// On 30 December 2026: the window of 14 days ends on 13 January 2027.
const std::vector<Record> kPeople = {
    with_phone("Ann Example", "12/30/1950", "555-0100"),
    with_phone("Bo Yearend", "1/3/27", "555-0101"),
    with_phone("Cy Unknown", "?", "555-0102"),
    with_phone("Di Tomorrow", "12/31/60", ""),
    with_phone("Ed Later", "1/14", "555-0104"),
    with_phone("Fay Leap", "2/29/1960", "555-0105"),
    with_phone("Gus Nodate", "13/45", "555-0106"),
    with_phone("Hal Same", "1/3", "555-0107"),
    with_phone("\"J\x81rgen Smith, Jr\"", "12/30", "555-0108"),
    with_phone("Kim Na", "N/A", "555-0109"),
    with_phone("Lou Zero", "01/05/1980", "555-0110"),
};

// From this day a window of two days or more reaches into the next year, so day counts and ages
// have to be worked out across New Year.
constexpr const char* kDecember30 = "2026-12-30 10:00:00";

// Runs the program in a temporary folder that at first holds only the record file, with the clock
// set for each run. Both commands only read the records, so many tests end with
// expect_folder_untouched(), which also finds a lock or temporary file left behind.
class Reminders : public testing::Test {
 protected:
  void SetUp() override { write_file(folder_ / "kinroll.fls", record_file(kPeople)); }

  CommandResult kinroll(std::vector<std::string> arguments, std::string fake_time = kDecember30,
                        std::vector<std::string> environment = {}) {
    Launch launch;
    launch.environment = std::move(environment);
    launch.program = KINROLL_BINARY;
    launch.arguments = std::move(arguments);
    launch.directory = folder_.path();
    launch.fake_time = std::move(fake_time);
    return run_command(launch);
  }

  // The folder holds kinroll.fls exactly as written, and nothing else but `also`.
  void expect_folder_untouched(const std::set<std::string>& also = {}) {
    EXPECT_EQ(read_file(folder_ / "kinroll.fls"), record_file(kPeople));
    std::set<std::string> names;
    // The iterator also returns names that begin with a dot, so a hidden file fails the comparison
    // unless `also` names it.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
      names.insert(entry.path().filename().string());
    }
    std::set<std::string> expected = also;
    expected.insert("kinroll.fls");
    EXPECT_EQ(names, expected);
  }

  TempDirectory folder_;
};

TEST_F(Reminders, UpcomingListsTheNextTwoWeeksNearestFirst) {
  CommandResult result = kinroll({"--upcoming"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // People on the same day keep the order of the file, as Ann before Jürgen. A two-digit year is
  // in the 1900s: 1/3/27 is 1927 and turns 100 in 2027. Without a year there is no age. Ed's 1/14
  // is day 15 and just outside, while Lou's 01/05/1980 would fall inside but its leading zeros
  // keep it from being read as a date. The quotes around Jürgen's name are gone and \x81 has
  // become the UTF-8 for ü.
  EXPECT_EQ(result.out,
            "12/30  today      Ann Example       555-0100  turns 76\n"
            "12/30  today      J\xC3\xBCrgen Smith, Jr  555-0108\n"
            "12/31  tomorrow   Di Tomorrow                 turns 66\n"
            "1/3    in 4 days  Bo Yearend        555-0101  turns 100\n"
            "1/3    in 4 days  Hal Same          555-0107\n");
  expect_folder_untouched();
}

TEST_F(Reminders, UpcomingTakesTheNumberOfDays) {
  struct Case {
    const char* days;
    std::vector<std::string> names;
  };
  // The days count from today as 0, so 1/14 is reached at 15. With 366 the window holds 12/30 of
  // 2026 and of 2027, yet Ann and Jürgen are listed once. The four people without a readable date
  // do not appear even then.
  const Case cases[] = {
      {"0", {"Ann Example", "J\xC3\xBCrgen Smith, Jr"}},
      {"1", {"Ann Example", "J\xC3\xBCrgen Smith, Jr", "Di Tomorrow"}},
      {"15",
       {"Ann Example", "J\xC3\xBCrgen Smith, Jr", "Di Tomorrow", "Bo Yearend", "Hal Same",
        "Ed Later"}},
      {"366",
       {"Ann Example", "J\xC3\xBCrgen Smith, Jr", "Di Tomorrow", "Bo Yearend", "Hal Same",
        "Ed Later", "Fay Leap"}},
  };
  for (const Case& c : cases) {
    CommandResult result = kinroll({"--upcoming", c.days});
    EXPECT_EQ(result.exit_status, 0) << c.days;
    for (const std::string& name : c.names) {
      EXPECT_NE(result.out.find(name), std::string::npos) << name << " within " << c.days;
    }
    // Each name is found above, and the count of lines then rules out anyone else.
    std::size_t lines = std::count(result.out.begin(), result.out.end(), '\n');
    EXPECT_EQ(lines, c.names.size()) << c.days << ":\n" << result.out;
  }
  // The number may follow as an argument of its own or after an equals sign.
  EXPECT_EQ(kinroll({"--upcoming=1"}).out, kinroll({"--upcoming", "1"}).out);
}

TEST_F(Reminders, LeapDayBirthdayIsTodayOnThe28thOfACommonYear) {
  // 2027 has no 29 February, so the birthday of 1960 is shown as 2/28 and today. In 2028 the same
  // person is shown on the 29th, one day after the 28th.
  EXPECT_EQ(kinroll({"--upcoming", "0"}, "2027-02-28 08:00:00").out,
            "2/28  today  Fay Leap  555-0105  turns 67\n");
  EXPECT_EQ(kinroll({"--upcoming", "1"}, "2028-02-28 08:00:00").out,
            "2/29  tomorrow  Fay Leap  555-0105  turns 68\n");
}

TEST_F(Reminders, NothingInTheWindowPrintsNothing) {
  CommandResult result = kinroll({"--upcoming", "3"}, "2026-06-01 12:00:00");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(Reminders, BadDaysGiveTheUsageAndStatus2) {
  // The range is 0 to 366 and the argument has to be digits alone: a sign, a fraction, a blank at
  // the end or an empty argument is refused as 367 is.
  for (const char* days : {"367", "-1", "x", "", "1.5", "+3", "1000", "14 "}) {
    CommandResult result = kinroll({"--upcoming", days});
    EXPECT_EQ(result.exit_status, 2) << '"' << days << '"';
    EXPECT_EQ(result.out, "") << days;
    EXPECT_NE(result.err.find("usage: kinroll"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  expect_folder_untouched();
}

TEST_F(Reminders, MissingRecordFileIsOneLineAndStatus1) {
  fs::remove(folder_ / "kinroll.fls");
  for (const char* command : {"--upcoming", "--calendar"}) {
    CommandResult result = kinroll({command});
    EXPECT_EQ(result.exit_status, 1) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_THAT(result.err, OneReport("File not found")) << command;
  }
  // A failed run may not create anything either, neither an empty record file nor a lock.
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// The report's line, and below it what the reading found where it says more
// (the line of a Ctrl-Z with text after it).
TEST_F(Reminders, DamagedRecordFileIsTheReportAndStatus1) {
  // Both commands meet the same damaged bytes, and the check after them shows that neither tried
  // to repair the file.
  for (const BrokenFile& broken : broken_record_files()) {
    write_file(folder_ / "kinroll.fls", broken.bytes);
    for (const char* command : {"--upcoming", "--calendar"}) {
      CommandResult result = kinroll({command});
      EXPECT_EQ(result.exit_status, 1) << broken.name << ' ' << command;
      EXPECT_EQ(result.out, "") << broken.name;
      // Only the first line of stderr is compared, its line end included, because some kinds of
      // damage add a second line.
      EXPECT_THAT(result.err.substr(0, result.err.find('\n') + 1), OneReport(broken.message))
          << broken.name << ' ' << command;
    }
    EXPECT_EQ(read_file(folder_ / "kinroll.fls"), broken.bytes) << broken.name;
  }
}

// A calendar as libical reads it.
class ParsedCalendar {
 public:
  // Owns the component tree that libical builds from the text. The pointer is null when nothing
  // could be parsed, so a test that looks inside checks get() or counts the events first.
  explicit ParsedCalendar(const std::string& text)
      : calendar_(icalparser_parse_string(text.c_str())) {}
  ~ParsedCalendar() {
    if (calendar_) icalcomponent_free(calendar_);
  }
  // A copy would free the same tree a second time.
  ParsedCalendar(const ParsedCalendar&) = delete;
  ParsedCalendar& operator=(const ParsedCalendar&) = delete;

  icalcomponent* get() const { return calendar_; }

  // The pointers belong to the calendar and are valid only as long as this object lives. They come
  // in the order the events have in the text.
  std::vector<icalcomponent*> events() const {
    std::vector<icalcomponent*> events;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar_, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar_, ICAL_VEVENT_COMPONENT)) {
      events.push_back(event);
    }
    return events;
  }

 private:
  icalcomponent* calendar_;
};

std::string date_text(const icaltimetype& time) {
  char text[16];
  // Ten characters for a date such as 2027-02-28 and the closing null fit well within the 16.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

// The event's days from `from_year` to `to_year` as the recurrence rule gives them.
std::vector<std::string> occurrences(icalcomponent* event, int from_year, int to_year) {
  icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
  // An event without a rule gives an empty list, which then fails the comparison with the expected
  // days.
  if (!rule) return {};
  icalrecur_iterator* iterator =
      icalrecur_iterator_new(icalproperty_get_rrule(rule), icalcomponent_get_dtstart(event));
  std::vector<std::string> days;
  // A yearly rule without an end would go on for ever, so the loop stops at the first day after
  // to_year. The null time ends a rule that runs out earlier. For Ann the walk starts at
  // 1950-12-30, and the days before from_year are passed over.
  for (icaltimetype next = icalrecur_iterator_next(iterator);
       !icaltime_is_null_time(next) && next.year <= to_year;
       next = icalrecur_iterator_next(iterator)) {
    if (next.year >= from_year) days.push_back(date_text(next));
  }
  icalrecur_iterator_free(iterator);
  return days;
}

TEST_F(Reminders, CalendarIsReadByLibicalWithOneYearlyEventAPerson) {
  CommandResult result = kinroll({"--calendar"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The octets as the standard has them: CR LF line ends, no line above 75 octets.
  std::size_t start = 0;
  // start stands at the beginning of a line on every pass. The length counts bytes, not letters,
  // so the ü of Jürgen counts as two.
  for (std::size_t end; (end = result.out.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 75u);
    // A line feed without its carriage return would be hidden inside a line, since the search
    // looks only for the pair.
    EXPECT_EQ(result.out.substr(start, end - start).find('\n'), std::string::npos);
  }
  // start has reached the end only if the last line is closed by CR LF too.
  EXPECT_EQ(start, result.out.size());

  ParsedCalendar calendar(result.out);
  ASSERT_NE(calendar.get(), nullptr) << result.out;
  EXPECT_EQ(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
  // libical keeps going over a bad line and records the error in the tree, so a calendar that
  // parsed is not yet one without errors.
  EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0) << result.out;
  EXPECT_STREQ(icalproperty_get_version(
                   icalcomponent_get_first_property(calendar.get(), ICAL_VERSION_PROPERTY)),
               "2.0");
  EXPECT_NE(icalcomponent_get_first_property(calendar.get(), ICAL_PRODID_PROPERTY), nullptr);

  struct Expected {
    const char* summary;
    const char* start;
    std::vector<std::string> in_2027_and_2028;
  };
  // Seven of the eleven people have an event; ?, 13/45, N/A and 01/05/1980 give none. A date
  // without a year starts in the year of the run, so Ed has 2026-01-14 although that day is past.
  // Fay's rule has to mean the last day of February: a plain yearly repeat of the 29th would leave
  // out 2027.
  const Expected expected[] = {
      {"Birthday: Ann Example", "1950-12-30", {"2027-12-30", "2028-12-30"}},
      {"Birthday: Bo Yearend", "1927-01-03", {"2027-01-03", "2028-01-03"}},
      {"Birthday: Di Tomorrow", "1960-12-31", {"2027-12-31", "2028-12-31"}},
      {"Birthday: Ed Later", "2026-01-14", {"2027-01-14", "2028-01-14"}},
      {"Birthday: Fay Leap", "1960-02-29", {"2027-02-28", "2028-02-29"}},
      {"Birthday: Hal Same", "2026-01-03", {"2027-01-03", "2028-01-03"}},
      {"Birthday: J\xC3\xBCrgen Smith, Jr", "2026-12-30", {"2027-12-30", "2028-12-30"}},
  };
  std::vector<icalcomponent*> events = calendar.events();
  ASSERT_EQ(events.size(), std::size(expected)) << result.out;
  std::set<std::string> uids;
  for (std::size_t i = 0; i < events.size(); ++i) {
    icalcomponent* event = events[i];
    const Expected& want = expected[i];
    EXPECT_STREQ(icalcomponent_get_summary(event), want.summary);
    icaltimetype start_time = icalcomponent_get_dtstart(event);
    // A start that is a date without a time makes the event last the whole day, in any time zone.
    EXPECT_TRUE(start_time.is_date) << want.summary;
    EXPECT_EQ(date_text(start_time), want.start) << want.summary;
    EXPECT_EQ(occurrences(event, 2027, 2028), want.in_2027_and_2028) << want.summary;
    EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstamp(event))) << want.summary;
    icalproperty* transparency = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
    ASSERT_NE(transparency, nullptr);
    // Transparent events do not mark the day as busy in a calendar.
    EXPECT_EQ(icalproperty_get_transp(transparency), ICAL_TRANSP_TRANSPARENT);
    // A set drops duplicates, so its size falls short of the number of events if two people share
    // a UID.
    uids.insert(icalcomponent_get_uid(event));
  }
  EXPECT_EQ(uids.size(), events.size()) << "every person has a UID of its own";
  expect_folder_untouched();
}

TEST_F(Reminders, CalendarUidsStayWhenTheFileIsWrittenAgainLater) {
  auto uids_on = [&](const char* moment) {
    CommandResult result = kinroll({"--calendar"}, moment);
    ParsedCalendar calendar(result.out);
    std::vector<std::string> uids;
    // push_back makes a string of each UID, which has to outlive the calendar freed at the end of
    // this lambda.
    for (icalcomponent* event : calendar.events()) uids.push_back(icalcomponent_get_uid(event));
    return uids;
  };
  std::vector<std::string> first = uids_on(kDecember30);
  // Without this check two empty lists would compare equal at the end.
  ASSERT_EQ(first.size(), 7u);
  // Sorted into birthday order and a year later, the same people keep their UIDs.
  std::vector<Record> sorted = kPeople;
  // The records go back in reverse order. Events follow the order of the file, so the later list
  // is reversed again before the comparison, and a UID made from the position or the time of
  // writing would differ.
  std::reverse(sorted.begin(), sorted.end());
  write_file(folder_ / "kinroll.fls", record_file(sorted));
  std::vector<std::string> later = uids_on("2027-12-30 10:00:00");
  std::reverse(later.begin(), later.end());
  EXPECT_EQ(later, first);
}

// The calendar without its DTSTAMP lines, which tell when it was written.
std::string without_stamps(const std::string& calendar) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t end; (end = calendar.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // The two extra characters keep the line end with its line, so what is left stays a calendar
    // with its line ends as they were.
    std::string line = calendar.substr(start, end - start + 2);
    if (!line.starts_with("DTSTAMP:")) out += line;
  }
  return out;
}

TEST_F(Reminders, CalendarGoesIntoTheNamedFile) {
  CommandResult result = kinroll({"--calendar", "birthdays.ics"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // The file and the output come from two runs that may fall in different seconds, hence the
  // comparison without stamps. The name - stands for standard output.
  EXPECT_EQ(without_stamps(read_file(folder_ / "birthdays.ics")),
            without_stamps(kinroll({"--calendar", "-"}).out));
  ParsedCalendar calendar(read_file(folder_ / "birthdays.ics"));
  EXPECT_EQ(calendar.events().size(), 7u);
  expect_folder_untouched({"birthdays.ics"});
}

TEST_F(Reminders, CalendarNeverReplacesAFileOfTheAddressBook) {
  write_file(folder_ / "kinroll.fl2", "ME\r\nHERE\r\nTOWN\r\n");
  // ./kinroll.fls is the same file under another spelling, so comparing the argument's text with
  // the name would not be enough.
  for (const char* name : {"kinroll.fls", "./kinroll.fls", "kinroll.fl2"}) {
    CommandResult result = kinroll({"--calendar", name});
    EXPECT_EQ(result.exit_status, 2) << name;
    EXPECT_NE(result.err.find("usage: kinroll"), std::string::npos) << result.err;
  }
  EXPECT_EQ(read_file(folder_ / "kinroll.fl2"), "ME\r\nHERE\r\nTOWN\r\n");
  expect_folder_untouched({"kinroll.fl2"});
}

// A data file not written yet is still the address book's: a calendar there
// would be read as the return address or the copy of the records. So is one
// reached through a link, or through the folder's name.
TEST_F(Reminders, CalendarNeverTakesTheNameOfADataFileNotWrittenYet) {
  // The link points to a file that does not exist, so the target has to be worked out from the
  // link itself and not by looking the file up.
  fs::create_symlink("kinroll.buf", folder_ / "copy");
  // Goes up one folder and back down by name, which ends at kinroll.fl2 in this same folder.
  std::string through_folder = "../" + folder_.path().filename().string() + "/kinroll.fl2";
  for (const std::string& name : {std::string("kinroll.fl2"), std::string("kinroll.buf"),
                                  std::string("copy"), through_folder}) {
    CommandResult result = kinroll({"--calendar", name});
    EXPECT_EQ(result.exit_status, 2) << name;
    EXPECT_NE(result.err.find("the calendar would replace kinroll."), std::string::npos)
        << result.err;
  }
  // Checked after the runs because a refusal that came after opening the file would already have
  // created it.
  EXPECT_FALSE(fs::exists(folder_ / "kinroll.fl2"));
  EXPECT_FALSE(fs::exists(folder_ / "kinroll.buf"));
}

// Another folder's address book is guarded by its own lock, which this
// program does not hold: no calendar or export goes over its files.
TEST_F(Reminders, NeitherCalendarNorExportReplacesTheFilesOfAnotherFolder) {
  TempDirectory other;
  const std::string records = record_file({person("OTHER", "1/1/1950")});
  write_file(other / "kinroll.fls", records);
  // The link has a harmless name and lies in this folder, but writing through it would reach the
  // other folder's records.
  fs::create_symlink(other / "kinroll.fls", folder_ / "theirs.vcf");
  for (const char* command : {"--export", "--calendar"}) {
    // Of the other folder's three names only kinroll.fls exists, so the refusal has to hold for
    // files yet to be written as well.
    for (const std::string& name :
         {(other / "kinroll.fls").string(), (other / "kinroll.buf").string(),
          (other / "kinroll.fl2").string(), std::string("theirs.vcf")}) {
      CommandResult result = kinroll({command, name});
      EXPECT_EQ(result.exit_status, 2) << command << " " << name;
      EXPECT_NE(result.err.find("would replace kinroll."), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(read_file(other / "kinroll.fls"), records);
  EXPECT_FALSE(fs::exists(other / "kinroll.buf"));
  EXPECT_FALSE(fs::exists(other / "kinroll.fl2"));
  expect_folder_untouched({"theirs.vcf"});
}

TEST_F(Reminders, CalendarIsWrittenWhileTheAddressBookIsOpenInTheFolder) {
  // The lock an address book running in this folder holds on the records.
  int lock = open((folder_ / ".kinroll.fls.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  // LOCK_NB makes the test fail at once instead of waiting if the lock cannot be had.
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  CommandResult calendar = kinroll({"--calendar", "birthdays.ics"});
  CommandResult upcoming = kinroll({"--upcoming"});
  // Closing the descriptor gives up the lock, so it comes after both runs. The lock file itself
  // stays and is therefore among the names expected below.
  close(lock);
  EXPECT_EQ(calendar.exit_status, 0) << calendar.err;
  EXPECT_EQ(ParsedCalendar(read_file(folder_ / "birthdays.ics")).events().size(), 7u);
  EXPECT_EQ(upcoming.exit_status, 0) << upcoming.err;
  expect_folder_untouched({".kinroll.fls.lock", "birthdays.ics"});
}

TEST_F(Reminders, NamesComeFromTheCodePageOfTheFile) {
  // 0x80 is Ç in code page 437 and А (Cyrillic) in 866.
  write_file(folder_ / "kinroll.fls", record_file({with_phone("\x80nna", "12/30/1950", "\x81")}));
  const std::vector<std::string> page_866 = {"KINROLL_CODEPAGE=866"};
  EXPECT_EQ(kinroll({"--upcoming"}).out, "12/30  today  \xC3\x87nna  \xC3\xBC  turns 76\n");
  EXPECT_EQ(kinroll({"--upcoming"}, kDecember30, page_866).out,
            "12/30  today  \xD0\x90nna  \xD0\x91  turns 76\n");
  // The calendar has to use the same code page setting as the list, so the summary begins with the
  // Cyrillic letter.
  ParsedCalendar calendar(kinroll({"--calendar"}, kDecember30, page_866).out);
  ASSERT_EQ(calendar.events().size(), 1u);
  EXPECT_STREQ(icalcomponent_get_summary(calendar.events()[0]), "Birthday: \xD0\x90nna");
}

TEST_F(Reminders, HelpNamesBothCommands) {
  CommandResult result = kinroll({"--help"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.out.find("--upcoming [DAYS]"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("--calendar [FILE]"), std::string::npos) << result.out;
}

TEST_F(Reminders, CalendarIntoAMissingFolderIsOneLineAndStatus1) {
  // The arguments are in order and only the writing fails, so the status is 1 with a report, not 2
  // with the usage.
  CommandResult result = kinroll({"--calendar", "no/such/folder/birthdays.ics"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, OneReport("Path not found"));
  expect_folder_untouched();
}

}  // namespace
}  // namespace e2e
