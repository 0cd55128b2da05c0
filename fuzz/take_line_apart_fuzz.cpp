// Taking a typed line apart: the item is part of the line, and a line with
// neither a comma nor a double quote is always valid.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/take_line_apart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> item = kinroll::model::take_line_apart(line);
  bool plain = line.find_first_of(",\"") == std::string_view::npos;
  if (plain && !item) std::abort();
  if (!item) return 0;
  if (item->size() > line.size() || line.find(*item) == std::string_view::npos) std::abort();
  if (plain && (!item->empty() && (item->back() == ' ' || item->front() == ' '))) std::abort();
  return 0;
}
