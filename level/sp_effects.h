// Lightning effects.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class SpEffects {
 public:
  explicit SpEffects(Game& g) : game_(g) {}


 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
