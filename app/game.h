// The game: owns one instance of every module and hands them out by name.
#pragma once

#include <memory>

#include "platform/runtime.h"

namespace game {

class Game {
 public:
  explicit Game(pf::Runtime& rt);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pf::Runtime& runtime() { return rt_; }
  // Runs the start-up.
  void start();

 private:
  pf::Runtime& rt_;
};

// The runtime options for the game on this machine (window or headless).
pf::RuntimeOptions defaultOptions(bool headless);

}  // namespace game
