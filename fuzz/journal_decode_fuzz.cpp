// Reads any bytes as a journal of an in-place rewrite, as the next start
// reads one a killed writer left: the input is not NUL-terminated, so a read
// one byte past its end is caught. A journal taken for complete gives a
// content within the input that encodes back to a journal decoded the same.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "system/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> content = kinroll::system::journal::decode(input);
  if (!content) return 0;
  if (content->data() < input.data() ||
      content->data() + content->size() != input.data() + input.size()) {
    std::abort();
  }
  std::string again = kinroll::system::journal::encode(*content);
  std::optional<std::string_view> back = kinroll::system::journal::decode(again);
  if (!back || *back != *content) std::abort();
  return 0;
}
