// The collectibles: the keys and the gold frame they open, bears, stars out of mystery boxes,
// the falcon that hops from piece to piece, and the caged orbs with their orb key.
#pragma once

#include <memory>

#include "platform/task_group.h"

namespace game {

class Game;
class Level;
struct CandyPiece;
struct PieceKind;

// The collectibles of the level's board, placed at level start from the entry; what their
// removal scores and starts is the removal's. The key's arrival at the frame is a move's
// animation; the opened frame's sway runs in a group of this part's, inside the level's.
class Collectibles {
 public:
  Collectibles(Level& level, Game& game, pf::TaskGroup& tasks) : level_(level), game_(game), sways_(tasks) {}
  Collectibles(const Collectibles&) = delete;
  Collectibles& operator=(const Collectibles&) = delete;

  // The keys and the gold frame they open.
  void addkey(int cell);
  void makekeyhole(int cell);
  void placekeys();
  // The endless sway of an opened frame's own image.
  void swayframe(CandyPiece& piece);
  void placebears();
  // A mystery box's star: the cell's piece becomes a star of its colour.
  void makestar(int cell);
  // The falcon's face, hidden, on the cell's piece.
  void addfalcon(int cell);
  void placefalcon();
  // The falcon's landing on a plain cell, once the board has settled after its take-off.
  void flyfalcon();
  void placeorbs();

 private:
  // A key's arrival at the gold frame; `arriving` is true while one is under way.
  void keyarrival(CandyPiece& frame, const std::shared_ptr<bool>& arriving);
  void openframe(CandyPiece& frame);
  // The cell's piece replaced by one of a collectible kind in the cell's colour.
  CandyPiece* collectiblepiece(int cell, void (*mark)(PieceKind&));

  Level& level_;
  Game& game_;
  pf::TaskGroup sways_;
};

}  // namespace game
