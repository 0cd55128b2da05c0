#include "model/composition.h"

#include <algorithm>

#include "model/composition_table.h"

namespace kinroll::model {
namespace {

// Below the first combining mark, a character makes nothing with the one before it.
constexpr char32_t kFirstMark = 0x0300;

}  // namespace

char32_t composition_of(char32_t base, char32_t mark) {
  auto less = [](const Composition& entry, std::pair<char32_t, char32_t> wanted) {
    return std::pair(entry.base, entry.mark) < wanted;
  };
  auto found =
      std::lower_bound(kCompositions.begin(), kCompositions.end(), std::pair(base, mark), less);
  // The search stops at the first entry not below the pair, which may be another pair; 0 means no
  // composition.
  if (found == kCompositions.end() || found->base != base || found->mark != mark) return 0;
  return found->composed;
}

void compose(std::u32string& text) {
  std::size_t kept = 0;
  for (char32_t c : text) {
    // A composed letter takes a further mark: e, U+0302, U+0301 make ế.
    char32_t together = c < kFirstMark || kept == 0 ? 0 : composition_of(text[kept - 1], c);
    if (together != 0) {
      text[kept - 1] = together;
    } else {
      text[kept++] = c;
    }
  }
  text.resize(kept);
}

}  // namespace kinroll::model
