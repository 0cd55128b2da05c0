/*
 * Reads and writes text files made of items separated by commas or line ends. ItemReader looks at
 * one byte at a time through peek() and moves on with advance(); each item consumes its own
 * delimiter, so the next call starts at the next item. DataFile wraps either a reader or an
 * output, chosen by how it was opened, and turns a missing item into a failure. Written output
 * takes effect through close_file, which commits it.
 */
#include "console/data_file.h"

#include <cassert>
#include <cmath>

#include "console/failure.h"
#include "console/file_io.h"
#include "console/number.h"

namespace console {
namespace {

constexpr int kCtrlZ = 26;

// Counts the bytes an item consumes, so that no item, not even a run of
// dropped NUL bytes, can go on without bound.
class ItemBudget {
 public:
  explicit ItemBudget(std::source_location location) : location_(location) {}
  void spend() {
    // An item of exactly kItemLimit bytes still passes; the next byte fails.
    if (++spent_ > ItemReader::kItemLimit) fail("Out of string space", location_);
  }

 private:
  std::size_t spent_ = 0;
  std::source_location location_;
};

// Step 4 of the reading rule, for an item that was not quoted from its start.
std::string trim_unquoted(const std::string& item) {
  std::size_t start = item.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  // A quote can still come first here when a tab stood before it, since text_item skips only
  // blanks. The text then ends at the next quote and the rest is dropped.
  if (item[start] == '"') {
    std::size_t close = item.find('"', start + 1);
    std::size_t end = close == std::string::npos ? item.size() : close;
    return item.substr(start + 1, end - start - 1);
  }
  // Only blanks are cut from the end, so a trailing tab stays part of the text.
  std::size_t end = item.find_last_not_of(' ');
  return item.substr(start, end - start + 1);
}

}  // namespace

int MemorySource::peek() {
  if (position_ >= bytes_.size()) return -1;
  auto byte = static_cast<unsigned char>(bytes_[position_]);
  // The mark reads as the end of the input and is not stepped over, so nothing after it is
  // reached.
  return byte == kCtrlZ ? -1 : byte;
}

void ItemReader::skip_blanks() {
  while (source_.peek() == ' ') source_.advance();
}

void ItemReader::end_field() {
  // Takes one delimiter at most: a comma, a CR, or CR LF. Any other byte stays and begins the next
  // item, such as the x in "Ann" x.
  int next = source_.peek();
  if (next == ',') {
    source_.advance();
  } else if (next == '\r') {
    source_.advance();
    if (source_.peek() == '\n') source_.advance();
  }
}

std::optional<std::string> ItemReader::text_item(std::source_location location) {
  skip_blanks();
  int first = source_.peek();
  // Only the end of the input gives no item; an empty line gives an empty text.
  if (first == -1) return std::nullopt;
  if (first == '"') {
    source_.advance();
    return quoted_item(location);
  }
  return trim_unquoted(unquoted_item(location));
}

std::string ItemReader::quoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  // Commas and line ends are ordinary text between quotes. A missing closing quote lets the item
  // run to the end of the input.
  for (int c = source_.peek(); c != -1 && c != '"'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    if (c != 0) item += static_cast<char>(c);
  }
  if (source_.peek() == '"') source_.advance();
  skip_blanks();
  end_field();
  return item;
}

std::string ItemReader::unquoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  for (int c = source_.peek(); c != -1 && c != ',' && c != '\r'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    // The text a, LF, LF, CR, b before a comma is read as ab.
    if (c == '\n') {
      // A bare LF does not end the line: it goes, with the LFs and the one CR after it.
      while (source_.peek() == '\n') {
        budget.spend();
        source_.advance();
      }
      if (source_.peek() == '\r') source_.advance();
    } else if (c != 0) {
      item += static_cast<char>(c);
    }
  }
  end_field();
  return item;
}

std::optional<double> ItemReader::number_item(std::source_location location) {
  skip_blanks();
  if (source_.peek() == -1) return std::nullopt;
  ItemBudget budget(location);
  std::string text;
  for (int c = source_.peek(); c != -1 && c != ' ' && c != ',' && c != '\r'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    if (c != 0) text += static_cast<char>(c);
  }
  skip_blanks();
  end_field();
  // The value is narrowed to single precision, so a number that is finite as a double can still
  // overflow here.
  float value = to_single(text_to_number(text, location));
  if (std::isinf(value)) fail("Overflow", location);
  return value;
}

std::string field_line(std::string_view text) {
  // A double quote cannot stand inside a quoted item, so such a field goes out as it is.
  if (text.empty() || text.find('"') != std::string_view::npos) return std::string(text);
  // These are the texts that reading would split or trim: a, b goes out in quotes, while a
  // trailing tab survives without them.
  bool awkward = text.find_first_of(",\r\n") != std::string_view::npos || text.front() == ' ' ||
                 text.back() == ' ' || text.front() == '\t';
  if (!awkward) return std::string(text);
  std::string line = "\"";
  line += text;
  line += '"';
  return line;
}

// Either input and reader are set, or output alone. The reader is built on the input and declared
// after it, so it is destroyed first.
struct DataFile::State {
  std::unique_ptr<file_io::FileInput> input;
  std::unique_ptr<ItemReader> reader;
  std::unique_ptr<file_io::FileReplacement> output;
};

DataFile::DataFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// delete it.
DataFile::~DataFile() = default;

DataFile DataFile::open_for_input(const std::string& name, std::source_location location) {
  auto state = std::make_unique<State>();
  state->input = std::make_unique<file_io::FileInput>(name, location);
  state->reader = std::make_unique<ItemReader>(*state->input);
  return DataFile(std::move(state));
}

DataFile DataFile::open_for_output(const std::string& name, std::source_location location) {
  auto state = std::make_unique<State>();
  state->output = std::make_unique<file_io::FileReplacement>(name, location);
  return DataFile(std::move(state));
}

void DataFile::write_text_line(std::string_view text, std::source_location location) {
  assert(state_ && state_->output);
  state_->output->write(field_line(text) + "\r\n", location);
}

void DataFile::write_count_line(double count, std::source_location location) {
  assert(state_ && state_->output);
  double whole = std::round(count);
  // The sign takes the place of the leading blank: 3 gives " 3 " and -2 gives "-2 ". The digits
  // then come from the absolute value.
  std::string line = whole < 0 ? "-" : " ";
  line += std::to_string(static_cast<long long>(std::fabs(whole)));
  line += " \r\n";
  state_->output->write(line, location);
}

std::string DataFile::read_text_item(std::source_location location) {
  assert(state_ && state_->reader);
  state_->input->report_at(location);
  std::optional<std::string> item = state_->reader->text_item(location);
  if (!item) fail("Input past end of file", location);
  return std::move(*item);
}

double DataFile::read_number_item(std::source_location location) {
  assert(state_ && state_->reader);
  state_->input->report_at(location);
  std::optional<double> item = state_->reader->number_item(location);
  if (!item) fail("Input past end of file", location);
  return *item;
}

void DataFile::close_file(std::source_location location) {
  assert(state_);
  // Commit comes before the reset, which destroys the output. A file that is dropped without this
  // call is never committed here, and one that is closed cannot be used again.
  if (state_->output) state_->output->commit(location);
  state_.reset();
}

}  // namespace console
