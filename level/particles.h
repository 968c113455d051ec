// Particle bursts.
// A stand-in for now: it starts no burst.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Particles {
 public:
  explicit Particles(Game& g) : game_(g) {}
  // One burst of a pool at a screen position.
  void spawnparticle(const std::string& pool, int count, float x, float y, const std::string& colour = "") {}
  void pausemainscreen() {}
  void letitsnow() {}
  void stopsnow() {}

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
