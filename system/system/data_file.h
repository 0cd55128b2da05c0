#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "model/byte_stream.h"
#include "model/item_reader.h"

namespace kinroll::system {

// A data file opened for reading or for writing, by the fixed name in the
// current directory. Output goes to a temporary file beside it, which replaces
// the named file only at close_file: a failure, or a file never closed, leaves
// the old file as it was and removes the temporary file.
class DataFile {
 public:
  static DataFile open_for_input(const std::string& name,
                                 std::source_location location = std::source_location::current());
  static DataFile open_for_output(const std::string& name,
                                  std::source_location location = std::source_location::current());

  DataFile(DataFile&&) noexcept;
  DataFile& operator=(DataFile&&) noexcept;
  ~DataFile();

  // Lines are only gathered here: a failure to write them is met, and
  // reported, at close_file.
  void write_text_line(std::string_view text);
  void write_count_line(double count);
  std::string read_text_item(std::source_location location = std::source_location::current());
  // The same item put into `item`, reusing its storage.
  void read_text_item(std::string& item,
                      std::source_location location = std::source_location::current());
  // The same item where it lies in the file's bytes, or in `scratch` when the
  // reading rule had to rebuild it; valid until the next read.
  std::string_view read_text_view(std::string& scratch,
                                  std::source_location location = std::source_location::current());
  // The whole input, and the buffer it lies in, for a reader that keeps it.
  std::string_view input_bytes() const;
  std::unique_ptr<char[]> take_input_bytes();
  // A number item that must be a number: nullopt when its text does not
  // begin with one (a byte-order mark, an empty line, a word).
  std::optional<double> read_count_item(
      std::source_location location = std::source_location::current());
  // Whether nothing but padding (line ends, blanks, tabs, NULs, Ctrl-Z) is
  // left after what has been read.
  bool only_padding_left();
  // After only_padding_left has found more: whether it lies past the Ctrl-Z
  // that ends the file.
  bool left_past_end_mark() const;
  // The line of the Ctrl-Z that hides more than padding after it from every
  // read; 0 when none does.
  std::size_t hiding_end_mark_line() const;
  void close_file(std::source_location location = std::source_location::current());
  // Closes an output file with the whole of its content made by `content`,
  // in pieces, instead of the lines written to it.
  void close_file(const model::ByteSource& content,
                  std::source_location location = std::source_location::current());

 private:
  struct State;
  explicit DataFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kinroll::system
