// A game on a fresh headless runtime with the real assets, for the level's tests.
#pragma once

#include <memory>
#include <string>

#include "app/game.h"
#include "app/object_records.h"
#include "level/play/level.h"
#include "level/play/level_table.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "support/game_world.h"

namespace leveltest {

struct World : testing_support::GameWorld {
  explicit World(std::uint64_t seed = 7, std::string resources = PIRROWEN_ASSET_DIR)
      : GameWorld([&](pf::RuntimeOptions& o) { o.resourceDir = resources; }, seed) {}

  // The level screen that runs (the live one unless an earlier one was started).
  game::Level& level() { return game->runninglevel(); }
  game::Levels& levels() { return game->levels(); }
  game::LevelStatus& status() { return level().getlevelstatus(); }
  game::BoardCell& cell(int n) { return level().cells().at(n); }
  game::CandyPiece& piece(int n) { return *cell(n).candy; }
  // Starts a level on the screen named by `screen`.
  void start(const std::string& mode, int n) { game->levelscreen(screen)->jumpstart(mode, n); }
  std::string screen = "level";

  // A tap at a point of the screen, one frame down and one up.
  void tap(pf::Point p) {
    rt->injectTouch(pf::TouchPhase::Began, p.x, p.y);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, p.x, p.y);
    rt->step();
  }
  // The objective panel's close button, or nullptr once the panel has gone.
  pf::DisplayObject* closebutton() {
    pf::Group* panel = level().objectivepanelgroup();
    if (!panel) return nullptr;
    for (const auto& child : panel->children())
      if (game::controlid(*child) == "objective_close") return child.get();
    return nullptr;
  }
  // Closes the objective panel as a player does, once it has fallen in, and waits until the
  // board stands in place and the HUD has faded in (the clock's first tick is a second away).
  void play() {
    run(600);
    if (pf::DisplayObject* close = closebutton()) tap(close->localToContent(0, 0));
    run(1600);
  }
};

}  // namespace leveltest
