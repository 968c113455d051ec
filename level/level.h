// The level screen.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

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

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
