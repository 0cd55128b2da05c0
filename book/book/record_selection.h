#pragma once

#include <string_view>
#include <vector>

#include "book/records.h"

namespace kinroll::book {

// Whether a field of the record begins with the text, byte for byte: capital
// and small letters differ, blanks count, a field shorter than the text never
// matches, and an empty text matches every record.
bool begins_with(const RecordView& record, int field, std::string_view text);

// The rows, in table order, whose field begins with the text: the records a
// recall by name (field::name) or by date (field::birth_date) shows.
std::vector<int> selected_rows(const RecordTable& table, int field, std::string_view text);

}  // namespace kinroll::book
