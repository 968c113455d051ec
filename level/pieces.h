// The display objects of the board: pieces, the tiles under them, and the groups that carry
// fields of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "level/board.h"
#include "platform/display.h"
#include "platform/task.h"

namespace game {

// One piece on the board: child 1 its main image, then the overlays that other rules add.
// It carries the same kind flags as its cell (`PieceKind`).
struct CandyPiece : pf::Group, PieceKind {
  int index = 0;             // the cell the piece stands in
  std::string ctypeid;       // piece id
  std::string wastypeid;     // the id the piece was made with
  std::string wasspecial;    // the code of a special being removed
  std::string direction;     // "horizontal", "vertical" or "" for a line piece
  int addrotation = 0;       // 0 or 90
  std::string outtype;       // removal style
  bool procdel = false;      // being removed
  std::string theitem;       // what a mystery box opens into
  double bombvalue = 0;      // seconds left on a dynamite or the pest
  std::function<void()> updatePestDisplay;
  std::function<void()> showkey;  // the gold frame's key arrival
  float origx = 0;           // rest position (origy is the display object's)

  // The main image, or nullptr once it is gone.
  pf::DisplayObject* mainimage() const { return child(1); }
  // Whether the piece's hazard timer (its pest's or its dynamite's) is held paused; unset
  // while the piece has no hazard timer running.
  std::optional<bool> ispaused() const {
    for (const pf::TaskRef* t : {&pesttimer, &bombtimer})
      if (t->active()) return t->paused();
    return std::nullopt;
  }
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

// The group that holds the falcon while it flies.
struct FalconFlightGroup : pf::Group {
  bool animating = false;  // a landing flight is under way
};

}  // namespace game
