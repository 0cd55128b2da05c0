#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "model/birth_date.h"
#include "model/byte_stream.h"

// What kinroll's commands for the shell share: the clock, standard output,
// the data files they must not write over, and their two ways of failing.
namespace kinroll::addressbook {

// One reading of the clock: today's date here, and the moment in UTC.
struct Now {
  model::CalendarDate today;
  std::string utc_stamp;  // yyyymmddThhmmssZ
};
Now now();

// Writes all of the text to standard output, or fails with the write's message.
void write_to_stdout(std::string_view text,
                     std::source_location location = std::source_location::current());

// The text into the file, replaced whole, or onto standard output without one
// (or with "-"). The file is none of the address book's, so it is written
// while another program holds the folder.
void write_out(const std::optional<std::string>& file, std::string_view text);
// The same for a content made as it is written, never held whole.
void write_out(const std::optional<std::string>& file, const model::ByteSource& content);

// One line on stderr, after the program's name: "kinroll: LINE".
void say(std::string_view line);

// A bad value: the problem and the usage line on stderr, exit status 2.
int usage_error(std::string_view problem);

// Runs a command's work, which returns its exit status; a failure gives the
// one-line report on stderr, the spooler's own words below it where it gave
// any, and exit status 1. A signal that ended a spooler command it waited
// for ends it quietly with 128 + the signal, as the signal itself would.
int reporting_failures(const std::function<int()>& work);

}  // namespace kinroll::addressbook
