// A game on a fresh headless runtime with the real assets, for the level's tests.
#pragma once

#include <memory>
#include <string>

#include "app/game.h"
#include "level/level.h"
#include "level/levels.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "support/headless.h"

namespace leveltest {

struct World {
  testing_support::TempDir docs{"docs"};
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;

  explicit World(std::uint64_t seed = 7, std::string resources = PIRROWEN_ASSET_DIR) {
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs.path();
    o.resourceDir = std::move(resources);
    o.seed = seed;
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
  }
  ~World() {
    game.reset();
    rt.reset();
  }

  game::Level& level() { return game->level(); }
  game::Levels& levels() { return game->levels(); }
  game::LevelStatus& status() { return level().getlevelstatus(); }
  game::BoardCell& cell(int n) { return level().cells().at(n); }
  game::CandyPiece& piece(int n) { return *cell(n).candy; }
  void start(const std::string& mode, int n) { level().jumpstart(mode, n); }
  // Runs frames for a while on the virtual clock.
  void run(double ms) { rt->advance(ms); }
};

}  // namespace leveltest
