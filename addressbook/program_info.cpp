#include "addressbook/program_info.h"

#include "book/records.h"

namespace kinroll::addressbook {

const system::ProgramInfo& program_info() {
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
          {"KINROLL_ENVELOPE_ROTATE", "0 or 180: the envelope page turned for your printer"},
      },
      {book::kRecordFile, "kinroll.buf"},
      book::kRecordFile,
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

}  // namespace kinroll::addressbook
