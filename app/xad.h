// The ad layer: interstitials and banners through the ad network.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Xad {
 public:
  explicit Xad(Game& g) : game_(g) {}
  void init() {}
  void Show() {}
  void Prepare() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
