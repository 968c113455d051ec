// The configuration record, the stored settings and progress, and the shared display and network services.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Gameconfig {
 public:
  explicit Gameconfig(Game& g) : game_(g) {}


 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
