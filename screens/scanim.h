// The animated title backdrop behind every screen.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Scanim {
 public:
  explicit Scanim(Game& g) : game_(g) {}
  void initialize() {}
  void fadein(pf::TransitionList&) {}
  void pause() {}
  void resume() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
