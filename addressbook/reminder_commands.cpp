#include "addressbook/reminder_commands.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <string_view>

#include "addressbook/options.h"
#include "addressbook/reminders.h"
#include "common/records.h"
#include "model/failure.h"
#include "system/file_io.h"
#include "system/posix.h"
#include "system/program.h"

namespace addressbook {
namespace {

constexpr const char* kRecordFile = "kinroll.fls";

int usage_error(std::string_view problem) {
  std::cerr << program_info().name << ": " << problem << "; "
            << console::usage_line(program_info(), commands()) << std::endl;
  return console::exit_status::unusable;
}

// Runs a command's work; a failure gives the one-line report on stderr and exit status 1.
int reporting_failures(const std::function<void()>& work) {
  std::optional<console::Failure> failure;
  try {
    work();
    return console::exit_status::normal;
  } catch (const console::Failure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = console::Failure{"Out of string space", std::source_location::current()};
  }
  std::cerr << console::failure_report(failure->message, program_info().module_name,
                                       failure->location)
            << std::endl;
  return console::exit_status::failure;
}

// One reading of the clock: today's date here, and the moment in UTC.
struct Now {
  console::CalendarDate today;
  std::string utc_stamp;  // yyyymmddThhmmssZ
};

Now now() {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, stamp};
}

void write_to_stdout(std::string_view text,
                     std::source_location location = std::source_location::current()) {
  console::posix::WriteResult result = console::posix::write_all(STDOUT_FILENO, text);
  if (!result.complete) {
    console::fail(
        std::string(console::file_io::message_for(result.error, console::file_io::Action::write)),
        location);
  }
}

std::optional<int> days_from(std::string_view text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != text.npos) {
    return {};
  }
  int days = std::stoi(std::string(text));
  if (days > kMostUpcomingDays) return {};
  return days;
}

// Which file of the address book, if any, the name leads to.
std::optional<std::string_view> data_file_at(const std::string& name) {
  for (std::string_view data_file : {"kinroll.fls", "kinroll.buf", "kinroll.fl2"}) {
    std::error_code error;
    if (std::filesystem::equivalent(name, data_file, error)) return data_file;
  }
  return {};
}

}  // namespace

int run_upcoming(const console::Invocation& invocation) {
  std::optional<int> days = invocation.argument ? days_from(*invocation.argument) : kUpcomingDays;
  if (!days) return usage_error("DAYS is a whole number from 0 to 366");
  return reporting_failures([&] {
    console::RecordTable table = console::read_record_file(kRecordFile);
    write_to_stdout(
        upcoming_list(table, upcoming_birthdays(table, now().today, *days), invocation.code_page));
  });
}

int run_calendar(const console::Invocation& invocation) {
  const std::optional<std::string>& file = invocation.argument;
  bool to_stdout = !file || *file == "-";
  if (!to_stdout) {
    if (file->empty()) return usage_error("FILE is empty");
    if (std::optional<std::string_view> data_file = data_file_at(*file)) {
      return usage_error("the calendar would replace " + std::string(*data_file));
    }
  }
  return reporting_failures([&] {
    console::RecordTable table = console::read_record_file(kRecordFile);
    Now moment = now();
    std::string calendar =
        birthday_calendar(table, moment.today, moment.utc_stamp, invocation.code_page);
    if (to_stdout) {
      write_to_stdout(calendar);
      return;
    }
    auto location = std::source_location::current();
    console::file_io::FileReplacement replacement(*file, location,
                                                  console::file_io::FileReplacement::Guard::none);
    replacement.write(calendar, location);
    replacement.commit(location);
  });
}

}  // namespace addressbook
