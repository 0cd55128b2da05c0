#include "addressbook/options.h"

#include "addressbook/reminder_commands.h"
#include "addressbook/vcard_transfer.h"

namespace addressbook {

const console::ProgramInfo& program_info() {
  static const console::ProgramInfo info{
      "kinroll",
      "KINROLL ",
      "The address book: reminds you of the day's birthdays, finds, adds, revises and\n"
      "deletes records and prints envelopes.",
      {
          {"kinroll.fls", "the records (kinroll --init makes an empty one)"},
          {"kinroll.buf", "a copy of the records, written when you leave with mode 9"},
          {"kinroll.fl2", "your return address for the envelopes (written by ownlabel)"},
      },
      {
          {"PATH", "where lp, the print spooler's command, is found"},
          {"PRINTER, LPDEST", "the print queue lp sends the envelopes to"},
          {"CUPS_SERVER", "the print server lp sends them to"},
          {"KINROLL_ENVELOPE", "envelope size (EnvC5); else PAPERSIZE or LC_PAPER choose it"},
      },
      {"kinroll.fls", "kinroll.buf"},
      "kinroll.fls",
  };
  return info;
}

std::vector<console::Command> commands() {
  return {
      {"--upcoming", console::Command::Argument::optional, "DAYS",
       "the birthdays of the next DAYS days (0-366, default 14)", run_upcoming},
      {"--calendar", console::Command::Argument::optional, "FILE",
       "write the birthdays as an iCalendar file (FILE or stdout)", run_calendar},
      {"--export", console::Command::Argument::optional, "FILE",
       "write the records as vCards 3.0 (FILE or stdout)", run_export},
      {"--import", console::Command::Argument::required, "FILE",
       "add the people of a vCard file (- for stdin)", run_import},
  };
}

}  // namespace addressbook
