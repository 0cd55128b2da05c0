#include "model/page_orientation.h"

#include <string>

namespace kinroll::model {

std::optional<int> envelope_turn(std::string_view setting) {
  if (setting.empty()) return kDefaultEnvelopeTurn;
  for (int turn : {0, 90, 180, 270}) {
    if (setting == std::to_string(turn)) return turn;
  }
  return std::nullopt;
}

PagePlacement envelope_placement(MediumSize medium, int turn) {
  double across = medium.height;  // the envelope's long edge, as one reads it
  double down = medium.width;
  switch (turn) {
    case 180:
    case 270:  // a quarter clockwise: the text runs down the page
      return {down, across, 0, -1, 1, 0, 0, across};
    default:  // 0 and 90, a quarter counter-clockwise: the text runs up the page
      return {down, across, 0, 1, -1, 0, down, 0};
  }
}

}  // namespace kinroll::model
