// The ad network plugin wrapper.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Adlib {
 public:
  explicit Adlib(Game& g) : game_(g) {}
  void init() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
