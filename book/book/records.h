#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "book/field_text.h"
#include "model/byte_stream.h"
#include "model/record.h"

namespace kinroll::book {

// The five fields of a row of the record table, as it holds them.
using StoredRecord = std::array<FieldText, model::kFieldCount>;

class RecordTable;

// A row of the record table, read where it lies; valid until the table changes.
class RecordView {
 public:
  RecordView(const RecordTable& table, const StoredRecord& row) : table_(&table), row_(&row) {}
  std::string_view operator[](int field) const;
  // A copy of the row, for what keeps or changes a record.
  operator model::ContactRecord() const;
  friend bool operator==(const RecordView& view, const model::ContactRecord& record);

 private:
  const RecordTable* table_;
  const StoredRecord* row_;
};

// Rows 0-1111; row 0 and every row after the count are always empty. The
// fields of a loaded file stay in its bytes, which the table keeps whole,
// until they are set: the records cost no more memory than the file, and a
// save writes the runs of them it finds unchanged as they lie.
class RecordTable {
 public:
  RecordTable() { make_room(); }
  RecordTable(const RecordTable& other);
  RecordTable& operator=(const RecordTable& other);
  RecordTable(RecordTable&&) noexcept = default;
  RecordTable& operator=(RecordTable&&) noexcept = default;

  int count() const { return count_; }
  bool full() const { return count_ == model::kCapacity; }
  // Rows 0-1111; out of that range throws std::out_of_range.
  RecordView row(int number) const { return RecordView(*this, stored(number)); }
  const StoredRecord& stored(int number) const;
  // The text of a field of this table, and its line as it lies (only when
  // the field is written_as_is()).
  std::string_view text(const FieldText& field) const;
  std::string_view line(const FieldText& field) const;

  // Puts a record into the row after the last one. The table must not be full.
  void append(const model::ContactRecord& record);
  // Gives a field of a counted row a new text.
  void set_field(int row, int field, std::string_view text);
  // Removes a row; the rows after it move up and the former last row is emptied.
  void remove(int number);
  // Loads rows 1..count, replacing what the table held.
  void assign(const std::vector<model::ContactRecord>& records);
  // Puts the rows 1..count in a new order: `order[k]` is the row that becomes row k + 1.
  void reorder(const std::vector<int>& order);
  // Makes the empty rows up to `rows` in one go (a file whose count is known
  // is loaded without growing the table row by row); past 1111 throws
  // std::out_of_range.
  void make_rows(int rows);

  // The empty row after the last one, now counted, for a load to fill.
  StoredRecord& append_stored();
  // A field read from `bytes`, the file being loaded: where it lies there,
  // or a copy when it does not lie there as one run.
  FieldText loaded_field(std::string_view text, std::string_view bytes);
  // The bytes the loaded fields lie in, kept from here on.
  void keep_bytes(std::unique_ptr<char[]> bytes, std::size_t size);

 private:
  // Room for every row, so that a row never moves; only the rows up to the
  // highest one used are made (and touch memory): a start with few records
  // costs no more than those.
  void make_room() {
    rows_.reserve(model::kCapacity + 1);
    rows_.resize(1);
  }
  StoredRecord& counted(int number);
  // A field of its own holding a copy of the text, and the end of one.
  FieldText own(std::string_view text);
  void release(FieldText& field);

  std::vector<StoredRecord> rows_;
  int count_ = 0;
  std::unique_ptr<char[]> bytes_;  // every field that is not owned lies in it
  std::size_t bytes_size_ = 0;
  // The owned texts, each with CR LF after it, by slot; one field uses each.
  std::vector<std::unique_ptr<char[]>> owned_;
  std::vector<std::uint32_t> free_slots_;
};

// The bytes of the record file of a table: the count line, then five lines
// per record, each field between double quotes where the reading rule would
// not give it back otherwise. Fed as runs of the loaded bytes where the
// fields are unchanged, and the new fields' lines between them.
class RecordFileBytes final : public model::ByteSource {
 public:
  explicit RecordFileBytes(const RecordTable& table) : table_(table) {}
  void feed(model::ByteSink& sink) const override;

 private:
  const RecordTable& table_;
};

// The record file the three programs share, in the folder they start in.
inline constexpr const char* kRecordFile = "kinroll.fls";

// Loads the record file: the count line, then five text items per record.
// A count above 1111, negative, not whole or not a number at all fails and
// the file is left alone; so does anything but padding after the last record.
RecordTable read_record_file(const std::string& file_name,
                             std::source_location location = std::source_location::current());

// Writes the count line and five lines per record, replacing the file whole.
void write_records(const RecordTable& table, const std::string& file_name,
                   std::source_location location = std::source_location::current());

}  // namespace kinroll::book
