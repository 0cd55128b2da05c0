#include "common/records.h"

#include <cmath>
#include <stdexcept>

#include "model/failure.h"
#include "system/data_file.h"

namespace console {

ContactRecord& RecordTable::row(int number) {
  make_rows(number);
  return rows_[number];
}

const ContactRecord& RecordTable::row(int number) const {
  static const ContactRecord empty;
  if (number < 0 || number > kCapacity) throw std::out_of_range("no such row");
  if (static_cast<std::size_t>(number) >= rows_.size()) return empty;
  return rows_[number];
}

ContactRecord& RecordTable::append() {
  // Callers check full() first; past the last row this would write beyond the table.
  if (full()) throw std::logic_error("append to a full record table");
  return row(++count_);
}

void RecordTable::append(ContactRecord record) { append() = std::move(record); }

void RecordTable::remove(int number) {
  if (number < 1 || number > count_) throw std::logic_error("remove of a row not in the table");
  for (int row = number; row < count_; ++row) rows_[row] = std::move(rows_[row + 1]);
  rows_[count_] = ContactRecord{};
  --count_;
}

void RecordTable::make_rows(int rows) {
  if (rows < 0 || rows > kCapacity) throw std::out_of_range("no such row");
  auto wanted = static_cast<std::size_t>(rows) + 1;
  if (wanted > rows_.size()) rows_.resize(wanted);
}

void RecordTable::assign(std::vector<ContactRecord> records) {
  if (records.size() > static_cast<std::size_t>(kCapacity)) {
    throw std::logic_error("more records than the table holds");
  }
  for (int row = 1; row <= count_; ++row) rows_[row] = ContactRecord{};
  count_ = 0;
  for (ContactRecord& record : records) row(++count_) = std::move(record);
}

namespace {

// The words for the shell where a Ctrl-Z (typed into a field by an old
// program) hides the rest of the file from every read; empty where none does.
std::string hidden_text_note(const DataFile& file, const std::string& file_name) {
  std::size_t line = file.hiding_end_mark_line();
  if (line == 0) return "";
  return file_name + ": a Ctrl-Z in line " + std::to_string(line) +
         " ends the file, and more follows it; delete that byte to read the rest";
}

}  // namespace

RecordTable read_record_file(const std::string& file_name, std::source_location location) {
  DataFile file = DataFile::open_for_input(file_name, location);
  std::optional<double> count = file.read_count_item(location);
  if (count && *count > kCapacity) fail("Too many records", location);
  if (!count || *count < 0 || *count != std::floor(*count)) fail("Bad record count", location);
  // Each field is read straight into its row: a text is built once and never moved.
  RecordTable table;
  table.make_rows(static_cast<int>(*count));
  try {
    for (int record = 0; record < *count; ++record) {
      for (std::string& field : table.append()) file.read_text_item(field, location);
    }
  } catch (Failure& failure) {
    if (failure.message == "Input past end of file") {
      failure.detail = hidden_text_note(file, file_name);
    }
    throw;
  }
  // A record added by hand without raising the count would be lost at the
  // next save, and so would the text after a Ctrl-Z.
  if (!file.only_padding_left()) {
    if (!file.left_past_end_mark()) fail("Bad record count", location);
    fail("Input past end of file", location, hidden_text_note(file, file_name));
  }
  file.close_file(location);
  return table;
}

void write_records(const RecordTable& table, const std::string& file_name,
                   std::source_location location) {
  DataFile file = DataFile::open_for_output(file_name, location);
  file.write_count_line(table.count());
  for (int row = 1; row <= table.count(); ++row) {
    for (const std::string& field : table.row(row)) file.write_text_line(field);
  }
  file.close_file(location);
}

}  // namespace console
