// A game on a fresh headless runtime with the real assets, for the level's tests.
#pragma once

#include <memory>
#include <string>

#include "app/game.h"
#include "level/level.h"
#include "level/levels.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "support/game_world.h"

namespace leveltest {

struct World : testing_support::GameWorld {
  explicit World(std::uint64_t seed = 7, std::string resources = PIRROWEN_ASSET_DIR)
      : GameWorld([&](pf::RuntimeOptions& o) { o.resourceDir = resources; }, seed) {}

  game::Level& level() { return game->level(); }
  game::Levels& levels() { return game->levels(); }
  game::LevelStatus& status() { return level().getlevelstatus(); }
  game::BoardCell& cell(int n) { return level().cells().at(n); }
  game::CandyPiece& piece(int n) { return *cell(n).candy; }
  void start(const std::string& mode, int n) { level().jumpstart(mode, n); }
};

}  // namespace leveltest
