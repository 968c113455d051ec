// The monkey: random taps, drags, swipes, keys and pauses over every screen of the game (the
// splash, the main menu, the mode and level choices, levels with their options and end panels,
// the quit confirmation), for a fixed set of seeds, with the play invariants of play_watch.h
// checked on every frame. Each seed plays a quarter of an hour of virtual time, so the set
// covers two and a half hours; each seed is its own test, so they run side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "play_watch.h"
#include "screens/choosemain.h"
#include "screens/levelchoose.h"

namespace {

constexpr double kVirtualMsPerSeed = 15 * 60 * 1000;
constexpr double kBackHomeEveryMs = 3 * 60 * 1000;  // how often the way back to the menu is tried

// The screens a seed has seen, so that a test shows it went everywhere it should.
enum Seen { splash, mainmenu, quitbox, modechoice, levelchoice, level, options, gameover, completion, count };

class Monkey {
 public:
  explicit Monkey(std::uint64_t seed) : seed_(seed), rnd_(seed) { restart(); }

  void play(double virtualms) {
    double backhome = kBackHomeEveryMs;
    while (played() < virtualms && !failed()) {
      if (g_->rt().exitRequested()) restart();  // the quit confirmation's "yes" ends the game
      look();
      act();
      if (played() >= backhome) {
        backhome += kBackHomeEveryMs;
        g_->tomainmenu();
      }
    }
  }

  bool failed() const { return !g_->faults().empty(); }
  const suite::WatchedGame& game() const { return *g_; }
  const std::set<int>& seen() const { return seen_; }
  int games() const { return games_; }
  double played() const { return before_ + g_->rt().now(); }
  long settledboards() const { return settled_ + g_->settledboards(); }

 private:
  void restart() {
    if (g_) {
      before_ += g_->rt().now();
      settled_ += g_->settledboards();
    }
    g_.reset();
    g_ = std::make_unique<suite::WatchedGame>(seed_ * 1000 + static_cast<std::uint64_t>(games_),
                                              "seed " + std::to_string(seed_) + " game " + std::to_string(games_ + 1));
    ++games_;
    g_->game().start();
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd_); }
  float coord(float span) { return std::uniform_real_distribution<float>(-10, span + 10)(rnd_); }

  void look() {
    suite::WatchedGame& g = *g_;
    if (g.rt().now() < suite::kMenuAt) seen_.insert(splash);
    if (g.menushowing()) seen_.insert(g.quitboxopen() ? quitbox : mainmenu);
    if (suite::built(g.game().choosemain().root())) seen_.insert(modechoice);
    if (suite::built(g.game().levelchoose().root())) seen_.insert(levelchoice);
    if (g.levelrunning()) {
      const std::string& st = g.status().status;
      seen_.insert(level);
      if (g.game().leveloptions().isopen()) seen_.insert(options);
      if (st == game::playstate::gameover) seen_.insert(gameover);
      if (st == game::playstate::completed) seen_.insert(completion);
    }
  }

  void act() {
    suite::WatchedGame& g = *g_;
    std::vector<pf::Ref<pf::DisplayObject>> controls, pieces;
    suite::touchables(g.rt().stage(), controls, pieces);
    const bool inlevel = g.levelrunning();
    // In a level most input goes to the board; on the menus most goes to their controls.
    const int roll = pick(100);
    const int tapcontrol = inlevel ? 12 : 55, swipepiece = inlevel ? 45 : tapcontrol, playmove = inlevel ? 65 : swipepiece;
    if (roll < tapcontrol && !controls.empty()) {  // a control: a button, a card, a tile, a toggle
      pf::DisplayObject* c = controls[static_cast<std::size_t>(pick(static_cast<int>(controls.size())))].get();
      // The quit confirmation's "Quit Please" ends the game: taken now and then only.
      if (c && suite::shown(*c) && (game::controlid(*c) != "OK" || pick(8) == 0)) {
        const pf::Point p = suite::centre(*c);
        g.tap(p.x, p.y);
      }
    } else if (roll < swipepiece && !pieces.empty()) {  // a swipe on a piece, any way, any length
      pf::DisplayObject* p = pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))].get();
      if (p && suite::shown(*p)) {
        static const int dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const int* d = dirs[pick(4)];
        const float reach = static_cast<float>(5 + pick(50));
        const pf::Point at = p->localToContent(0, 0);
        g.drag(at.x, at.y, at.x + reach * static_cast<float>(d[0]), at.y + reach * static_cast<float>(d[1]), 1 + pick(12));
        if (pick(3) == 0) g.settle("a swipe");
      }
    } else if (roll < playmove) {  // a move that plays
      if (g.playfirstmove() && pick(2) == 0) g.settle("a move");
    } else if (roll < playmove + 8) {
      g.tap(coord(pf::Runtime::kContentWidth), coord(pf::Runtime::kContentHeight));
    } else if (roll < playmove + 14) {
      g.drag(coord(pf::Runtime::kContentWidth), coord(pf::Runtime::kContentHeight), coord(pf::Runtime::kContentWidth),
             coord(pf::Runtime::kContentHeight), 1 + pick(40));
    } else if (roll < playmove + 20) {  // the back or the menu key, usually a whole press
      const std::string name = pick(4) == 0 ? "menu" : "back";
      if (pick(5) != 0) g.key(name, "down");
      g.key(name, pick(6) == 0 ? "down" : "up");
    } else if (roll < playmove + 22 && g.playing()) {
      // The end brought within reach, so that both end panels come often enough to be played
      // through too: the score target just above the points (as the playtest's `scorecap`
      // does), or the last swap or the last seconds of a limit.
      game::CurrentLevel& cur = g.level().currentlevel();
      if (pick(2) == 0) cur.scorecap = g.status().scorebuffer + 1;
      else if (g.status().hasmovesleft) cur.movesleft = std::min(cur.movesleft, 1);
      else if (g.status().hastimer) cur.expires = std::min(cur.expires, 3);
    } else {
      g.run(50 + pick(inlevel ? 3000 : 1500));
    }
  }

  std::uint64_t seed_;
  std::mt19937_64 rnd_;
  std::unique_ptr<suite::WatchedGame> g_;
  double before_ = 0;  // virtual time of the games before this one
  long settled_ = 0;   // boards at rest seen in them
  int games_ = 0;
  std::set<int> seen_;
};

class MonkeyTest : public testing::TestWithParam<int> {};

TEST_P(MonkeyTest, EveryScreenHoldsUnderRandomInput) {
  Monkey m(static_cast<std::uint64_t>(GetParam()));
  m.play(kVirtualMsPerSeed);
  suite::expectclean(m.game());
  EXPECT_GE(m.played(), kVirtualMsPerSeed);
  // The seed went through the menus into levels and saw them end.
  for (int s : {splash, mainmenu, quitbox, modechoice, levelchoice, level, options}) EXPECT_TRUE(m.seen().count(s)) << "screen " << s;
  EXPECT_TRUE(m.seen().count(gameover) || m.seen().count(completion)) << "no level ended";
  EXPECT_GT(m.settledboards(), 0);
  std::string seen;
  for (int s : m.seen()) seen += " " + std::to_string(s);
  std::printf("seed %d: %d games, screens seen:%s, %ld frames at rest\n", GetParam(), m.games(), seen.c_str(),
              m.settledboards());
}

// 393945760 and 875407085 once found a level left swapping for good.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 393945760, 875407085));

}  // namespace
