/*
 * Answers two shell commands from the record file: the list of coming birthdays and the birthday
 * calendar. Each checks its argument first, so a bad value ends as a usage error before the
 * records are read. The rest runs inside reporting_failures, which turns an exception into an exit
 * status.
 */
#include "addressbook/reminder_commands.h"

#include "addressbook/command_options.h"
#include "addressbook/reminders.h"
#include "addressbook/shell_commands.h"
#include "book/records.h"
#include "system/program.h"

namespace kinroll::addressbook {

int run_upcoming(const system::Invocation& invocation) {
  std::variant<int, std::string> days = read_upcoming_days(invocation.argument);
  if (auto* problem = std::get_if<std::string>(&days)) return usage_error(*problem);
  return reporting_failures([&] {
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    write_to_stdout(upcoming_list(
        table, upcoming_birthdays(table, now().today, std::get<int>(days)), invocation.code_page));
    return system::exit_status::normal;
  });
}

int run_calendar(const system::Invocation& invocation) {
  const std::optional<std::string>& file = invocation.argument;
  if (auto problem = output_file_problem(file, "the calendar")) return usage_error(*problem);
  return reporting_failures([&] {
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    Now moment = now();
    // Built whole before write_out is called, so a failure up to here leaves an existing FILE as
    // it was.
    std::string calendar =
        birthday_calendar(table, moment.today, moment.utc_stamp, invocation.code_page);
    write_out(file, calendar);
    return system::exit_status::normal;
  });
}

}  // namespace kinroll::addressbook
