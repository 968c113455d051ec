// Warms the board and effect textures once: every image drawn at 1 by 1, nearly transparent,
// in a group that stays under everything for the whole run.
#pragma once

#include "platform/display.h"

namespace game {

class Game;

class Preloadassets {
 public:
  explicit Preloadassets(Game& g) : game_(g) {}
  // Builds the warm-up group (once; a second call does nothing).
  void spawnall();
  // The warm-up group, empty before `spawnall`.
  pf::Ref<pf::Group> group() const { return group_; }

 private:
  Game& game_;
  pf::Ref<pf::Group> group_;
};

}  // namespace game
