// What the long-running play tests (the monkey and the soak) check as they go, and the few
// moves they make: a game on a fresh headless runtime, watched on every frame.
//   - the animation counter never goes below 0;
//   - within one run of a level the score and the points earned never fall;
//   - a board at rest while the level is in play has a piece on every playable cell;
//   - after play stops, the board comes to rest (the animation counter is back at 0) within
//     a bounded time;
//   - the main menu can always be reached again: by the back key from every menu and
//     dialog, and from a level (where the back key opens the options panel and nothing
//     more) by that panel's or an end panel's home button.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/xad.h"
#include "platform/adnet.h"
#include "level/play/level.h"
#include "level/play/level_json.h"
#include "level/rules/move_finder.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "screens/exitdialog.h"
#include "screens/leveloptions.h"
#include "screens/mainscreen.h"
#include "support/game_world.h"

namespace suite {

constexpr double kMenuAt = 5000;           // the splash ends and the main menu shows
constexpr double kSettleWithinMs = 30000;  // a board left alone comes to rest within this

inline bool built(const pf::Group* root) { return root && root->numChildren() > 0; }

// True when the object and every group above it is visible and it still hangs on the stage.
inline bool shown(const pf::DisplayObject& o) {
  if (o.removed()) return false;
  for (const pf::DisplayObject* p = &o; p; p = p->parent())
    if (!p->isVisible) return false;
  return true;
}

// Every shown object under `o` with a touch handler; pieces (which carry `hasbutton`) apart.
inline void touchables(const pf::DisplayObject& o, std::vector<pf::Ref<pf::DisplayObject>>& controls,
                       std::vector<pf::Ref<pf::DisplayObject>>& pieces) {
  if (!o.isVisible) return;
  if (o.touch) (game::hasbutton(o) ? pieces : controls).push_back(pf::Ref<pf::DisplayObject>(const_cast<pf::DisplayObject&>(o)));
  if (o.isGroup())
    for (const auto& c : static_cast<const pf::Group&>(o).children()) touchables(*c, controls, pieces);
}

// The first shown object under `o` with this id.
inline pf::DisplayObject* findshown(const pf::DisplayObject* o, const std::string& id) {
  if (!o || !o->isVisible) return nullptr;
  if (game::controlid(*o) == id && o->touch) return const_cast<pf::DisplayObject*>(o);
  if (o->isGroup())
    for (const auto& c : static_cast<const pf::Group*>(o)->children())
      if (pf::DisplayObject* f = findshown(c.get(), id)) return f;
  return nullptr;
}

inline pf::Point centre(const pf::DisplayObject& o) {
  const pf::Bounds b = o.contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The checks made on every frame of a game's runtime, from registration until the object
// goes. Faults are kept (the first few, with the virtual time) rather than reported from
// inside the frame, so a test reports them once, where it stands.
class Watch {
 public:
  Watch(pf::Runtime& rt, game::Game& g, std::string tag) : rt_(rt), game_(g), tag_(std::move(tag)) {
    handle_ = rt_.addFrameListener([this] { check(); });
  }
  ~Watch() { rt_.removeFrameListener(handle_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  const std::vector<std::string>& faults() const { return faults_; }
  long settledboards() const { return settledboards_; }
  void fault(const std::string& what) {
    if (faults_.size() < 8) faults_.push_back(tag_ + " at " + std::to_string(static_cast<long long>(rt_.now())) + " ms: " + what);
  }

 private:
  void check() {
    game::Level& lv = game_.level();
    const game::LevelStatus& s = lv.getlevelstatus();
    if (s.animationcount < 0) fault("the animation counter fell to " + std::to_string(s.animationcount));
    if (s.blank || s.status == game::playstate::none) {
      runkey_.clear();
      return;
    }
    // A new run of a level starts from a fresh record: another level, or nothing earned yet.
    const std::string key = s.levelmode + "/" + std::to_string(s.levelid);
    const bool fresh = key != runkey_ || (s.score == 0 && s.scorebuffer == 0 && s.moves == 0);
    if (!fresh && (s.score < score_ || s.scorebuffer < earned_))
      fault("the score fell from " + std::to_string(score_) + "/" + std::to_string(earned_) + " to " +
            std::to_string(s.score) + "/" + std::to_string(s.scorebuffer) + " in level " + key);
    runkey_ = key;
    score_ = s.score;
    earned_ = s.scorebuffer;
    if (s.status == game::playstate::playing && game::levelsettled(lv)) {
      ++settledboards_;
      for (const game::BoardCell& c : lv.cells())
        if (!c.isBlackhole && !c.candy) {
          fault("cell " + std::to_string(c.index) + " of a board at rest has no piece in level " + key);
          break;
        }
    }
  }

  pf::Runtime& rt_;
  game::Game& game_;
  std::string tag_;
  int handle_ = 0;
  std::vector<std::string> faults_;
  long settledboards_ = 0;
  std::string runkey_;
  int score_ = 0, earned_ = 0;
};

// A game on a fresh headless runtime, watched on every frame, with the moves a player makes.
class WatchedGame {
 public:
  explicit WatchedGame(std::uint64_t seed, std::string tag) : tag_(std::move(tag)) {
    world_ = std::make_unique<testing_support::GameWorld>(nullptr, seed);
    watch_ = std::make_unique<Watch>(rt(), game(), tag_);
  }
  WatchedGame(const WatchedGame&) = delete;
  WatchedGame& operator=(const WatchedGame&) = delete;

  pf::Runtime& rt() { return *world_->rt; }
  game::Game& game() { return *world_->game; }
  game::Level& level() { return game().level(); }
  game::LevelStatus& status() { return level().getlevelstatus(); }
  const std::vector<std::string>& faults() const { return watch_->faults(); }
  long settledboards() const { return watch_->settledboards(); }
  const std::string& tag() const { return tag_; }

  // ---- where the game stands ----
  bool levelrunning() { return !status().blank && status().status != game::playstate::none; }
  bool playing() { return levelrunning() && status().status == game::playstate::playing; }
  bool menushowing() { return built(game().mainscreen().root()); }
  bool quitboxopen() {
    const game::AppConfig& c = game().gameconfig().getAppConfig();
    return c.modaled && c.modaledwindow == game::modalwindow::exitbox && game().exitdialog().isopen();
  }
  bool atmainmenu() { return menushowing() && !quitboxopen() && !levelrunning(); }

  // ---- input as a player gives it ----
  void tap(float x, float y) {
    rt().injectTouch(pf::TouchPhase::Began, x, y);
    rt().step();
    rt().injectTouch(pf::TouchPhase::Ended, x, y);
    rt().step();
  }
  void drag(float x1, float y1, float x2, float y2, int frames) {
    rt().injectTouch(pf::TouchPhase::Began, x1, y1);
    rt().step();
    frames = std::max(1, frames);
    for (int i = 1; i <= frames; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(frames);
      rt().injectTouch(pf::TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
      rt().step();
    }
    rt().injectTouch(pf::TouchPhase::Ended, x2, y2);
    rt().step();
  }
  void key(const std::string& name, const std::string& phase) {
    rt().injectKey(name, phase);
    rt().step();
  }
  void run(double ms) { rt().advance(ms); }

  // Swipes cell n's piece one pitch toward a neighbour (dx, dy in -1..1); false without a piece.
  bool swipe(int n, int dx, int dy) {
    const game::BoardCell* c = level().cells().find(n);
    const game::CandyPiece* p = c ? c->candy.get() : nullptr;
    if (!p) return false;
    const float step = static_cast<float>(level().returnboardconfig().xindent);
    const pf::Point at = p->localToContent(0, 0);
    drag(at.x, at.y, at.x + step * static_cast<float>(dx), at.y + step * static_cast<float>(dy), 6);
    return true;
  }

  // Plays the first move the hint search sees; false when it sees none.
  bool playfirstmove() {
    const game::FoundMove m = game::findmove(level().cells(), level().boardsize());
    if (m.hint.empty()) return false;
    static const int dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // right, down, left, up
    const int* d = dirs[static_cast<int>(m.way)];
    return swipe(m.cell, d[0], d[1]);
  }

  // Runs without input until the board rests; records a fault when it does not within the
  // bound while the level is still in play (an ended level may keep its celebration going).
  bool settle(const std::string& after) {
    const double start = rt().now();
    while (rt().now() - start < kSettleWithinMs && !rt().exitRequested()) {
      if (!levelrunning() || game::levelsettled(level())) return true;
      const std::string& st = status().status;
      if (st == game::playstate::completed || st == game::playstate::gameover) return true;
      rt().step();
    }
    if (rt().exitRequested() || !levelrunning()) return true;
    fault("the board did not come to rest within " + std::to_string(static_cast<int>(kSettleWithinMs)) +
          " ms after " + after + " (animation counter " + std::to_string(status().animationcount) + ", status \"" +
          status().status + "\", swapping " + std::to_string(status().swapping) + ", cascading " +
          std::to_string(status().cascading) + ", gotmatch " + std::to_string(status().gotmatch) + ")");
    return false;
  }

  // Finds the way back to the main menu: the back key on menus and dialogs and over the ad card;
  // in a level the back key (it opens the options panel) and the home button of the panel that
  // shows.
  bool tomainmenu() {
    for (int tries = 0; tries < 16 && !rt().exitRequested(); ++tries) {
      if (atmainmenu()) return true;
      pf::DisplayObject* home = nullptr;
      // A layer over the whole game (the ad card, a drawn alert) takes every touch: the back key
      // closes it first.
      if (levelrunning() && !rt().keyGrabbed()) {
        home = findshown(level().endpanelgroup(), "home");
        if (!home && game().leveloptions().isopen()) home = findshown(game().leveloptions().root(), "home");
      }
      if (home) {
        const pf::Point p = centre(*home);
        tap(p.x, p.y);
      } else {
        key("back", "down");
        key("back", "up");
      }
      run(1500);
    }
    if (rt().exitRequested() || atmainmenu()) return true;
    fault("the main menu could not be reached again (level status \"" + status().status + "\", menu " +
          std::to_string(menushowing()) + ", quit box " + std::to_string(quitboxopen()) + ", alert " +
          std::to_string(rt().system().openAlert() != nullptr) + ", keys grabbed " + std::to_string(rt().keyGrabbed()) +
          ", ad card " + std::to_string(game().xad().network() && game().xad().network()->card()) +
          ")");
    return false;
  }

  void fault(const std::string& what) { watch_->fault(what); }

 private:
  std::string tag_;
  std::unique_ptr<testing_support::GameWorld> world_;
  std::unique_ptr<Watch> watch_;
};

// Reports every fault a watched game kept, one failure each.
template <class Watched>
void expectclean(const Watched& g) {
  for (const std::string& f : g.faults()) ADD_FAILURE() << f;
}

}  // namespace suite
