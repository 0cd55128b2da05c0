#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/code_page.h"

// What kinroll's commands for the shell are given on the command line, read
// and checked in one place: each reader returns the value, or the problem for
// the usage line.
namespace kinroll::addressbook {

// Which records a command for the shell acts on, chosen as the programs
// choose them: recall's rule for a name or a birth date, the birthdays of
// the coming days as `--upcoming` lists them.
struct RecordSelection {
  enum class Kind { all, name, date, upcoming };
  Kind kind = Kind::all;
  std::string text;  // for a name or a date: the beginning, in the code page's bytes
  int days = 0;      // for the birthdays
};

// The DAYS of --upcoming: a whole number from 0 to 366, 14 when not given.
std::variant<int, std::string> read_upcoming_days(const std::optional<std::string>& text);

// The problem with a FILE to write ("FILE is empty", or a file of the address
// book, or one named as one in any folder: "the export would replace
// kinroll.fls"), or nothing for a FILE that may be written, or standard
// output (none, or "-").
std::optional<std::string> output_file_problem(const std::optional<std::string>& file,
                                               std::string_view writer);

// The problem with a PDF's output FILE: the output file's own problem, or
// that it would put the PDF on a terminal (standard output that is one, with
// "-", or a FILE that names one), where its bytes would show as garbage;
// nothing for a file, a pipe, /dev/null or the queue (no FILE).
std::optional<std::string> pdf_output_problem(const std::optional<std::string>& file,
                                              std::string_view writer);

// The options of the commands that print many at once, each as
// `--option VALUE` or `--option=VALUE` (a value that begins with "--" only
// in the second form), each at most once.
enum class BatchOption { selection, from, sheet, skip, output, free_matter };

struct BatchOptions {
  RecordSelection selection;          // --name TEXT, --date TEXT or --upcoming DAYS
  int from = 1;                       // --from N: the first of the chosen records printed
  std::optional<std::string> sheet;   // --sheet NAME
  int skip = 0;                       // --skip N: not yet checked against the sheet
  std::optional<std::string> output;  // --output FILE
  bool free_matter = false;           // --free-matter
};

// The options read from the words, the texts turned into the code page's
// bytes.
std::variant<BatchOptions, std::string> read_batch_options(const std::vector<std::string>& words,
                                                           const std::set<BatchOption>& taken,
                                                           const model::CodePage& page);

}  // namespace kinroll::addressbook
