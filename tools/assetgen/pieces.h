// Piece colours and silhouettes, shared by the piece images and the pages
// of the manual.
#pragma once

#include <vector>

#include "art.h"

namespace assetgen {

struct PieceColour {
  char id;
  Rgb rgb;
};
const std::vector<PieceColour>& piece_colours();
Rgb colour_of(char id);
// Builds the silhouette path of colour `id` around (cx, cy) with radius r.
void piece_shape(cairo_t* cr, char id, double cx, double cy, double r);

}  // namespace assetgen
