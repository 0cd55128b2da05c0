#include "addressbook/options.h"

#include "addressbook/envelope_batch.h"
#include "addressbook/label_commands.h"
#include "addressbook/reminder_commands.h"
#include "addressbook/vcard_transfer.h"
#include "common/records.h"

namespace kinroll::addressbook {

const system::ProgramInfo& program_info() {
  static const system::ProgramInfo info{
      "kinroll",
      "KINROLL ",
      "The address book: reminds you of the day's birthdays, finds, adds, revises and\n"
      "deletes records and prints envelopes.",
      {
          {common::kRecordFile, "the records (kinroll --init makes an empty one)"},
          {"kinroll.buf", "a copy of the records, written when you leave with mode 9"},
          {"kinroll.fl2", "your return address for the envelopes (written by ownlabel)"},
      },
      {
          {"PATH", "where lp, the print spooler's command, is found"},
          {"PRINTER, LPDEST", "the print queue lp sends the envelopes to"},
          {"CUPS_SERVER", "the print server lp sends them to"},
          {"KINROLL_ENVELOPE", "envelope size (EnvC5); else PAPERSIZE or LC_PAPER choose it"},
          {"KINROLL_ENVELOPE_ROTATE", "0 or 180: the envelope page turned for your printer"},
      },
      {common::kRecordFile, "kinroll.buf"},
      common::kRecordFile,
      {{"Their options (--labels, --return-labels, --envelopes):",
        {
            {"--name TEXT", "the records whose name begins with TEXT, as recall finds it"},
            {"--date TEXT", "the records whose birth date begins with TEXT"},
            {"--upcoming [DAYS]", "the birthdays of the next DAYS days, nearest first"},
            {"--from N", "begin at the Nth record chosen (after a batch that failed)"},
            {"--sheet NAME", "the sheet of labels: 5160, L7160, ... (list: all of them)"},
            {"--skip N", "leave the first N labels of the first sheet empty"},
            {"--free-matter", "mark the envelopes FREE MATTER / FOR THE BLIND"},
            {"--output FILE", "the PDF into FILE (- for stdout) instead of to the queue"},
        }}},
  };
  return info;
}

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
