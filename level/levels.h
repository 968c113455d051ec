// The level table.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Levels {
 public:
  explicit Levels(Game& g) : game_(g) {}


 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
