#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "addressbook/shell_selection.h"
#include "model/code_page.h"

namespace kinroll::addressbook {

// The options of the commands that print many at once, each as
// `--option VALUE` or `--option=VALUE` (a value that begins with "--" only
// in the second form), each at most once.
enum class BatchOption { selection, sheet, skip, output, free_matter };

struct BatchOptions {
  RecordSelection selection;          // --name TEXT, --date TEXT or --upcoming DAYS
  std::optional<std::string> sheet;   // --sheet NAME
  int skip = 0;                       // --skip N: not yet checked against the sheet
  std::optional<std::string> output;  // --output FILE
  bool free_matter = false;           // --free-matter
};

// The options read from the words, the texts turned into the code page's
// bytes; or the problem, for the usage line.
std::variant<BatchOptions, std::string> read_batch_options(const std::vector<std::string>& words,
                                                           const std::set<BatchOption>& taken,
                                                           const model::CodePage& page);

}  // namespace kinroll::addressbook
