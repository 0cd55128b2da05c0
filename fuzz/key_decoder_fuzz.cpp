// The key decoder in random splits: the keys never depend on how the bytes
// were cut into reads, and every key is one character, 0 and a scan code, or
// a typed glyph of codes 1-6 or 14-25.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/pieces.h"
#include "model/keys.h"

namespace {

void check(const std::vector<kinroll::model::KeyEvent>& events) {
  for (const kinroll::model::KeyEvent& event : events) {
    if (event.kind == kinroll::model::KeyEvent::Kind::refused) continue;
    if (event.key.size() == 1) continue;
    if (kinroll::model::is_typed_glyph(event.key)) {
      auto code = static_cast<unsigned char>(event.key[0]);
      if ((code >= 7 && code <= 13) || code >= 26) std::abort();
      continue;
    }
    if (!kinroll::model::is_extended(event.key) || event.key[1] == '\0') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::Pieces pieces(data, size);
  bool flush_between = pieces.byte() & 1;
  std::string whole;
  kinroll::model::KeyDecoder split;
  std::vector<kinroll::model::KeyEvent> split_events;
  while (!pieces.empty()) {
    std::string_view piece = pieces.piece();
    whole += piece;
    split.feed(piece, split_events);
    if (flush_between && split.pending()) split.flush(split_events);
  }
  split.flush(split_events);
  if (split.pending()) std::abort();
  check(split_events);
  if (flush_between) return 0;

  kinroll::model::KeyDecoder at_once;
  std::vector<kinroll::model::KeyEvent> events;
  at_once.feed(whole, events);
  at_once.flush(events);
  if (events != split_events) std::abort();
  return 0;
}
