// Loads a record file as the programs do: the count, then five text items per
// record, then nothing but padding. Whatever the bytes, loading ends with the
// records or a failure; records that load are written as the programs write
// them and load again as the same records. The record table loaded from the
// file saves the same bytes, though it writes its unchanged lines from where
// they lie in the file.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "model/failure.h"
#include "model/item_reader.h"
#include "model/number.h"

namespace {

std::optional<std::vector<std::string>> load(std::string_view bytes) {
  kinroll::model::ItemReader reader(bytes);
  std::optional<std::string> count_text = reader.number_text();
  if (!count_text || !kinroll::model::begins_with_number(*count_text)) return std::nullopt;
  double count = kinroll::model::number_value(*count_text, std::source_location::current());
  if (count < 0 || count > kinroll::model::kCapacity || count != std::floor(count))
    return std::nullopt;
  std::vector<std::string> fields;
  std::size_t total = 0;
  for (int item = 0; item < count * kinroll::model::kFieldCount; ++item) {
    std::optional<std::string> field = reader.text_item();
    if (!field) return std::nullopt;
    total += field->size();
    // An item is made of the file's bytes, never of more than there are.
    if (total > bytes.size()) std::abort();
    fields.push_back(std::move(*field));
  }
  if (!reader.only_padding_left()) return std::nullopt;
  return fields;
}

// The bytes a table loaded from the file would save.
std::string saved_by_table(std::string_view bytes) {
  static const std::string file = [] {
    char folder[] = "/tmp/kinroll-record-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    return std::string(folder) + "/kinroll.fls";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  struct Gathered final : kinroll::model::ByteSink {
    void put(std::string_view piece) override { text += piece; }
    std::string text;
  } saved;
  kinroll::book::RecordFileBytes(kinroll::book::read_record_file(file)).feed(saved);
  return saved.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    std::optional<std::vector<std::string>> fields = load(bytes);
    if (!fields) return 0;
    std::string written =
        " " + std::to_string(fields->size() / kinroll::model::kFieldCount) + " \r\n";
    for (const std::string& field : *fields) written += kinroll::model::field_line(field) + "\r\n";
    if (load(written) != fields) std::abort();
    if (saved_by_table(bytes) != written) std::abort();
  } catch (const kinroll::model::Failure& failure) {
    if (failure.message != "Overflow" && failure.message != "Out of string space") std::abort();
  }
  return 0;
}
