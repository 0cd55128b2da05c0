/*
 * Builds the table of shell commands, where an entry ties a name and its kind of argument to a
 * help line and the handler that does the work. The list is made anew at each call and belongs to
 * the caller.
 */
#include "addressbook/options.h"

#include "addressbook/envelope_batch.h"
#include "addressbook/label_commands.h"
#include "addressbook/reminder_commands.h"
#include "addressbook/vcard_transfer.h"

namespace kinroll::addressbook {

// The help lines are plain text, tied to nothing: the 0-366 and 14 of --upcoming repeat
// kMostUpcomingDays and kUpcomingDays, and have to be changed along with them.
std::vector<system::Command> commands() {
  return {
      {"--upcoming", system::Command::Argument::optional, "DAYS",
       "the birthdays of the next DAYS days (0-366, default 14)", run_upcoming},
      {"--calendar", system::Command::Argument::optional, "FILE",
       "write the birthdays as an iCalendar file (FILE or stdout)", run_calendar},
      {"--export", system::Command::Argument::optional, "FILE|DIR/",
       "write the records as vCards 3.0 (FILE, DIR/ or stdout)", run_export},
      {"--import", system::Command::Argument::required, "FILE|DIR/",
       "add the people of a vCard file (- for stdin) or folder", run_import},
      {"--labels", system::Command::Argument::options, "[OPTION]...",
       "address labels, one a record, as a PDF for the print queue", run_labels},
      {"--return-labels", system::Command::Argument::options, "[OPTION]...",
       "a sheet of labels of your return address (kinroll.fl2)", run_return_labels},
      {"--envelopes", system::Command::Argument::options, "[OPTION]...",
       "mode 6's envelope for each record chosen, a print job each", run_envelopes},
      {"--sheet", system::Command::Argument::required, "list",
       "the sheets of labels the commands know, with their sizes", run_sheet_list},
  };
}

}  // namespace kinroll::addressbook
