// A field written as its line reads back as the same text, whenever it holds
// no double quote, NUL or Ctrl-Z (the bytes the file format cannot carry).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/pieces.h"
#include "model/item_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Pieces pieces(data, size);
  std::vector<std::string> fields;
  std::string file;
  while (!pieces.empty()) {
    std::string field(pieces.piece());
    if (field.find_first_of(std::string("\"\0\x1a", 3)) != std::string::npos) continue;
    file += kinroll::model::field_line(field) + "\r\n";
    fields.push_back(std::move(field));
  }
  kinroll::model::ItemReader reader(file);
  for (const std::string& field : fields) {
    std::optional<std::string> item = reader.text_item();
    if (!item || *item != field) {
      std::fprintf(stderr, "field of %zu bytes read back as %s\n", field.size(),
                   item ? std::to_string(item->size()).c_str() : "nothing");
      std::abort();
    }
  }
  if (reader.text_item()) std::abort();
  return 0;
}
