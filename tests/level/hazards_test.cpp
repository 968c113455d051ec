// The timed hazards: the rules of the fuse, the light, the gauge and the pest's landing; the
// pest's countdown, departure, jump and vanishing; the dynamite's countdown, heartbeat,
// explosion and defusing; the hits that take the pest off the board; and level 3 (a dynamite
// level) played to its end.
#include <gtest/gtest.h>

#include <set>

#include "hazard_world.h"
#include "level/rules/landing_rules.h"
#include "platform/random.h"
#include "tiny_board.h"

namespace {

using leveltest::clearcells;
using leveltest::findcell;
using leveltest::PlayWorld;
using leveltest::TinyBoard;

// ---------------------------------------------------------------- rules

TEST(HazardRules, TheFuseOfANewDynamite) {
  struct Case {
    const char* what;
    bool hastimer;
    int expires;
    std::pair<int, int> range;
    int least, most;
  };
  const std::vector<Case> cases = {
      {"no clock, mode 3", false, -1, {100, 180}, 100, 180},
      {"no clock, mode 5", false, -1, {60, 120}, 60, 120},
      {"a clock with time to spare", true, 153, {60, 120}, 60, 120},
      {"a clock at the top of the range", true, 120, {60, 120}, 60, 120},
      {"30 seconds left: half", true, 30, {60, 120}, 15, 15},
      {"85 seconds left: half, rounded up", true, 85, {60, 120}, 43, 43},
      {"6 seconds left", true, 6, {60, 120}, 3, 3},
      {"5 seconds left", true, 5, {60, 120}, 5, 5},
      {"4 seconds left", true, 4, {60, 120}, 5, 5},
      {"the clock at zero", true, 0, {60, 120}, 5, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    pf::Random random(11);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(game::bombseconds(k.hastimer, k.expires, k.range, random));
    EXPECT_EQ(*seen.begin(), k.least);
    EXPECT_EQ(*seen.rbegin(), k.most);
  }
}

TEST(HazardRules, TheLightAndTheGauge) {
  const std::vector<std::pair<int, int>> lights = {{10, 1}, {11, 2}, {12, 3}, {1, 1}, {2, 2}, {0, 3}, {180, 3}};
  for (auto [seconds, dot] : lights) { EXPECT_EQ(game::bomblight(seconds), dot) << seconds; }
  const std::vector<std::pair<std::string, pf::Color>> gauges = {
      {"a", {0, 0.09f, 1}},         {"b", {1, 1, 0.36f}},         {"c", {1, 0.3f, 0.02f}},
      {"d", {0.74f, 0.18f, 0.18f}}, {"e", {0.76f, 0.12f, 0.61f}}, {"f", {0.14f, 0.74f, 0.05f}},
  };
  for (const auto& [id, colour] : gauges) { EXPECT_EQ(game::pestgaugecolour(id), colour) << id; }
}

TEST(HazardRules, ThePestLandsOnPlainCellsOnlyAndNeverOnACrownExit) {
  // A row of five; cell 2 holds the falcon, cell 4 is marked by the pass, cell 5 a hole.
  TinyBoard b({"abab-"});
  b.piece(2, 1).isparrot = true;
  game::MatchCodes codes{{4, "x"}, {3, ""}};
  EXPECT_EQ(game::pestcandidates(b.cells, codes, {}), (std::vector<int>{1, 3}));
  EXPECT_EQ(game::pestcandidates(b.cells, codes, {1}), (std::vector<int>{3}));
  EXPECT_EQ(game::pestcandidates(b.cells, {}, {}), (std::vector<int>{1, 3, 4}));
  b.piece(1, 1).ispest = 1;
  b.piece(3, 1).special = "2";
  EXPECT_TRUE(game::pestcandidates(b.cells, codes, {}).empty());
}

// ---------------------------------------------------------------- the pest

// Level 44 on the painted board, the pest made again on 50: two hits, 20 seconds.
struct PestWorld : PlayWorld {
  explicit PestWorld(int strength = 2, int seconds = 20, int levelno = 44, int at = 50) : PlayWorld(levelno) {
    leveltest::givemove(*this);
    level().makepest(at, strength, seconds);
  }
  game::CandyPiece* pest() { return level().pestpiece().get(); }
  int pestcell() {
    return findcell(level(), [](const game::CandyPiece& p) { return p.ispest > 0; });
  }
  void runout() {
    pest()->bombvalue = 0.1;
    level().togglehazardtimers(true);
  }
};

TEST(Pest, MadeOnItsPieceWithItsOverlayAndItsTimerPaused) {
  PestWorld w(3, 15);
  game::CandyPiece& p = w.piece(50);
  EXPECT_EQ(w.pest(), &p);
  EXPECT_EQ(p.ispest, 3);
  EXPECT_EQ(w.cell(50).ispest, 3);
  EXPECT_EQ(p.special, "");
  EXPECT_DOUBLE_EQ(p.bombvalue, 15);
  EXPECT_TRUE(p.pesttimer.active());
  EXPECT_EQ(p.ispaused(), true);
  EXPECT_FLOAT_EQ(p.mainimage()->xScale, 0.8f);
  auto* over = dynamic_cast<pf::Group*>(p.child(2));
  ASSERT_NE(over, nullptr);
  ASSERT_EQ(over->numChildren(), 5);
  EXPECT_EQ(dynamic_cast<pf::Image*>(over->child(3))->path, "movingimg/pestwing.png");
  EXPECT_EQ(dynamic_cast<pf::Text*>(over->child(5))->text, "3");
  EXPECT_FALSE(over->child(1)->isVisible);  // the gauge has no height yet
  // A pest of one hit is a "5" on its piece only.
  PestWorld one(1, 15);
  EXPECT_EQ(one.piece(50).special, "5");
  EXPECT_EQ(one.cell(50).special, "");
}

TEST(Pest, CountsOnlyWhileTheBoardIsIdleAndNotWhilePaused) {
  PestWorld w;
  game::CandyPiece& p = *w.pest();
  w.run(2000);
  EXPECT_DOUBLE_EQ(p.bombvalue, 20);  // paused from set-up until play starts
  w.level().togglehazardtimers(true);
  EXPECT_EQ(p.ispaused(), false);
  w.run(1050);
  EXPECT_DOUBLE_EQ(p.bombvalue, 19);  // ten ticks of a tenth
  w.level().updateanimation(1);
  w.run(1000);
  EXPECT_DOUBLE_EQ(p.bombvalue, 19);
  w.level().updateanimation(-1);
  w.level().pausetime();
  w.level().pausetime();
  EXPECT_EQ(p.ispaused(), true);
  w.run(1000);
  EXPECT_DOUBLE_EQ(p.bombvalue, 19);
  w.level().resumetime();  // once is enough: the mark is a flag, not a count
  w.run(3000);
  EXPECT_DOUBLE_EQ(p.bombvalue, 16);
  // The gauge has filled for four seconds of twenty.
  auto* gauge = dynamic_cast<pf::Rect*>(dynamic_cast<pf::Group*>(p.child(2))->child(1));
  EXPECT_TRUE(gauge->isVisible);
  EXPECT_NEAR(gauge->height(), 32.0 * 4 / 20 - 5, 0.01);
}

TEST(Pest, AfterItsSecondsItJumpsLeavingAHoleWithItsJellyCleared) {
  PestWorld w;
  game::JellyTile* tile = w.level().tile(50);
  tile->jelly()->set = 2;
  const int jelly = w.status().jellycount;
  const int score = w.status().scorebuffer;
  w.level().togglehazardtimers(true);
  w.run(19900);
  EXPECT_EQ(w.pestcell(), 50);
  w.run(200);
  EXPECT_EQ(w.plays("scrape"), 1);
  EXPECT_EQ(w.status().jellycount, jelly + 2);
  EXPECT_EQ(tile->jelly()->set, 0);
  EXPECT_TRUE(w.cell(50).isBlackhole);
  EXPECT_GT(w.status().animationcount, 0);  // the jump holds the board
  w.run(2000);
  EXPECT_EQ(w.status().animationcount, 0);
  const int landed = w.pestcell();
  ASSERT_NE(landed, 0);
  EXPECT_NE(landed, 50);
  game::CandyPiece* pest = w.pest();
  ASSERT_EQ(pest, &w.piece(landed));
  EXPECT_EQ(pest->ispest, 2);
  EXPECT_EQ(pest->ispaused(), false);
  EXPECT_LT(pest->bombvalue, 20);  // counting again at once
  EXPECT_GT(pest->bombvalue, 19);
  EXPECT_EQ(w.plays("pestland"), 1);
  // The old cell is a hole like those of set-up: no piece, never refilled, never swiped into.
  EXPECT_EQ(w.cell(50).ctypeid, "-");
  EXPECT_EQ(w.cell(50).candy.get(), nullptr);
  EXPECT_EQ(w.cell(50).ispest, 0);
  EXPECT_LT(tile->alpha, 0.02f);
  EXPECT_FALSE(w.cell(49).canswipe_up || w.cell(51).canswipe_down);
  EXPECT_EQ(w.status().scorebuffer, score + 150);  // the old piece, a pest of two hits
  ASSERT_TRUE(w.settle());
  leveltest::expectboardatrest(w.level());
}

TEST(Pest, WaitsForASwapOrARefillAndCountsOnBelowZero) {
  for (const char* what : {"swapping", "cascading"}) {
    SCOPED_TRACE(what);
    PestWorld w;
    game::LevelStatus& s = w.status();
    bool& busy = std::string(what) == "swapping" ? s.swapping : s.cascading;
    busy = true;
    s.cascadecount = 1;  // a refill still waits for a landing
    w.runout();
    w.run(1050);
    EXPECT_EQ(w.pestcell(), 50);
    EXPECT_DOUBLE_EQ(w.pest()->bombvalue, -0.9);
    busy = false;
    s.cascadecount = 0;
    w.run(150);
    EXPECT_TRUE(w.cell(50).isBlackhole);
  }
}

TEST(Pest, NeverLandsOnACrownExit) {
  // Level 57 has crowns; the plain cells left are its columns' exits and cell 30.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    PestWorld w(4, 12, 57);
    w.rt->random().seed(seed);
    const std::vector<int>& exits = w.level().returnboardconfig().bottom;
    for (game::BoardCell& c : w.level().cells()) {
      game::CandyPiece* p = c.candy.get();
      const bool exit = std::find(exits.begin(), exits.end(), c.index) != exits.end();
      if (p && c.index != 50 && c.index != 30 && !exit) p->isicing = true;
    }
    w.runout();
    w.run(2500);
    EXPECT_EQ(w.pestcell(), 30);
  }
}

TEST(Pest, WithNowhereToGoItVanishesAndTheWinTestRuns) {
  // Level 44 needs only its score: with the points earned, the win test finds the level won.
  PestWorld w(1, 5);
  for (game::BoardCell& c : w.level().cells())
    if (game::CandyPiece* p = c.candy.get(); p && c.index != 50) p->special = "1";
  w.status().scorebuffer = w.level().currentlevel().scorecap;
  w.runout();
  w.run(200);
  EXPECT_GT(w.status().animationcount, 0);  // it vanishes first, holding the board
  EXPECT_EQ(w.status().status, "playing");
  w.run(1600);
  EXPECT_TRUE(w.cell(50).isBlackhole);
  EXPECT_EQ(w.pestcell(), 0);
  EXPECT_EQ(w.pest(), nullptr);
  EXPECT_EQ(w.cell(50).ctypeid, "-");
  EXPECT_EQ(w.cell(50).candy.get(), nullptr);
  EXPECT_NE(w.status().status, "playing");  // won
}

TEST(Pest, HitsTakeItsHitsUntilTheLastLeavesItsCellToTheRefill) {
  PestWorld w(3, 60);
  game::CandyPiece& p = w.piece(50);
  ASSERT_TRUE(clearcells(w.level(), {50}));
  EXPECT_EQ(p.ispest, 2);
  EXPECT_EQ(dynamic_cast<pf::Text*>(dynamic_cast<pf::Group*>(p.child(2))->child(5))->text, "2");
  EXPECT_EQ(w.status().cascadecount, 0);  // it stays: no landing to wait for
  ASSERT_TRUE(w.settle());
  ASSERT_TRUE(clearcells(w.level(), {50}));
  EXPECT_EQ(p.ispest, 1);
  EXPECT_EQ(p.special, "5");
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.plays("scrapeturn"), 2);
  EXPECT_EQ(w.pest(), &p);
}

TEST(Pest, HitAfterItsDepartureWasHeldBackItLeavesNoDeadCell) {
  // Its seconds ran out during a swap; the swap's pass hits it before it can leave.
  PestWorld w(3, 20);
  game::LevelStatus& s = w.status();
  s.swapping = true;
  w.runout();
  w.run(500);
  ASSERT_LT(w.pest()->bombvalue, 0);
  ASSERT_EQ(w.pestcell(), 50);
  ASSERT_TRUE(clearcells(w.level(), {50}));
  s.swapping = false;
  // The hit takes it: its cell waits for one landing like any cleared cell.
  EXPECT_EQ(w.pest(), nullptr);
  EXPECT_EQ(w.cell(50).ctypeid, "");
  EXPECT_FALSE(w.cell(50).isBlackhole);
  EXPECT_EQ(s.cascadecount, 1);
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.pestcell(), 0);
  ASSERT_NE(w.cell(50).candy.get(), nullptr);
  EXPECT_TRUE(game::pieceid::iscolour(w.cell(50).ctypeid));
  leveltest::expectboardatrest(w.level());
}

TEST(Pest, PausesItselfOnceTheLevelIsOver) {
  for (const char* state : {"encore", "gameover", "completed"}) {
    SCOPED_TRACE(state);
    PestWorld w;
    w.level().togglehazardtimers(true);
    w.status().status = state;
    w.run(150);
    EXPECT_EQ(w.pest()->ispaused(), true);
    const double left = w.pest()->bombvalue;
    w.run(1000);
    EXPECT_DOUBLE_EQ(w.pest()->bombvalue, left);
  }
}

// ---------------------------------------------------------------- dynamite

std::vector<game::CandyPiece*> bombs(game::Level& level) {
  std::vector<game::CandyPiece*> out;
  for (game::BoardCell& c : level.cells())
    if (game::CandyPiece* p = c.candy.get(); p && p->bombtimer.active()) out.push_back(p);
  return out;
}

TEST(Dynamite, PlacedPausedWithAFuseByModeAndNoneInTheEasyModes) {
  leveltest::World w;
  struct Case {
    const char* mode;
    std::size_t count;
    int least, most;
  };
  // Level 3 in mode 1 and then mode 3: the first start leaves the entry's list alone.
  for (const Case& k : std::vector<Case>{{"1", 0, 0, 0}, {"2", 0, 0, 0}, {"3", 16, 100, 180},
                                         {"4", 16, 80, 140}, {"5", 16, 60, 120}, {"3", 16, 100, 180}}) {
    SCOPED_TRACE(k.mode);
    w.start(k.mode, 3);
    const auto placed = bombs(w.level());
    ASSERT_EQ(placed.size(), k.count);
    for (game::CandyPiece* p : placed) {
      EXPECT_EQ(p->ispaused(), true);
      EXPECT_GE(p->bombvalue, k.least);
      EXPECT_LE(p->bombvalue, k.most);
      auto* over = dynamic_cast<pf::Group*>(p->child(2));
      ASSERT_NE(over, nullptr);
      EXPECT_EQ(dynamic_cast<pf::Text*>(over->child(5))->text, std::to_string(static_cast<int>(p->bombvalue)));
      for (int dot = 2; dot <= 4; ++dot) EXPECT_TRUE(over->child(dot)->isVisible);  // until the first tick
    }
  }
}

// Level 3 in the middle mode on the painted board, one dynamite made again on 60.
struct BombWorld : PlayWorld {
  BombWorld() : PlayWorld(3) {
    leveltest::givemove(*this, 5, 10);
    level().makebomb(60);
  }
  game::CandyPiece& bomb() { return piece(60); }
};

TEST(Dynamite, CountsOnlyWhileIdleAndNotWhilePaused) {
  BombWorld w;
  game::CandyPiece& b = w.bomb();
  const double fuse = b.bombvalue;
  w.run(3000);
  EXPECT_DOUBLE_EQ(b.bombvalue, fuse);
  w.level().togglehazardtimers(true);
  w.run(2500);
  EXPECT_DOUBLE_EQ(b.bombvalue, fuse - 2);
  w.level().updateanimation(1);
  w.run(2000);
  EXPECT_DOUBLE_EQ(b.bombvalue, fuse - 2);
  w.level().updateanimation(-1);
  w.level().pausetime();
  EXPECT_EQ(b.ispaused(), true);
  w.run(2000);
  EXPECT_DOUBLE_EQ(b.bombvalue, fuse - 2);
  w.level().resumetime();
  w.run(1000);
  EXPECT_DOUBLE_EQ(b.bombvalue, fuse - 3);
  // One made by a mystery box runs at once.
  w.level().makebomb(70, true);
  EXPECT_EQ(w.piece(70).ispaused(), false);
  const double other = w.piece(70).bombvalue;
  w.run(1050);
  EXPECT_DOUBLE_EQ(w.piece(70).bombvalue, other - 1);
}

TEST(Dynamite, ItsLightTurnsAndItBeatsInItsLastTenSeconds) {
  BombWorld w;
  game::CandyPiece& b = w.bomb();
  b.bombvalue = 13;
  w.level().togglehazardtimers(true);
  auto* over = dynamic_cast<pf::Group*>(b.child(2));
  auto lit = [&] {
    std::vector<bool> on;
    for (int dot = 2; dot <= 4; ++dot) on.push_back(over->child(dot)->isVisible);
    return on;
  };
  w.run(1000);  // 12
  EXPECT_EQ(lit(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(w.plays("heartbeat"), 0);
  w.run(1000);  // 11
  EXPECT_EQ(lit(), (std::vector<bool>{false, true, false}));
  w.run(1000);  // 10
  EXPECT_EQ(lit(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(w.plays("heartbeat"), 1);
  EXPECT_EQ(dynamic_cast<pf::Text*>(over->child(5))->text, "10");
  w.run(100);
  EXPECT_GT(over->xScale, 1.1f);  // the beat swells the overlay
  w.run(200);
  EXPECT_FLOAT_EQ(over->xScale, 1);
  w.run(2000);
  EXPECT_EQ(w.plays("heartbeat"), 3);
}

TEST(Dynamite, AtZeroItWaitsForASwapThenExplodesIntoAnObstacleAndShakesTheBoard) {
  struct Case {
    std::string item;
    std::function<bool(const game::BoardCell&)> made;
  };
  const std::vector<Case> cases = {
      {"PIE", [](const game::BoardCell& c) { return c.isicing; }},
      {"BOMB", [](const game::BoardCell& c) { return c.isicing; }},
      {"CRATE", [](const game::BoardCell& c) { return c.istwirl; }},
      {"WORM", [](const game::BoardCell& c) { return c.isworm == 4; }},
      {"LOCK", [](const game::BoardCell& c) { return c.islock && game::pieceid::iscolour(c.ctypeid); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    BombWorld w;
    w.level().returnboardconfig().mysteryitems = {"1", "L", "w", k.item};
    pf::Group* board = w.level().boardcontainer();
    const float x0 = board->x, y0 = board->y;
    const int nets = w.level().currentlevel().netnumber;
    const int scarabs = w.status().wormnumber.value_or(0);
    w.bomb().bombvalue = 1;
    w.status().swapping = true;
    w.level().togglehazardtimers(true);
    w.run(2000);
    EXPECT_TRUE(w.bomb().bombtimer.active());  // waiting for the swap to end
    w.status().swapping = false;
    w.run(1000);
    const game::BoardCell& c = w.cell(60);
    EXPECT_TRUE(k.made(c));
    EXPECT_FALSE(c.candy->bombtimer.active());
    EXPECT_EQ(w.plays("wrapper"), 1);
    EXPECT_EQ(w.level().currentlevel().netnumber, nets + (k.item == "LOCK" ? 1 : 0));
    EXPECT_EQ(w.status().wormnumber.value_or(0), scarabs + (k.item == "WORM" ? 1 : 0));
    // The board shakes, holding play, and comes back to its place; the obstacle fades in.
    EXPECT_LT(c.candy->alpha, 1);
    w.run(1000);
    EXPECT_EQ(w.status().animationcount, 0);
    EXPECT_FLOAT_EQ(board->x, x0);
    EXPECT_FLOAT_EQ(board->y, y0);
    EXPECT_FLOAT_EQ(c.candy->alpha, 1);
  }
}

TEST(Dynamite, AShakeStillRunningWhenTheGameGoesTouchesNothing) {
  BombWorld w;
  w.bomb().bombvalue = 1;
  w.level().togglehazardtimers(true);
  w.run(1020);
  ASSERT_GT(w.status().animationcount, 0);  // the board shakes
  w.game.reset();
  w.run(500);
}

TEST(Dynamite, ClearedInTimeItIsDefused) {
  BombWorld w;
  w.level().togglehazardtimers(true);
  pf::TaskRef timer = w.bomb().bombtimer;
  ASSERT_TRUE(clearcells(w.level(), {60}));
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(w.plays("steam"), 1);
  ASSERT_TRUE(w.settle());
  EXPECT_TRUE(bombs(w.level()).empty());
}

// ---------------------------------------------------------------- a whole dynamite level

TEST(HazardsPlay, LevelThreePlaysToAnEndWithTheBoardNeverStuck) {
  struct Case {
    const char* mode;
    double thinkms;
    bool explodes;  // a slow player lets some dynamite run out
  };
  for (const Case& k : {Case{"3", 1500, false}, Case{"5", 3000, true}}) {
    SCOPED_TRACE(k.mode);
    leveltest::World w(20240607);
    w.game->keysound().preloadDefaults();
    const leveltest::PlayedLevel played = leveltest::playtoend(w, k.mode, 3, k.thinkms);
    EXPECT_TRUE(played.ended) << played.moves << " moves";
    int defused = 0;
    for (const pf::AudioCall& c : w.rt->audio().calls())
      if (c.op == "play" && c.clip == "sndfx/steam.mp3") ++defused;
    const int exploded = 16 - defused - static_cast<int>(bombs(w.level()).size());
    if (k.explodes) {
      EXPECT_GT(exploded, 0);
    }
  }
}

}  // namespace
