// The HUD above the board: the title line, one box for the score and for each limit and
// objective of the level, the settings button; and the level clock that counts a timed
// level's seconds down once play has begun.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/geometry.h"
#include "platform/task.h"
#include "platform/task_group.h"

namespace game {

class Game;
class Level;

// The level's HUD. Its boxes are the level's groups: the HUD fills and places them, and the
// other parts of play find them by their role and write their values.
class Hud {
 public:
  // The clock's warning beat goes into `tasks`, the level's own group.
  Hud(Level& level, Game& game, pf::TaskGroup& tasks) : level_(level), game_(game), tasks_(tasks) {}
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // The title, a box for the score and for every limit and objective, the settings button.
  void buildhud();
  // One tick of the level clock, once a second from the end of the HUD's fade-in.
  void startclock();
  // A HUD box's value text (child 2), or nullptr.
  static pf::Text* boxvalue(const pf::Group* box);

 private:
  // One box: its image, its value text under its label.
  void makehudbox(pf::Group& box, const std::string& label, const std::string& value, pf::Point at);

  Level& level_;
  Game& game_;
  pf::TaskGroup& tasks_;
  // The Time left box's warning beat.
  pf::TaskRef clockpulse_;
};

}  // namespace game
