/*
 * Holds the program's description in one constant object: its names, files, environment variables
 * and the options of its commands. Callers get a reference to that object, and reporting_failures
 * takes the module name for its report from it.
 */
#include "addressbook/program_info.h"

#include "book/records.h"

namespace kinroll::addressbook {

// The static is built at the first call and lives until the program ends, so the reference stays
// valid for callers that keep it.
const system::ProgramInfo& program_info() {
  // The values are matched to ProgramInfo by position, so their order matters. The name
  // kinroll.buf is also written out in exit_address_book and reporting_failures, and a new name
  // has to go into those places too.
  static const system::ProgramInfo info{
      "kinroll",
      "KINROLL ",
      "The address book: reminds you of the day's birthdays, finds, adds, revises and\n"
      "deletes records and prints envelopes.",
      {
          {book::kRecordFile, "the records (kinroll --init makes an empty one)"},
          {"kinroll.buf", "a copy of the records, written when you leave with mode 9"},
          {"kinroll.fl2", "your return address for the envelopes (written by ownlabel)"},
      },
      {
          {"PATH", "where lp, the print spooler's command, is found"},
          {"PRINTER, LPDEST", "the print queue lp sends the envelopes to"},
          {"CUPS_SERVER", "the print server lp sends them to"},
          {"KINROLL_ENVELOPE", "envelope size (EnvC5); else PAPERSIZE or LC_PAPER choose it"},
          {"KINROLL_ENVELOPE_ROTATE", "0 or 180 (90, 270 as 0, 180): the page turned"},
      },
      {book::kRecordFile, "kinroll.buf"},
      book::kRecordFile,
      {{"Their options (--labels, --return-labels, --envelopes):",
        {
            {"--name TEXT", "labels, envelopes: the records whose name begins with TEXT"},
            {"--date TEXT", "labels, envelopes: the records by their birth date's start"},
            {"--upcoming [DAYS]", "labels, envelopes: the birthdays of the next DAYS days"},
            {"--from N", "labels, envelopes: begin at the Nth record chosen"},
            {"--sheet NAME", "labels, return labels: the sheet, 5160, L7160, ... (list)"},
            {"--skip N", "labels, return labels: the first N labels left empty"},
            {"--free-matter", "envelopes: marked FREE MATTER / FOR THE BLIND"},
            {"--output FILE", "the PDF into FILE (- for stdout) instead of to the queue"},
        }}},
  };
  return info;
}

}  // namespace kinroll::addressbook
