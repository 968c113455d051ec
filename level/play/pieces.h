// The display objects of the board and the HUD: pieces, the tiles under them, and the groups
// that carry fields of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "level/rules/board.h"
#include "platform/display.h"
#include "platform/task.h"

namespace game {

// One piece on the board: child 1 its main image, then the overlays that other rules add.
// It carries the same kind flags as its cell (`PieceKind`), and its plain fields are the
// `PieceRecord` that the rules read through the cells.
struct CandyPiece : pf::Group, PieceRecord {
  std::function<void()> updatePestDisplay;
  std::function<void()> showkey;  // the gold frame's key arrival
  pf::TaskRef trans;              // a dynamite's running heartbeat pulse
  pf::TaskRef lightuptimer;       // the piece's idle motion (a crown's sway, a colour bomb's spin)
  bool hasbutton = false;         // the level's swipe handler is on the piece

  // The main image, or nullptr once it is gone.
  pf::DisplayObject* mainimage() const { return child(1); }
};

// The jelly image of a tile: `set` holds the dark-pulp layers of the cell.
struct JellyImage : pf::Image {
  using pf::Image::Image;
  int set = 0;
};

// The background of one cell: child 1 the jelly image, child 2 the yellow flash.
struct JellyTile : pf::Group {
  JellyImage* jelly() const { return pf::objectas<JellyImage>(child(1)); }
  pf::Image* flash() const { return dynamic_cast<pf::Image*>(child(2)); }
};

// One box of the HUD: child 1 the box image, 2 the value text, 3 the label, 4 the check mark
// once its objective is met.
struct HudBox : pf::Group {
  pf::TaskRef trans;  // the running pulse of the Moves Left box
};

// The group that holds the falcon while it flies.
struct FalconFlightGroup : pf::Group {
  bool animating = false;  // a landing flight is under way
};

}  // namespace game
