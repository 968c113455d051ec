// The About dialog.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class About {
 public:
  explicit About(Game& g) : game_(g) {}
  void display() {}
  void free() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
