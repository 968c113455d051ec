// Sound effects and the ambience music.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Keysound {
 public:
  explicit Keysound(Game& g) : game_(g) {}
  void preloadDefaults() {}
  void ambience() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
