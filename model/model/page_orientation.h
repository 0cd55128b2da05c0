#pragma once

#include <optional>
#include <string_view>

#include "model/media_size.h"

namespace kinroll::model {

// An envelope on the page as the printer gets it. The envelope is drawn as
// one reads it (long edge across, origin at the bottom left); the matrix
// [a b c d e f] of a PDF "cm" takes that drawing onto the page.
struct PagePlacement {
  double page_width = 0;  // the page's box, in points
  double page_height = 0;
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The default turn: a portrait page with the text running up its long edge,
// for an envelope fed short edge first with the flap to the left.
inline constexpr int kDefaultEnvelopeTurn = 0;

// A turn of the page clockwise from the default, in degrees (0, 90, 180,
// 270), from its setting; empty names the default. None for anything else.
std::optional<int> envelope_turn(std::string_view setting);

// The page of an envelope of this medium turned so, always portrait, the
// medium as it is fed: at 0 the text runs up the page (the flap left), at 180
// down it (the flap right). The quarter turns are drawn as the PDF and
// PostScript drivers turned a landscape page onto the portrait medium, 90 as
// 0 and 270 as 180: a landscape page left for the queue to turn came out as
// one or the other by the queue's filter (a driverless queue turns it the
// other way), and now every queue gets the page already turned.
PagePlacement envelope_placement(MediumSize medium, int turn);

}  // namespace kinroll::model
