#pragma once

#include <string>
#include <vector>

#include "addressbook/command_options.h"
#include "book/records.h"
#include "model/birth_date.h"
#include "model/code_page.h"

// Which records a command for the shell acts on.
namespace kinroll::addressbook {

// The rows a selection chooses, as the programs choose them: in file order,
// or the nearest birthday first.
std::vector<int> selected_rows(const book::RecordTable& table, const RecordSelection& selection,
                               const model::CalendarDate& today);

// The rows chosen today; when there is none, a line on stderr says so
// ("kinroll: no record's name begins with \"SMITH\"").
std::vector<int> chosen_rows(const book::RecordTable& table, const RecordSelection& selection,
                             const model::CodePage& page);

// The chosen rows from the `from`th on (--from, counted from 1); where fewer
// are chosen, a line on stderr says so and none is left.
std::vector<int> rows_from(std::vector<int> rows, int from);

// A record as the lines for the shell name it: "record 12 (SMITH JOHN)",
// enough of the name to tell whose it is, in UTF-8.
std::string record_named(const book::RecordTable& table, int row, const model::CodePage& page);

}  // namespace kinroll::addressbook
