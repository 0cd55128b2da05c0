#pragma once

#include <source_location>
#include <string>
#include <vector>

#include "model/record.h"

namespace console {

// Rows 0-1111; row 0 and every row after the count are always empty.
class RecordTable {
 public:
  RecordTable() { make_room(); }
  RecordTable(const RecordTable& other) : count_(other.count_) {
    make_room();
    rows_ = other.rows_;
  }
  RecordTable& operator=(const RecordTable& other) {
    RecordTable copy(other);
    return *this = std::move(copy);
  }
  RecordTable(RecordTable&&) noexcept = default;
  RecordTable& operator=(RecordTable&&) noexcept = default;

  int count() const { return count_; }
  bool full() const { return count_ == kCapacity; }
  // Rows 0-1111; out of that range throws std::out_of_range.
  ContactRecord& row(int number);
  const ContactRecord& row(int number) const;

  // Puts a record into the row after the last one. The table must not be full.
  void append(ContactRecord record);
  // The empty row after the last one, now counted, for the caller to fill.
  ContactRecord& append();
  // Removes a row; the rows after it move up and the former last row is emptied.
  void remove(int number);
  // Loads rows 1..count, replacing what the table held.
  void assign(std::vector<ContactRecord> records);
  // Makes the empty rows up to `rows` in one go (a file whose count is known
  // is loaded without growing the table row by row); past 1111 throws
  // std::out_of_range.
  void make_rows(int rows);

 private:
  // Room for every row, so that a row never moves; only the rows up to the
  // highest one used are made (and touch memory): a start with few records
  // costs no more than those.
  void make_room() {
    rows_.reserve(kCapacity + 1);
    rows_.resize(1);
  }

  std::vector<ContactRecord> rows_;
  int count_ = 0;
};

// Loads the record file: the count line, then five text items per record.
// A count above 1111, negative, not whole or not a number at all fails and
// the file is left alone; so does anything but padding after the last record.
RecordTable read_record_file(const std::string& file_name,
                             std::source_location location = std::source_location::current());

// Writes the count line and five lines per record, replacing the file whole.
void write_records(const RecordTable& table, const std::string& file_name,
                   std::source_location location = std::source_location::current());

}  // namespace console
