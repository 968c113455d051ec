// A game on a fresh headless runtime with the real assets and an empty documents folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "support/headless.h"

namespace apptest {

struct World {
  testing_support::TempDir docs{"docs"};
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;

  // `adjust` may change the runtime options (model, resources, platform) before it is made.
  explicit World(std::function<void(pf::RuntimeOptions&)> adjust = {}) {
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs.path();
    o.seed = 7;
    if (adjust) adjust(o);
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
  }
  static World withModel(const std::string& model) {
    return World([&](pf::RuntimeOptions& o) { o.model = model; });
  }
  ~World() {
    game.reset();
    rt.reset();
  }

  game::Gameconfig& gc() { return game->gameconfig(); }
  game::AppConfig& cfg() { return gc().getAppConfig(); }
  pf::Files& files() { return rt->files(); }
  std::string docsText(const std::string& name) { return files().read(name, pf::BaseDir::Documents).value_or(""); }
  bool docsHas(const std::string& name) { return files().exists(name, pf::BaseDir::Documents); }
  void writeDocs(const std::string& name, const std::string& text) { files().write(name, text); }
};

}  // namespace apptest
