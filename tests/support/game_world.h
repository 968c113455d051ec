// A game on a fresh headless runtime with the real assets and an empty documents folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "platform/runtime.h"
#include "support/headless.h"

namespace testing_support {

struct GameWorld {
  TempDir docs{"docs"};
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;

  // `adjust` may change the runtime options (model, resources, platform, seed) before it is made.
  explicit GameWorld(std::function<void(pf::RuntimeOptions&)> adjust = {}, std::uint64_t seed = 7) {
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs.path();
    o.seed = seed;
    if (adjust) adjust(o);
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
  }
  ~GameWorld() {
    game.reset();
    rt.reset();
  }
  // Runs frames for a while on the virtual clock.
  void run(double ms) { rt->advance(ms); }
};

}  // namespace testing_support
