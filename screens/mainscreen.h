// The main menu.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Mainscreen {
 public:
  explicit Mainscreen(Game& g) : game_(g) {}
  void show() { ++stubShows; }
  void free() {}
  // Calls of `show` so far, for the start-up tests while the menu is not built.
  int stubShows = 0;

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
