// The scanner of the data files against the reading rule taken one byte at a
// time: on any bytes, read as a record file (a number, then text items) and
// as a return-address file (text items), both give the same items and the
// same failures.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool number_first : {true, false}) {
    std::string difference = testing_support::compare_readers(bytes, number_first);
    if (!difference.empty()) {
      std::fprintf(stderr, "%s\n", difference.c_str());
      std::abort();
    }
  }
  return 0;
}
