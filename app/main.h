// The start-up: services, splash, then the main menu.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Main {
 public:
  explicit Main(Game& g) : game_(g) {}
  void main();

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
