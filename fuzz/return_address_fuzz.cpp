// Reads a return-address file as the envelope does: three text items.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/failure.h"
#include "model/item_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kinroll::model::ItemReader reader(bytes);
  try {
    std::size_t total = 0;
    for (int line = 0; line < 3; ++line) {
      std::optional<std::string> item = reader.text_item();
      if (!item) return 0;
      if (item->find('\0') != std::string::npos || item->find('\x1a') != std::string::npos) {
        std::abort();  // NUL is dropped and Ctrl-Z ends the file
      }
      total += item->size();
      if (total > size) std::abort();
    }
  } catch (const kinroll::model::Failure& failure) {
    if (failure.message != "Out of string space") std::abort();
  }
  return 0;
}
