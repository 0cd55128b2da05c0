#pragma once

#include <span>

namespace kinroll::model {

// A letter and a combining mark, and the character they make together.
struct Composition {
  char32_t base;
  char32_t mark;
  char32_t composed;
};

// Sorted by letter, then mark; generated from Unicode's decompositions by
// scripts/generate-compositions.
extern const std::span<const Composition> kCompositions;

}  // namespace kinroll::model
