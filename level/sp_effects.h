// Lightning drawing.
// A stand-in for now: it draws nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class SpEffects {
 public:
  explicit SpEffects(Game& g) : game_(g) {}
  // A bolt from (x1, y1) to (x2, y2) in screen coordinates into the group.
  void drawLightning(float x1, float y1, float x2, float y2, float displacement, float red, float green, float blue,
                     float width, bool flag, pf::Group& group) {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
