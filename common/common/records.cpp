#include "common/records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/failure.h"
#include "model/item_reader.h"
#include "system/data_file.h"

namespace console {
namespace {

const StoredRecord kEmptyRow{};

// A field read from the loaded bytes: where it lies, when it is one run there.
// It is written as it lies when it is its whole line: it begins a line and
// ends at that line's CR LF (a field the reading rule trimmed, unquoted or
// rebuilt is not, and a line that is exactly its field needs no quotes), or
// it is the whole line but for the quotes around it, which it needs.
FieldText loaded_field(std::string_view text, std::string_view bytes) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* start = text.data();
  const char* after = start + text.size();
  if (start < begin || after > end) return FieldText::own(text);
  auto line_ends_at = [end](const char* at) {
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n';
  };
  auto line_begins_at = [begin](const char* at) { return at > begin && at[-1] == '\n'; };
  if (line_begins_at(start) && line_ends_at(after)) {
    return FieldText(text, FieldText::Lies::as_its_line);
  }
  if (start > begin && start[-1] == '"' && line_begins_at(start - 1) && after != end &&
      after[0] == '"' && line_ends_at(after + 1) && field_is_quoted(text)) {
    return FieldText(text, FieldText::Lies::as_quoted_line);
  }
  return FieldText(text, FieldText::Lies::apart);
}

}  // namespace

RecordView::operator ContactRecord() const {
  ContactRecord record;
  for (int field = 0; field < kFieldCount; ++field) record[field] = (*this)[field];
  return record;
}

bool operator==(const RecordView& view, const ContactRecord& record) {
  for (int field = 0; field < kFieldCount; ++field) {
    if (view[field] != record[field]) return false;
  }
  return true;
}

RecordTable::RecordTable(const RecordTable& other)
    : count_(other.count_), bytes_size_(other.bytes_size_) {
  make_room();
  rows_ = other.rows_;
  if (!other.bytes_) return;
  bytes_ = std::make_unique_for_overwrite<char[]>(bytes_size_);
  std::copy_n(other.bytes_.get(), bytes_size_, bytes_.get());
  const char* old_begin = other.bytes_.get();
  const char* old_end = old_begin + bytes_size_;
  std::ptrdiff_t offset = bytes_.get() - old_begin;
  for (StoredRecord& row : rows_) {
    for (FieldText& field : row) {
      const char* at = field.text().data();
      if (!field.owned() && at >= old_begin && at <= old_end) field.shift(offset);
    }
  }
}

RecordTable& RecordTable::operator=(const RecordTable& other) {
  RecordTable copy(other);
  return *this = std::move(copy);
}

const StoredRecord& RecordTable::stored(int number) const {
  if (number < 0 || number > kCapacity) throw std::out_of_range("no such row");
  if (static_cast<std::size_t>(number) >= rows_.size()) return kEmptyRow;
  return rows_[number];
}

StoredRecord& RecordTable::counted(int number) {
  if (number < 1 || number > count_) throw std::logic_error("a row not in the table");
  return rows_[number];
}

StoredRecord& RecordTable::append_stored() {
  // Callers check full() first; past the last row this would write beyond the table.
  if (full()) throw std::logic_error("append to a full record table");
  make_rows(++count_);
  return rows_[count_];
}

void RecordTable::append(const ContactRecord& record) {
  StoredRecord& row = append_stored();
  for (int field = 0; field < kFieldCount; ++field) row[field] = FieldText::own(record[field]);
}

void RecordTable::set_field(int row, int field, std::string_view text) {
  counted(row).at(field) = FieldText::own(text);
}

void RecordTable::remove(int number) {
  counted(number);
  for (int row = number; row < count_; ++row) rows_[row] = std::move(rows_[row + 1]);
  rows_[count_] = StoredRecord{};
  --count_;
}

void RecordTable::make_rows(int rows) {
  if (rows < 0 || rows > kCapacity) throw std::out_of_range("no such row");
  auto wanted = static_cast<std::size_t>(rows) + 1;
  if (wanted > rows_.size()) rows_.resize(wanted);
}

void RecordTable::assign(const std::vector<ContactRecord>& records) {
  if (records.size() > static_cast<std::size_t>(kCapacity)) {
    throw std::logic_error("more records than the table holds");
  }
  for (int row = 1; row <= count_; ++row) rows_[row] = StoredRecord{};
  count_ = 0;
  bytes_.reset();
  bytes_size_ = 0;
  for (const ContactRecord& record : records) append(record);
}

void RecordTable::reorder(const std::vector<int>& order) {
  if (order.size() != static_cast<std::size_t>(count_)) {
    throw std::logic_error("an order of another number of rows");
  }
  std::vector<StoredRecord> arranged;
  arranged.reserve(order.size());
  for (int from : order) arranged.push_back(std::move(counted(from)));
  for (int row = 1; row <= count_; ++row) rows_[row] = std::move(arranged[row - 1]);
}

void RecordTable::keep_bytes(std::unique_ptr<char[]> bytes, std::size_t size) {
  bytes_ = std::move(bytes);
  bytes_size_ = size;
}

void RecordFileBytes::feed(ByteSink& sink) const {
  int count = table_.count();
  std::string count_line = " " + std::to_string(count) + " \r\n";
  sink.put(count_line);
  // Lines that lie one after another go out as one piece.
  std::string_view run;
  auto flush = [&] {
    if (!run.empty()) sink.put(run);
    run = {};
  };
  for (int row = 1; row <= count; ++row) {
    for (const FieldText& field : table_.stored(row)) {
      if (field.written_as_is()) {
        std::string_view line = field.line();
        if (run.data() + run.size() == line.data()) {
          run = std::string_view(run.data(), run.size() + line.size());
        } else {
          flush();
          run = line;
        }
        continue;
      }
      flush();
      bool quoted = field_is_quoted(field.text());
      if (quoted) sink.put("\"");
      sink.put(field.text());
      sink.put(quoted ? "\"\r\n" : "\r\n");
    }
  }
  flush();
}

RecordTable read_record_file(const std::string& file_name, std::source_location location) {
  DataFile file = DataFile::open_for_input(file_name, location);
  std::optional<double> count = file.read_count_item(location);
  if (count && *count > kCapacity) fail("Too many records", location);
  if (!count || *count < 0 || *count != std::floor(*count)) fail("Bad record count", location);
  RecordTable table;
  table.make_rows(static_cast<int>(*count));
  std::string_view bytes = file.input_bytes();
  std::string scratch;
  for (int record = 0; record < *count; ++record) {
    for (FieldText& field : table.append_stored()) {
      field = loaded_field(file.read_text_view(scratch, location), bytes);
    }
  }
  // A record added by hand without raising the count would be lost at the next save.
  if (!file.only_padding_left()) fail("Bad record count", location);
  table.keep_bytes(file.take_input_bytes(), bytes.size());
  file.close_file(location);
  return table;
}

void write_records(const RecordTable& table, const std::string& file_name,
                   std::source_location location) {
  DataFile file = DataFile::open_for_output(file_name, location);
  file.close_file(RecordFileBytes(table), location);
}

}  // namespace console
