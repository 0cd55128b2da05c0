#pragma once

#include <string>
#include <vector>

#include "common/records.h"
#include "model/birth_date.h"
#include "model/code_page.h"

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

// The rows chosen: in file order, or the nearest birthday first.
std::vector<int> selected_rows(const common::RecordTable& table, const RecordSelection& selection,
                               const model::CalendarDate& today);

// The rows chosen today; when there is none, a line on stderr says so
// ("kinroll: no record's name begins with \"SMITH\"").
std::vector<int> chosen_rows(const common::RecordTable& table, const RecordSelection& selection,
                             const model::CodePage& page);

}  // namespace kinroll::addressbook
