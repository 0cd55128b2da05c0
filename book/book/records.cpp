/*
 * Keeps the record table in memory, loads it from a record file and saves it with little copying
 * of text. Rows hold only FieldText handles, which point into the loaded bytes or into slots of
 * owned_, so moving a row moves no text. Reading notes how each field lies in those bytes, and
 * keep_bytes must hand the table that same buffer before a loaded text is looked up. Setting or
 * appending a field makes an owned text. Saving sends lines out as they lie and adds quotes and
 * line ends only to texts that lie apart.
 */
#include "book/records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "model/failure.h"
#include "model/item_reader.h"
#include "system/data_file.h"

namespace kinroll::book {
namespace {

// Stands in for rows within capacity that rows_ has not grown to yet, so stored() can return a
// reference without growing the table.
const StoredRecord kEmptyRow{};

// An owned text is stored with CR LF but no quotes around it, so one that needs quotes has to
// count as apart.
FieldText::Lies lies_as_own_line(std::string_view text) {
  return model::field_is_quoted(text) ? FieldText::Lies::apart : FieldText::Lies::as_its_line;
}

}  // namespace

// Looks the text up at each call and keeps no copy, so the table and the row must outlive the
// view.
std::string_view RecordView::operator[](int field) const { return table_->text((*row_)[field]); }

RecordView::operator model::ContactRecord() const {
  model::ContactRecord record;
  for (int field = 0; field < model::kFieldCount; ++field) record[field] = (*this)[field];
  return record;
}

bool operator==(const RecordView& view, const model::ContactRecord& record) {
  for (int field = 0; field < model::kFieldCount; ++field) {
    if (view[field] != record[field]) return false;
  }
  return true;
}

// owned_ starts with as many null slots as the other table has, so the slot numbers copied with
// the rows and the free list stay right.
RecordTable::RecordTable(const RecordTable& other)
    : count_(other.count_),
      bytes_size_(other.bytes_size_),
      owned_(other.owned_.size()),
      free_slots_(other.free_slots_) {
  make_room();
  rows_ = other.rows_;
  if (other.bytes_) {
    bytes_ = std::make_unique_for_overwrite<char[]>(bytes_size_);
    std::copy_n(other.bytes_.get(), bytes_size_, bytes_.get());
  }
  for (const StoredRecord& row : rows_) {
    for (const FieldText& field : row) {
      if (!field.owned()) continue;
      // The two extra bytes are the CR LF that line() reads after the text.
      owned_[field.start()] = std::make_unique_for_overwrite<char[]>(field.size() + 2);
      std::copy_n(other.owned_[field.start()].get(), field.size() + 2, owned_[field.start()].get());
    }
  }
}

// The copy is complete before anything here changes, so a failed allocation leaves this table as
// it was, and assigning a table to itself works.
RecordTable& RecordTable::operator=(const RecordTable& other) {
  RecordTable copy(other);
  return *this = std::move(copy);
}

const StoredRecord& RecordTable::stored(int number) const {
  if (number < 0 || number > model::kCapacity) throw std::out_of_range("no such row");
  if (static_cast<std::size_t>(number) >= rows_.size()) return kEmptyRow;
  return rows_[number];
}

std::string_view RecordTable::text(const FieldText& field) const {
  // An empty field may have no bytes behind it: the default one is not owned, and bytes_ may be
  // null.
  if (field.size() == 0) return {};
  const char* base = field.owned() ? owned_[field.start()].get() : bytes_.get() + field.start();
  return {base, field.size()};
}

std::string_view RecordTable::line(const FieldText& field) const {
  const char* base = field.owned() ? owned_[field.start()].get() : bytes_.get() + field.start();
  // Only for fields written as they lie. A quoted text of 5 characters gives 9 bytes, starting one
  // before the text: two quotes, the text, CR and LF.
  return field.quoted() ? std::string_view(base - 1, field.size() + 4u)
                        : std::string_view(base, field.size() + 2u);
}

StoredRecord& RecordTable::counted(int number) {
  if (number < 1 || number > count_) throw std::logic_error("a row not in the table");
  return rows_[number];
}

FieldText RecordTable::own(std::string_view text) {
  auto bytes = std::make_unique_for_overwrite<char[]>(text.size() + 2);
  std::copy_n(text.data(), text.size(), bytes.get());
  bytes[text.size()] = '\r';
  bytes[text.size() + 1] = '\n';
  std::uint32_t slot;
  if (free_slots_.empty()) {
    slot = static_cast<std::uint32_t>(owned_.size());
    owned_.push_back(std::move(bytes));
  } else {
    slot = free_slots_.back();
    free_slots_.pop_back();
    owned_[slot] = std::move(bytes);
  }
  return FieldText::owned(slot, static_cast<std::uint32_t>(text.size()), lies_as_own_line(text));
}

// Resetting the handle keeps a second release from putting the same slot on the free list twice.
void RecordTable::release(FieldText& field) {
  if (field.owned()) {
    owned_[field.start()].reset();
    free_slots_.push_back(field.start());
  }
  field = FieldText{};
}

StoredRecord& RecordTable::append_stored() {
  // Callers check full() first; past the last row this would write beyond the table.
  if (full()) throw std::logic_error("append to a full record table");
  make_rows(++count_);
  return rows_[count_];
}

void RecordTable::append(const model::ContactRecord& record) {
  StoredRecord& row = append_stored();
  for (int field = 0; field < model::kFieldCount; ++field) row[field] = own(record[field]);
}

void RecordTable::set_field(int row, int field, std::string_view text) {
  FieldText& stored = counted(row).at(field);
  // The new text is copied before the old one is freed, because the argument may be a view of this
  // very field.
  FieldText replacement = own(text);
  release(stored);
  stored = replacement;
}

void RecordTable::remove(int number) {
  for (FieldText& field : counted(number)) release(field);
  for (int row = number; row < count_; ++row) rows_[row] = rows_[row + 1];
  // Cleared without release: after the shift the row above holds these slots, and if the last row
  // was the one removed they are already free. Removing row 1 of 3 moves rows 2 and 3 up and
  // empties row 3.
  rows_[count_] = StoredRecord{};
  --count_;
}

void RecordTable::make_rows(int rows) {
  if (rows < 0 || rows > model::kCapacity) throw std::out_of_range("no such row");
  // Row numbers start at 1 and entry 0 stays unused, so 3 rows need 4 entries. This only grows
  // rows_ and leaves count_ alone.
  auto wanted = static_cast<std::size_t>(rows) + 1;
  if (wanted > rows_.size()) rows_.resize(wanted);
}

void RecordTable::assign(const std::vector<model::ContactRecord>& records) {
  if (records.size() > static_cast<std::size_t>(model::kCapacity)) {
    throw std::logic_error("more records than the table holds");
  }
  // Rows past the new count must read as empty, since stored() returns whatever rows_ holds there.
  // No release is needed, as owned_ is cleared whole below.
  for (int row = 1; row <= count_; ++row) rows_[row] = StoredRecord{};
  count_ = 0;
  bytes_.reset();
  bytes_size_ = 0;
  owned_.clear();
  free_slots_.clear();
  for (const model::ContactRecord& record : records) append(record);
}

// Each entry is the present number of the row that goes to that place: {3, 1, 2} puts row 3 first.
// Every row must be listed once, because a repeated one would leave two fields owning the same
// slot.
void RecordTable::reorder(const std::vector<int>& order) {
  if (order.size() != static_cast<std::size_t>(count_)) {
    throw std::logic_error("an order of another number of rows");
  }
  std::vector<StoredRecord> arranged;
  arranged.reserve(order.size());
  for (int from : order) arranged.push_back(counted(from));
  std::copy(arranged.begin(), arranged.end(), rows_.begin() + 1);
}

// It is written as it lies when it is its whole line: it begins a line and
// ends at that line's CR LF (a field the reading rule trimmed, unquoted or
// rebuilt is not, and a line that is exactly its field needs no quotes), or
// it is the whole line but for the quotes around it, which it needs.
FieldText RecordTable::loaded_field(std::string_view text, std::string_view bytes) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* start = text.data();
  const char* after = start + text.size();
  // A text outside the loaded bytes was built in the reader's scratch string, which the next read
  // reuses, so it needs a copy of its own.
  if (start < begin || after > end || text.size() > FieldText::kSizeMask) return own(text);
  auto line_ends_at = [end](const char* at) {
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n';
  };
  // The test against begin also keeps at[-1] inside the buffer.
  auto line_begins_at = [begin](const char* at) { return at > begin && at[-1] == '\n'; };
  FieldText::Lies lies = FieldText::Lies::apart;
  if (line_begins_at(start) && line_ends_at(after)) {
    lies = FieldText::Lies::as_its_line;
  } else if (start > begin && start[-1] == '"' && line_begins_at(start - 1) && after != end &&
             after[0] == '"' && line_ends_at(after + 1) && model::field_is_quoted(text)) {
    lies = FieldText::Lies::as_quoted_line;
  }
  // In a file beginning " 1 ", CR LF, "Ann", CR LF, the text has offset 5 and size 3 and lies as
  // its line, so line() later gives 5 bytes.
  return FieldText::loaded(static_cast<std::uint32_t>(start - begin),
                           static_cast<std::uint32_t>(text.size()), lies);
}

void RecordTable::keep_bytes(std::unique_ptr<char[]> bytes, std::size_t size) {
  bytes_ = std::move(bytes);
  bytes_size_ = size;
}

void RecordFileBytes::feed(model::ByteSink& sink) const {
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
        std::string_view line = table_.line(field);
        // Loaded lines of 5 bytes at offsets 5 and 10 touch and become one run of 10. A removed,
        // reordered or newly set field breaks the run.
        if (run.data() + run.size() == line.data()) {
          run = std::string_view(run.data(), run.size() + line.size());
        } else {
          flush();
          run = line;
        }
        continue;
      }
      // The pending run comes earlier in the file, so it must go out before this text.
      flush();
      std::string_view text = table_.text(field);
      bool quoted = model::field_is_quoted(text);
      if (quoted) sink.put("\"");
      sink.put(text);
      sink.put(quoted ? "\"\r\n" : "\r\n");
    }
  }
  flush();
}

namespace {

// The words for the shell where a Ctrl-Z (typed into a field by an old
// program) hides the rest of the file from every read; empty where none does.
std::string hidden_text_note(const system::DataFile& file, const std::string& file_name) {
  std::size_t line = file.hiding_end_mark_line();
  if (line == 0) return "";
  return file_name + ": a Ctrl-Z in line " + std::to_string(line) +
         " ends the file, and more follows it; delete that byte to read the rest";
}

}  // namespace

RecordTable read_record_file(const std::string& file_name, std::source_location location) {
  system::DataFile file = system::DataFile::open_for_input(file_name, location);
  std::optional<double> count = file.read_count_item(location);
  // Together these checks leave a whole number from 0 to kCapacity for the cast below; -1 and 2.5
  // are refused as bad counts.
  if (count && *count > model::kCapacity) model::fail("Too many records", location);
  if (!count || *count < 0 || *count != std::floor(*count))
    model::fail("Bad record count", location);
  RecordTable table;
  // Growing once here keeps rows_ from being moved again and again as records are appended.
  table.make_rows(static_cast<int>(*count));
  std::string_view bytes = file.input_bytes();
  std::string scratch;
  try {
    for (int record = 0; record < *count; ++record) {
      for (FieldText& field : table.append_stored()) {
        field = table.loaded_field(file.read_text_view(scratch, location), bytes);
      }
    }
  } catch (model::Failure& failure) {
    // Only running out of input can come from a Ctrl-Z, so other failures pass on unchanged. The
    // failure is caught by reference, so the rethrown one carries the note.
    if (failure.message == "Input past end of file") {
      failure.detail = hidden_text_note(file, file_name);
    }
    throw;
  }
  // A record added by hand without raising the count would be lost at the
  // next save, and so would the text after a Ctrl-Z.
  if (!file.only_padding_left()) {
    // Text left over without an end mark means the count is too low; otherwise the mark cut the
    // reading short.
    if (!file.left_past_end_mark()) model::fail("Bad record count", location);
    model::fail("Input past end of file", location, hidden_text_note(file, file_name));
  }
  // The offsets taken above were measured in this buffer. The view keeps its own size, so it can
  // still be read once the file has given the bytes up.
  table.keep_bytes(file.take_input_bytes(), bytes.size());
  file.close_file(location);
  return table;
}

// The table owns its bytes, so it can be saved over the very file it was loaded from.
void write_records(const RecordTable& table, const std::string& file_name,
                   std::source_location location) {
  system::DataFile file = system::DataFile::open_for_output(file_name, location);
  file.close_file(RecordFileBytes(table), location);
}

}  // namespace kinroll::book
