// The level choice: three pages of 20 levels.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Levelchoose {
 public:
  explicit Levelchoose(Game& g) : game_(g) {}
  void show(const std::string& mode, int page = 1) {}
  void free() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
