#include "addressbook/shell_commands.h"

#include <unistd.h>

#include <ctime>

#include "addressbook/program_info.h"
#include "book/records.h"
#include "model/failure.h"
#include "system/descriptor_sink.h"
#include "system/file_errors.h"
#include "system/file_io.h"
#include "system/folder_lock.h"
#include "system/posix.h"
#include "system/program.h"
#include "system/signal_endings.h"

namespace kinroll::addressbook {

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

void write_to_stdout(std::string_view text, std::source_location location) {
  system::posix::WriteResult result = system::posix::write_all(STDOUT_FILENO, text);
  if (!result.complete) {
    model::fail(
        std::string(system::file_io::message_for(result.error, system::file_io::Action::write)),
        location);
  }
}

void write_out(const std::optional<std::string>& file, std::string_view text) {
  write_out(file, model::TextSource(text));
}

void write_out(const std::optional<std::string>& file, const model::ByteSource& content) {
  auto location = std::source_location::current();
  if (!file || *file == "-") {
    system::DescriptorSink sink(STDOUT_FILENO);
    content.feed(sink);
    system::posix::WriteResult result = sink.finish();
    if (!result.complete) {
      model::fail(
          std::string(system::file_io::message_for(result.error, system::file_io::Action::write)),
          location);
    }
    return;
  }
  system::file_io::FileReplacement replacement(*file, location,
                                               system::file_io::FileReplacement::Guard::none);
  replacement.commit(content, location);
}

void say(std::string_view line) {
  system::posix::write_all(STDERR_FILENO, "kinroll: " + std::string(line) + "\n");
}

int usage_error(std::string_view problem) { return system::usage_error_in_command(problem); }

int reporting_failures(const std::function<int()>& work) {
  system::signal_endings::end_commands_cleanly();
  try {
    // What a killed writer left beside the data files is looked after first.
    system::folder_lock::claim_at_start({{}, {book::kRecordFile, "kinroll.buf", "kinroll.fl2"}});
    return work();
  } catch (const model::Terminated& terminated) {
    // The spooler command it waited for has been ended with it; the temporary
    // files went as the stack unwound.
    return system::exit_status::signalled(terminated.signal_number);
  } catch (...) {
    model::Failure failure = system::failure_of_current_exception();
    // Not through std::cerr: <iostream> would set up the standard streams and
    // their locale at every start of the program, some tenths of a
    // millisecond before its first screen.
    std::string report =
        model::failure_report(failure.message, program_info().module_name, failure.location);
    if (!failure.detail.empty()) report += "\n" + failure.detail;
    system::posix::write_all(STDERR_FILENO, report + "\n");
    return system::exit_status::failure;
  }
}

}  // namespace kinroll::addressbook
