// A started game on a fresh headless runtime for the menu tests: touches and keys as a
// player gives them, the click count, and the screens' state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/keysound.h"
#include "app/world.h"
#include "level/play/level.h"
#include "platform/audio.h"
#include "platform/network.h"
#include "screens/choosemain.h"
#include "screens/exitdialog.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
#include "screens/scanim.h"
#include "support/loopback_http.h"

namespace screentest {

constexpr double kMenuAt = 5000;  // the splash ends and the main menu shows

// The connectivity probe's host: a listening loopback port, or a closed one.
struct Probe {
  testsupport::LoopbackHttpServer server;
  void online(pf::Runtime& rt) {
    rt.network().settings.probeHost = "127.0.0.1";
    rt.network().settings.probePort = server.port();
  }
  static void offline(pf::Runtime& rt) {
    rt.network().settings.probeHost = "127.0.0.1";
    rt.network().settings.probePort = testsupport::closedLoopbackPort();
  }
  void set(pf::Runtime& rt, bool isonline) {
    if (isonline) {
      online(rt);
    } else {
      offline(rt);
    }
  }
};

// A promotion tile as the promotions feed builds it, placed by hand: the promotion (164 by 79)
// and its close button (25 by 25, top right), each handing its touches to a screen's handler.
struct StandInTile {
  pf::Group* group;
  pf::DisplayObject* promote;
  pf::DisplayObject* close;
};
inline StandInTile standintile(pf::Group& parent, float x, float y, const pf::TouchListener& handler,
                               std::function<void()> onpromote, std::function<void()> onclose) {
  pf::Group& tile = parent.add<pf::Group>();
  tile.x = x;
  tile.y = y;
  auto& promote = tile.add<pf::Rect>(164, 79);
  game::control(promote).id = "promote";
  game::control(promote).exec = std::move(onpromote);
  promote.touch = handler;
  auto& close = tile.add<pf::Rect>(25, 25);
  close.x = 82;
  close.y = -40;
  game::control(close).id = "closepromote";
  game::control(close).exec = std::move(onclose);
  close.touch = handler;
  return {&tile, &promote, &close};
}

struct Menus : apptest::World {
  using apptest::World::World;

  // Starts the game and runs to the main menu with its entrance done.
  void toMenu() {
    game->start();
    until(kMenuAt + 1100);
  }
  void until(double ms) {
    if (ms > rt->now()) rt->advance(ms - rt->now());
  }

  // One finger: down, a frame, up, a frame.
  void tap(float x, float y) {
    rt->injectTouch(pf::TouchPhase::Began, x, y);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, x, y);
    rt->step();
  }
  static pf::Point centre(const pf::DisplayObject& o) {
    pf::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  void tap(const pf::DisplayObject* o) {
    ASSERT_NE(o, nullptr);
    pf::Point p = centre(*o);
    tap(p.x, p.y);
  }
  void press(const pf::DisplayObject* o) {
    pf::Point p = centre(*o);
    rt->injectTouch(pf::TouchPhase::Began, p.x, p.y);
    rt->step();
  }
  void release(float x, float y) {
    rt->injectTouch(pf::TouchPhase::Ended, x, y);
    rt->step();
  }
  void key(const std::string& name, const std::string& phase = "up") {
    rt->injectKey(name, phase);
    rt->step();
  }

  // How often a clip has started since the start.
  int plays(const std::string& clip) {
    const auto& calls = rt->audio().calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const pf::AudioCall& c) {
      return c.op == "play" && c.clip == "sndfx/" + clip + ".mp3";
    }));
  }
  int clicks() { return plays("select"); }

  game::Mainscreen& menu() { return game->mainscreen(); }
  game::Choosemain& modes() { return game->choosemain(); }
  game::Levelchoose& levels() { return game->levelchoose(); }
  game::Exitdialog& quitbox() { return game->exitdialog(); }
  game::Scanim& title() { return game->scanim(); }
  game::LevelStatus& status() { return game->level().getlevelstatus(); }

  static bool built(const game::Screen& s) { return s.root() && s.root()->numChildren() > 0; }
  bool menuShowing() { return built(menu()); }
  bool modesShowing() { return built(modes()); }
  bool levelsShowing() { return built(levels()); }
  bool quitBoxOpen() {
    return cfg().modaled && cfg().modaledwindow == game::modalwindow::exitbox && quitbox().isopen();
  }

  // The first object under a group whose id (or, for texts, text) is `what`.
  static pf::DisplayObject* find(const pf::DisplayObject* o, const std::string& what) {
    if (!o) return nullptr;
    if (game::controlid(*o) == what) return const_cast<pf::DisplayObject*>(o);
    if (o->kind() == pf::DisplayObject::Kind::Text && static_cast<const pf::Text*>(o)->text == what)
      return const_cast<pf::DisplayObject*>(o);
    if (!o->isGroup()) return nullptr;
    for (auto& c : static_cast<const pf::Group*>(o)->children())
      if (pf::DisplayObject* f = find(c.get(), what)) return f;
    return nullptr;
  }
  pf::DisplayObject* onMenu(const std::string& what) { return find(menu().root(), what); }
  // Stage position of an object (1-based, 0 when it is not a child of the stage).
  int stageIndex(const pf::DisplayObject* o) { return o ? rt->stage().indexOf(*o) : 0; }
};

}  // namespace screentest
