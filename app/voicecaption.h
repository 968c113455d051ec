// Voice clips with their caption banner.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Voicecaption {
 public:
  explicit Voicecaption(Game& g) : game_(g) {}
  void preload() {}
  // Speaks one entry of a category ("reshuffle", "outtro", "one"...) with its caption.
  void say(const std::string& category) {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
