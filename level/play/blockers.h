// The board's blockers: holes and dark-pulp jelly, nets over pieces, crates, icing and scarabs
// that take a piece's place, and the mystery boxes with their hidden items.
#pragma once

namespace game {

class Game;
class Level;
struct CandyPiece;
struct PieceKind;

// The blockers of the level's board, placed at level start from the entry's lists and made
// again in play by an opened box, a dynamite or a scarab's hit. They live on the level's cells
// and pieces; this part keeps nothing of its own between calls.
class Blockers {
 public:
  Blockers(Level& level, Game& game) : level_(level), game_(game) {}
  Blockers(const Blockers&) = delete;
  Blockers& operator=(const Blockers&) = delete;

  // A hole: the cell takes no piece and its tile no longer shows.
  void makehole(int cell);
  // The entry's holes (in mode "1" only those on the outer ring) and its jelly layers.
  void placeholesandjelly();
  // Nets go over the cell's piece; crates, icing and scarabs replace it.
  void addnet(int cell);
  void placenets();
  void makecrate(int cell);
  void placecrates();
  void makeicing(int cell);
  void placeicing();
  void makescarab(int cell, int hits);
  void placescarabs();
  // The mystery boxes of the level, their items drawn and the star boxes chosen.
  void placemystery();

 private:
  // Replaces the cell's piece by a blocker of the kind's crate, icing or scarab flags.
  CandyPiece* placeblocker(int cell, const PieceKind& kind);
  // Takes the cell's old piece off the board before a blocker or a box takes its place.
  void dropold(CandyPiece* old);

  Level& level_;
  Game& game_;
};

}  // namespace game
