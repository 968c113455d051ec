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
#include "support/game_world.h"

namespace apptest {

struct World : testing_support::GameWorld {
  explicit World(std::function<void(pf::RuntimeOptions&)> adjust = {}) : GameWorld(std::move(adjust)) {}
  // Returns the world as a temporary built in place, so callers can write auto w =
  // World::withModel(...) for a game on another device model.
  static World withModel(const std::string& model) {
    return World([&](pf::RuntimeOptions& o) { o.model = model; });
  }

  game::Gameconfig& gc() { return game->gameconfig(); }
  game::AppConfig& cfg() { return gc().getAppConfig(); }
  pf::Files& files() { return rt->files(); }
  // A missing file reads as the empty string, the same as an empty file; use docsHas() where the
  // difference matters.
  std::string docsText(const std::string& name) { return files().read(name, pf::BaseDir::Documents).value_or(""); }
  bool docsHas(const std::string& name) { return files().exists(name, pf::BaseDir::Documents); }
  void writeDocs(const std::string& name, const std::string& text) { files().write(name, text); }
};

}  // namespace apptest
