// The in-level options panel.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Leveloptions {
 public:
  explicit Leveloptions(Game& g) : game_(g) {}
  void show(pf::Group& settingsButton) {}
  void free() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
