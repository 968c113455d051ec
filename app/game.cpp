#include "app/game.h"

#include "platform/testscene.h"

namespace game {

Game::Game(pf::Runtime& rt) : rt_(rt) {}

Game::~Game() = default;

void Game::start() { pf::buildTestScene(rt_.stage()); }

pf::RuntimeOptions defaultOptions(bool headless) {
  pf::RuntimeOptions o;
  o.headless = headless;
  o.resourceDir = PIRROWEN_ASSET_DIR;
  return o;
}

}  // namespace game
