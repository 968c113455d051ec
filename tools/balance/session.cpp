#include "tools/balance/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <stdlib.h>

#include "app/game.h"
#include "app/object_records.h"
#include "level/play/level.h"
#include "level/play/level_json.h"
#include "level/rules/objective_rules.h"
#include "platform/runtime.h"
#include "tools/balance/player.h"

namespace balance {

const char* short_of::name(int i) {
  static const char* const names[count] = {"score", "pulp",  "crowns", "nets",   "scarabs",
                                           "frame", "bears", "stars",  "falcon", "orbs"};
  return i >= 0 && i < count ? names[i] : "?";
}

namespace {

// Longest a game may run on the virtual clock before it counts as stuck.
constexpr double kMaxGameMs = 30 * 60 * 1000.0;

bool over(const std::string& status) {
  return status == game::playstate::encore || status == game::playstate::completed ||
         status == game::playstate::gameover;
}

// What the board and the counters still lack of the objectives (the score included when
// `withscore`).
unsigned lacking(game::Level& level, bool withscore) {
  const game::LevelStatus& s = level.getlevelstatus();
  const game::BoardLeft left = game::countleft(level.cells(), [&level](int n) {
    game::JellyTile* t = level.tile(n);
    return t && t->jelly() ? std::max(0, t->jelly()->set) : 0;
  });
  unsigned bits = 0;
  if (withscore && !game::scoremet(level.currentlevel().scorecap, s.hasscorecap, s.scorebuffer)) bits |= short_of::score;
  if (left.jelly > 0) bits |= short_of::pulp;
  if (left.crowns > 0) bits |= short_of::crowns;
  if (left.nets > 0) bits |= short_of::nets;
  if (left.scarabs > 0) bits |= short_of::scarabs;
  if (s.keyholecount > 0) bits |= short_of::frame;
  if (left.bears > 0) bits |= short_of::bears;
  if (left.stars > 0) bits |= short_of::stars;
  if (s.parrotcount > 0) bits |= short_of::falcon;
  if (s.orbcount > 0) bits |= short_of::orbs;
  return bits;
}

class Game {
 public:
  Game(const GameSetup& setup, const std::string& docs) : setup_(setup), player_(setup.seed * 7919 + 17) {
    pf::RuntimeOptions ro = game::defaultOptions(true);
    ro.documentsDir = docs;
    ro.seed = setup.seed;
    rt_ = std::make_unique<pf::Runtime>(ro);
    game_ = std::make_unique<game::Game>(*rt_);
  }

  GameResult play() {
    game::Level& level = game_->level();
    level.jumpstart(setup_.mode, setup_.level);
    GameResult r;
    if (level.getlevelstatus().blank || level.getlevelstatus().levelid != setup_.level) return r;
    const game::CurrentLevel& cur = level.currentlevel();
    r.movesleft = cur.movesleft;
    r.expires = cur.expires;
    r.scorecap = cur.scorecap;
    if (setup_.unbounded) {
      game::CurrentLevel& c = level.currentlevel();
      if (c.movesleft > -1) c.movesleft = 1000000;
      if (c.expires > -1) c.expires = 1000000;
      if (c.scorecap > -1) c.scorecap = 1000000000;
    }
    closeobjectives(level);
    const double start = rt_->now();
    int swaps = 0;
    while (!over(level.getlevelstatus().status) && rt_->now() - start < kMaxGameMs) {
      settle(level);
      if (over(level.getlevelstatus().status)) break;
      rt_->advance(player_.thinkms());
      settle(level);
      if (over(level.getlevelstatus().status)) break;
      if (level.getlevelstatus().status != game::playstate::playing) continue;
      const std::optional<Choice> choice = player_.choose(level);
      if (!choice) {
        // No swap: the game reshuffles the board once its hint search finds nothing.
        rt_->advance(500);
        continue;
      }
      if (!swipe(level, choice->move)) {
        rt_->advance(100);
        continue;
      }
      ++swaps;
      settle(level);
      if (setup_.unbounded) {
        Step st;
        st.swaps = swaps;
        st.seconds = (rt_->now() - start) / 1000.0;
        st.score = level.getlevelstatus().scorebuffer;
        st.objectives = lacking(level, false) == 0;
        r.steps.push_back(st);
        if ((st.objectives && st.score >= setup_.scoreto) || swaps >= setup_.swapsto ||
            st.seconds >= setup_.secondsto)
          break;
      }
    }
    const game::LevelStatus& s = level.getlevelstatus();
    r.swaps = swaps;
    r.seconds = (rt_->now() - start) / 1000.0;
    r.score = s.scorebuffer;
    if (s.status == game::playstate::encore || s.status == game::playstate::completed) {
      r.end = End::won;
    } else if (s.status == game::playstate::gameover) {
      r.end = s.hastimer && cur.expires <= 0 ? End::outoftime : End::outofswaps;
      r.lacking = lacking(level, true);
    } else {
      r.end = End::stuck;
      r.lacking = lacking(level, true);
    }
    return r;
  }

 private:
  // The objective panel falls in; the player reads it and taps its close button; the board
  // drops in and the HUD fades in.
  void closeobjectives(game::Level& level) {
    rt_->advance(600);
    if (pf::Group* panel = level.objectivepanelgroup())
      for (const auto& child : panel->children())
        if (game::controlid(*child) == "objective_close") {
          const pf::Point p = child->localToContent(0, 0);
          touch(p, p);
          break;
        }
    rt_->advance(1600);
  }

  void touch(pf::Point from, pf::Point to) {
    rt_->injectTouch(pf::TouchPhase::Began, from.x, from.y);
    rt_->step();
    rt_->injectTouch(pf::TouchPhase::Moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
    rt_->step();
    rt_->injectTouch(pf::TouchPhase::Ended, to.x, to.y);
    rt_->step();
  }

  // A swipe on the moving piece toward its neighbour; true when the swap began.
  bool swipe(game::Level& level, const game::FoundMove& m) {
    const game::BoardCell* cell = level.cells().find(m.cell);
    const game::CandyPiece* piece = cell ? cell->candy.get() : nullptr;
    if (!piece) return false;
    const float step = static_cast<float>(level.returnboardconfig().xindent);
    float dx = 0, dy = 0;
    switch (m.way) {
      case game::Way::right: dx = step; break;
      case game::Way::left: dx = -step; break;
      case game::Way::down: dy = step; break;
      case game::Way::up: dy = -step; break;
    }
    const pf::Point at = piece->localToContent(0, 0);
    touch(at, {at.x + dx, at.y + dy});
    return level.getlevelstatus().swapping || !game::levelsettled(level);
  }

  // Runs frames until the board is at rest and no falcon is landing.
  void settle(game::Level& level) {
    const double begin = rt_->now(), end = begin + 60000;
    // A falcon that finds nowhere to land stays in the air: it is not waited for long.
    auto busy = [&] {
      const game::FalconFlightGroup* f = level.falconflightgroup();
      return !game::levelsettled(level) || (f && f->animating && rt_->now() - begin < 3000);
    };
    while (busy() && rt_->now() < end && !over(level.getlevelstatus().status)) rt_->step();
  }

  GameSetup setup_;
  Player player_;
  std::unique_ptr<pf::Runtime> rt_;
  std::unique_ptr<game::Game> game_;
};

}  // namespace

std::string makedocs() {
  std::string pattern = (std::filesystem::temp_directory_path() / "balance-docs-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a documents directory");
  return pattern;
}

GameResult playgame(const GameSetup& setup, const std::string& docs) {
  if (!docs.empty()) return Game(setup, docs).play();
  const std::string own = makedocs();
  GameResult r = Game(setup, own).play();
  std::error_code ec;
  std::filesystem::remove_all(own, ec);
  return r;
}

}  // namespace balance
