/*
 * Runs the two birthday commands. Each settles its argument first and returns a usage error before
 * the record file is read. The rest runs inside reporting_failures: read the table, build the
 * whole text in memory, then write it, so a failed read puts nothing on the output.
 */
#include "addressbook/reminder_commands.h"

#include <string_view>

#include "addressbook/reminders.h"
#include "addressbook/shell_commands.h"
#include "common/records.h"
#include "system/program.h"

namespace kinroll::addressbook {

std::optional<int> upcoming_days(std::string_view text) {
  // At most three digits get past this test, so std::stoi sees no more than 999 and cannot throw;
  // "007" passes and gives 7.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != text.npos) {
    return {};
  }
  int days = std::stoi(std::string(text));
  if (days > kMostUpcomingDays) return {};
  return days;
}

int run_upcoming(const system::Invocation& invocation) {
  std::optional<int> days =
      invocation.argument ? upcoming_days(*invocation.argument) : kUpcomingDays;
  if (!days) return usage_error("DAYS is a whole number from 0 to 366");
  return reporting_failures([&] {
    common::RecordTable table = common::read_record_file(kRecordFile);
    write_to_stdout(
        upcoming_list(table, upcoming_birthdays(table, now().today, *days), invocation.code_page));
    return system::exit_status::normal;
  });
}

int run_calendar(const system::Invocation& invocation) {
  const std::optional<std::string>& file = invocation.argument;
  if (std::optional<int> refused = refuse_output_file(file, "the calendar")) return *refused;
  return reporting_failures([&] {
    common::RecordTable table = common::read_record_file(kRecordFile);
    // One reading of the clock serves both the date and the stamp, so the two describe the same
    // instant.
    Now moment = now();
    std::string calendar =
        birthday_calendar(table, moment.today, moment.utc_stamp, invocation.code_page);
    write_out(file, calendar);
    return system::exit_status::normal;
  });
}

}  // namespace kinroll::addressbook
