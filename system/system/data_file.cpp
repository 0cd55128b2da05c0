/*
 * Gives one interface to a file being read and a file being written, of which an object is only
 * ever one. Opening fills either the input with its reader or the output, and each call asserts
 * the side it needs. Reads go through the reader over the input's bytes; written lines gather in
 * the replacement until close_file commits it. Closing or moving from an object leaves it without
 * state, and no read or write may follow.
 */
#include "system/data_file.h"

#include <cassert>

#include "model/failure.h"
#include "model/number.h"
#include "system/file_io.h"
#include "system/file_reading.h"

namespace kinroll::system {

// The reader works on bytes the input holds, so it stands after it: members are destroyed in
// reverse order.
struct DataFile::State {
  std::unique_ptr<file_io::FileInput> input;
  std::unique_ptr<model::ItemReader> reader;
  std::unique_ptr<file_io::FileReplacement> output;
};

DataFile::DataFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the header, as destroying a unique_ptr needs the complete State.
DataFile::DataFile(DataFile&&) noexcept = default;
DataFile& DataFile::operator=(DataFile&&) noexcept = default;
DataFile::~DataFile() = default;

DataFile DataFile::open_for_input(const std::string& name, std::source_location location) {
  auto state = std::make_unique<State>();
  state->input = std::make_unique<file_io::FileInput>(name, location);
  state->reader = std::make_unique<model::ItemReader>(state->input->bytes());
  return DataFile(std::move(state));
}

DataFile DataFile::open_for_output(const std::string& name, std::source_location location) {
  auto state = std::make_unique<State>();
  state->output = std::make_unique<file_io::FileReplacement>(name, location);
  return DataFile(std::move(state));
}

void DataFile::write_text_line(std::string_view text) {
  assert(state_ && state_->output);
  state_->output->write(model::field_line(text));
  state_->output->write("\r\n");
}

void DataFile::write_count_line(double count) {
  assert(state_ && state_->output);
  // Half away from zero, as std::round, which would load the maths library.
  long long whole = static_cast<long long>(count < 0 ? count - 0.5 : count + 0.5);
  // The first place is for the sign, and a blank follows the digits: 2.5 gives " 3 ", -2.5 gives
  // "-3 ", and -0.3 gives " 0 " with no minus.
  std::string line = whole < 0 ? "-" : " ";
  line += std::to_string(whole < 0 ? -whole : whole);
  line += " \r\n";
  state_->output->write(line);
}

std::string DataFile::read_text_item(std::source_location location) {
  std::string item;
  read_text_item(item, location);
  return item;
}

void DataFile::read_text_item(std::string& item, std::source_location location) {
  assert(state_ && state_->reader);
  if (!state_->reader->text_item(item, location)) model::fail("Input past end of file", location);
}

std::string_view DataFile::read_text_view(std::string& scratch, std::source_location location) {
  assert(state_ && state_->reader);
  std::optional<std::string_view> item = state_->reader->text_item_view(scratch, location);
  if (!item) model::fail("Input past end of file", location);
  return *item;
}

std::string_view DataFile::input_bytes() const {
  assert(state_ && state_->input);
  return state_->input->bytes();
}

// The caller owns the buffer from here on.
std::unique_ptr<char[]> DataFile::take_input_bytes() {
  assert(state_ && state_->input);
  return state_->input->release();
}

std::optional<double> DataFile::read_count_item(std::source_location location) {
  assert(state_ && state_->reader);
  std::optional<std::string> text = state_->reader->number_text(location);
  // The end of the file is a failure, but text that is no number gives nullopt, so the caller can
  // report that in its own words.
  if (!text) model::fail("Input past end of file", location);
  if (!model::begins_with_number(*text)) return std::nullopt;
  return model::number_value(*text, location);
}

bool DataFile::only_padding_left() {
  assert(state_ && state_->reader);
  return state_->reader->only_padding_left();
}

bool DataFile::left_past_end_mark() const {
  assert(state_ && state_->reader);
  return state_->reader->more_after_end_mark();
}

std::size_t DataFile::hiding_end_mark_line() const {
  assert(state_ && state_->reader);
  return state_->reader->hiding_end_mark_line();
}

void DataFile::close_file(std::source_location location) {
  assert(state_);
  // If the commit throws, the state stays until the object is destroyed. An input file has nothing
  // to commit.
  if (state_->output) state_->output->commit(location);
  state_.reset();
}

void DataFile::close_file(const model::ByteSource& content, std::source_location location) {
  assert(state_ && state_->output);
  state_->output->commit(content, location);
  state_.reset();
}

}  // namespace kinroll::system
