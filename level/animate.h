// Board animations: one-shot effects at pieces and the idle motions of some pieces.
// A stand-in for now: every operation does nothing (`canlightning` already answers which
// kinds of lightning exist, since the level's own timing depends on it).
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;
class CellList;
struct LevelStatus;
struct BoardConfig;

class Animate {
 public:
  explicit Animate(Game& g) : game_(g) {}

  // Builds what a level needs (the falcon's sheet when it has a falcon).
  void preload(LevelStatus& status, BoardConfig& config) {}
  void free() {}
  // A one-shot image burst at an object.
  void putstars(pf::DisplayObject* anchor, const std::string& kind, float size, int style = 0) {}
  // A particle burst at an object.
  void showParticle(pf::DisplayObject* anchor, const std::string& pool, int count = 0, const std::string& colour = "") {}
  // Idle motions; the timer goes into the holder's lightuptimer.
  void waddle(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude) {}
  void spin(pf::DisplayObject& obj, pf::DisplayObject& holder, float step, double interval, bool pulse) {}
  void backforth(pf::DisplayObject& obj, pf::DisplayObject& holder, float amplitude, double delay) {}
  // A jelly blob pops out of a cell's tile and falls away.
  void jellyout(pf::Group* tiles, int cell) {}
  // A freed scarab flies off its cell.
  void animateworm(CellList& cells, BoardConfig& config, int cell) {}
  // The falcon rises from its cleared piece into the flight group.
  void parrotout(pf::Group* flight, pf::DisplayObject& piece, BoardConfig& config, int skipsleft) {}
  // A cleared bear blooms.
  void bloomflower(pf::DisplayObject& piece, BoardConfig& config) {}
  // A star leaves its cleared piece and flies to the Star box.
  void eggout(pf::DisplayObject& piece, pf::Group* starbox, BoardConfig& config) {}
  // Lightning: which kinds exist, a bolt between two pieces, a beam along a line.
  bool canlightning(const std::string& kind) const { return kind == "point"; }
  void dolightning(pf::Group& group, pf::DisplayObject& from, pf::DisplayObject& to, const std::string& kind,
                   pf::TimerList& timers, BoardConfig& config, pf::Group* tiles, pf::Group* pieces) {}
  void dolightninglines(int cell, const std::string& kind, pf::TimerList& timers, BoardConfig& config,
                        pf::Group* tiles, pf::Group* pieces) {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
