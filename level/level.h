// The level screen.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"
#include "level/level_status.h"

namespace game {

class Game;

class Level {
 public:
  explicit Level(Game& g) : game_(g) {}
  void jumpstart(const std::string& mode, int n) {}
  void free() {}
  void pausetime() {}
  void resumetime() {}
  void ext_updateanimation(int delta) {}
  void removeListener(pf::DisplayObject& obj) { obj.hasbutton = false; }
  // The current status record (a new one at every level start).
  LevelStatus& getlevelstatus() { return levelstatus_; }

 private:
  [[maybe_unused]] Game& game_;
  LevelStatus levelstatus_ = LevelStatus::empty();
};

}  // namespace game
