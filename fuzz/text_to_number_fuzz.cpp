// text_to_number converts any text, failing only with "Overflow".

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/failure.h"
#include "model/number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only Failure is caught, so an exception of another type leaves the function and ends the run.
  try {
    double value = kinroll::model::text_to_number(text);
    if (!std::isfinite(value)) std::abort();
    float single = kinroll::model::to_single(value);
    // An infinite single is let through here; the double above has to be finite.
    if (std::isnan(single)) std::abort();
  } catch (const kinroll::model::Failure& failure) {
    if (failure.message != "Overflow") std::abort();
  }
  return 0;
}
