#include "model/composition.h"

#include <algorithm>

#include "model/composition_table.h"

namespace kinroll::model {

char32_t composition_of(char32_t base, char32_t mark) {
  auto less = [](const Composition& entry, std::pair<char32_t, char32_t> wanted) {
    return std::pair(entry.base, entry.mark) < wanted;
  };
  auto found =
      std::lower_bound(kCompositions.begin(), kCompositions.end(), std::pair(base, mark), less);
  if (found == kCompositions.end() || found->base != base || found->mark != mark) return 0;
  return found->composed;
}

std::u32string composed(std::u32string_view text) {
  std::u32string result;
  result.reserve(text.size());
  for (char32_t c : text) {
    // A composed letter takes a further mark: e, U+0302, U+0301 make ế.
    char32_t together = result.empty() ? 0 : composition_of(result.back(), c);
    if (together != 0) {
      result.back() = together;
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace kinroll::model
