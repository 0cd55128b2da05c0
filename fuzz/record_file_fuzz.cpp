// Loads a record file as the programs do: the count, then five text items per
// record. Whatever the bytes, loading ends with the records or a failure.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/records.h"
#include "model/failure.h"
#include "model/item_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  console::MemorySource source(bytes);
  console::ItemReader reader(source);
  try {
    std::optional<double> count = reader.number_item();
    if (!count || *count < 0 || *count > console::kCapacity || *count != std::floor(*count)) {
      return 0;
    }
    std::size_t total = 0;
    for (int record = 0; record < *count * console::kFieldCount; ++record) {
      std::optional<std::string> item = reader.text_item();
      if (!item) return 0;
      total += item->size();
      // An item is made of the file's bytes, never of more than there are.
      if (total > size) std::abort();
    }
  } catch (const console::Failure& failure) {
    if (failure.message != "Overflow" && failure.message != "Out of string space") std::abort();
  }
  return 0;
}
