// The objective panel that opens every level, and the start of play when it closes: the
// board drops into place, the HUD fades in, and the score roll, the hint, the hazards and at
// last the clock start.
#pragma once

#include "platform/task_group.h"

namespace game {

class Game;
class Level;

class ObjectivePanel {
 public:
  // The score roll and the clock go into `tasks`, the level's own group.
  ObjectivePanel(Level& level, Game& game, pf::TaskGroup& tasks) : level_(level), game_(game), tasks_(tasks) {}
  ObjectivePanel(const ObjectivePanel&) = delete;
  ObjectivePanel& operator=(const ObjectivePanel&) = delete;

  // The board lifted out of sight, the HUD hidden, the panel with the level's objectives.
  void showobjectives();
  // Play begins: the board drops in, the HUD fades in, the timers start.
  void startplay();

 private:
  // The close button's action: the panel rises, falls away, and play starts.
  void closeobjectives();

  Level& level_;
  Game& game_;
  pf::TaskGroup& tasks_;
};

}  // namespace game
