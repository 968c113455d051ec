// Warms the board and effect textures once.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Preloadassets {
 public:
  explicit Preloadassets(Game& g) : game_(g) {}
  void spawnall() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
