// The mode choice.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Choosemain {
 public:
  explicit Choosemain(Game& g) : game_(g) {}
  void show() {}
  void free() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
