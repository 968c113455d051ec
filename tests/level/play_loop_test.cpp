// The play loop on the virtual clock: swipes, swaps and their swap back, the move count and
// its warning, the match pass with its removals, births, blasts and points, and the refill
// whose landings start the next pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "app/gameconfig.h"
#include "play_world.h"

namespace {

using leveltest::PlayWorld;

// The pieces on the board now, held weakly: a piece freed since cannot be mistaken for a
// new one that took its address.
struct PiecesNow {
  std::vector<pf::Ref<game::CandyPiece>> refs;
  explicit PiecesNow(PlayWorld& w) {
    for (game::BoardCell& c : w.level().cells()) refs.push_back(c.candy);
  }
  bool has(const game::CandyPiece* p) const {
    if (!p) return false;
    for (const auto& r : refs)
      if (r.get() == p) return true;
    return false;
  }
};

// ---------------------------------------------------------------- turn input

TEST(TurnInput, TheBackgroundBoardHasNoMove) {
  PlayWorld w;
  EXPECT_TRUE(leveltest::possiblemoves(w.level()).empty());
  EXPECT_FALSE(game::haslineofthree(w.level().cells(), w.level().boardsize()));
}

TEST(TurnInput, ASwipeOfMoreThanTenPixelsStartsAMoveTowardItsNeighbour) {
  struct Case {
    float dx, dy;
    std::string axis;  // "" when no move starts
    int partner;       // the neighbour of cell 50 that the swap takes
  };
  const std::vector<Case> cases = {
      {10, 10, "", 0},           {-10, 3, "", 0},          {11, 0, "horizontal", 61}, {-11, 0, "horizontal", 39},
      {0, 11, "vertical", 49},   {0, -11, "vertical", 51}, {11, 11, "vertical", 49},  {-12, -12, "vertical", 51},
      {30, -20, "horizontal", 61},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    PlayWorld w;
    game::CandyPiece* touched = w.cell(50).candy.get();
    game::CandyPiece* partner = k.partner ? w.cell(k.partner).candy.get() : nullptr;
    w.swipe(50, k.dx, k.dy);
    EXPECT_EQ(w.status().swapping, !k.axis.empty());
    if (k.axis.empty()) {
      w.run(400);
      EXPECT_EQ(w.plays("swap"), 0);
      continue;
    }
    EXPECT_EQ(w.status().lastdirection, k.axis);
    // Halfway through the swap back the two pieces stand on each other's cell.
    w.run(200);
    EXPECT_EQ(w.cell(50).candy.get(), partner);
    EXPECT_EQ(w.cell(k.partner).candy.get(), touched);
  }
}

TEST(TurnInput, TouchesThatDoNothing) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&)> setup;
    int cell;
    float dx, dy;
  };
  auto blocker = [](void (*flag)(game::CandyPiece&)) {
    return [flag](PlayWorld& w) { flag(w.piece(50)); };
  };
  const std::vector<Case> cases = {
      {"a counted animation runs", [](PlayWorld& w) { w.level().updateanimation(1); }, 50, 35, 0},
      {"the options panel is open", [](PlayWorld& w) { w.status().status = "options"; }, 50, 35, 0},
      {"a pass has marked cells", [](PlayWorld& w) { w.status().gotmatch = true; }, 50, 35, 0},
      {"a refill runs", [](PlayWorld& w) { w.status().cascading = true; }, 50, 35, 0},
      {"icing", blocker([](game::CandyPiece& p) { p.isicing = true; }), 50, 35, 0},
      {"a crate", blocker([](game::CandyPiece& p) { p.istwirl = true; }), 50, 35, 0},
      {"a scarab", blocker([](game::CandyPiece& p) { p.isworm = 2; }), 50, 35, 0},
      {"toward a hole", [](PlayWorld&) {}, 13, 0, 35},
      {"down from the bottom row", [](PlayWorld&) {}, 23, 0, 35},
      {"left from the left column", [](PlayWorld&) {}, 5, -35, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    k.setup(w);
    const leveltest::PieceSnapshot before(w.level());
    w.swipe(k.cell, k.dx, k.dy);
    w.run(400);
    EXPECT_EQ(w.plays("swap"), 0);
    for (game::BoardCell& c : w.level().cells()) {
      ASSERT_NE(before.at(c.index), nullptr) << "cell " << c.index;
      EXPECT_EQ(c.candy.get(), before.at(c.index)) << "cell " << c.index;
    }
  }
}

TEST(TurnInput, AReleaseWhosePressCameWhileBusyIsIgnored) {
  PlayWorld w;
  const pf::Point p = w.centre(50);
  auto touch = [&](pf::TouchPhase phase, float dx) {
    w.rt->injectTouch(phase, p.x + dx, p.y);
    w.rt->step();
  };
  // A press taken at rest whose release comes while the board is busy...
  touch(pf::TouchPhase::Began, 0);
  w.level().updateanimation(1);
  touch(pf::TouchPhase::Ended, 35);
  // ...then a press while busy, released once the board is at rest.
  touch(pf::TouchPhase::Began, 0);
  w.level().updateanimation(-1);
  touch(pf::TouchPhase::Ended, 35);
  EXPECT_FALSE(w.status().swapping);
  w.run(400);
  EXPECT_EQ(w.plays("swap"), 0);
}

// ---------------------------------------------------------------- swap and move counting

// Cell 50's piece swiped right makes a column of three "d" on cell 61.
void matchingswap(PlayWorld& w) {
  w.paint(50, "d");
  w.paint(w.at(6, 7), "d");
  w.paint(w.at(6, 8), "d");
  w.swipe(50, 35, 0);
}

TEST(Swap, ASwapThatMakesNothingGoesBackAndCostsNoMove) {
  PlayWorld w;
  w.status().hasmovesleft = true;
  w.level().currentlevel().movesleft = 10;
  game::CandyPiece* a = w.cell(50).candy.get();
  game::CandyPiece* b = w.cell(61).candy.get();
  const float ax = a->x, bx = b->x;
  w.swipe(50, 35, 0);
  w.run(100);
  EXPECT_GT(a->x, ax);  // sliding over
  w.run(400);
  EXPECT_EQ(w.cell(50).candy.get(), a);
  EXPECT_EQ(w.cell(61).candy.get(), b);
  EXPECT_EQ(a->index, 50);
  EXPECT_EQ(b->index, 61);
  EXPECT_FLOAT_EQ(a->x, ax);
  EXPECT_FLOAT_EQ(b->x, bx);
  EXPECT_EQ(w.cell(50).ctypeid, a->ctypeid);
  EXPECT_EQ(w.plays("swap"), 2);
  EXPECT_EQ(w.status().moves, 0);
  EXPECT_EQ(w.level().currentlevel().movesleft, 10);
  EXPECT_FALSE(w.status().swapping);
  // The undone swap leaves both cells flagged for the next full pass.
  EXPECT_TRUE(w.cell(50).currentmove);
  EXPECT_TRUE(w.cell(61).currentmove);
  EXPECT_TRUE(game::levelsettled(w.level()));
}

TEST(Swap, AMatchCountsOneMoveWithTheWarningFromFiveLeft) {
  struct Case {
    bool limited;
    int before;
    bool warned;
  };
  for (const Case& k : {Case{true, 10, false}, Case{true, 7, false}, Case{true, 6, true}, Case{true, 1, true},
                        Case{false, 10, false}}) {
    SCOPED_TRACE(testing::Message() << k.limited << " " << k.before);
    PlayWorld w;
    w.status().hasmovesleft = k.limited;
    w.level().currentlevel().movesleft = k.before;
    // The HUD's Moves Left box, showing the limit the case gives.
    ASSERT_NE(pf::objectas<game::HudBox>(w.level().movesleftbox()), nullptr);
    game::HudBox& box = *pf::objectas<game::HudBox>(w.level().movesleftbox());
    ASSERT_NE(game::Level::boxvalue(&box), nullptr);
    pf::Text& value = *game::Level::boxvalue(&box);
    value.text = std::to_string(k.before);
    matchingswap(w);
    w.run(170);
    const int after = k.limited ? k.before - 1 : k.before;
    EXPECT_EQ(w.level().currentlevel().movesleft, after);
    EXPECT_EQ(w.status().moves, k.limited ? 1 : 0);
    EXPECT_EQ(value.text, k.limited ? std::to_string(after) : std::to_string(k.before));
    EXPECT_EQ(w.plays("swap"), 1);
    EXPECT_EQ(w.plays("timebeat"), k.warned ? 1 : 0);
    const pf::Color red{1, 0, 0, 1}, yellow{1, 1, 0, 1}, white{1, 1, 1, 1};
    EXPECT_EQ(box.child(1)->fill->color, k.warned ? red : white);
    EXPECT_EQ(box.child(3)->fill->color, k.warned ? yellow : white);
    w.run(100);
    EXPECT_EQ(box.trans.active(), k.warned);  // the box holds its own pulse
    if (k.warned) {
      EXPECT_GT(box.xScale, 1.2f);
    }
    w.run(200);
    EXPECT_FLOAT_EQ(box.xScale, 1);
    EXPECT_FALSE(box.trans.active());
    EXPECT_TRUE(w.settle());
  }
}

// ---------------------------------------------------------------- the landing cycle

// Runs a full pass as after a refill: the code of a run of four goes to its first cell.
void pass(PlayWorld& w) {
  w.status().nocurrentmove = true;
  w.level().matchpass(false);
}

TEST(LandingCycle, TheNextPassStartsAtTheLastExpectedLanding) {
  PlayWorld w;
  w.line(3, 5, 3, "d", true);     // plain: three cells
  w.line(5, 9, 3, "e");           // a row of three with a net in its middle
  game::CandyPiece& netted = w.piece(w.at(6, 9));
  netted.islock = w.cell(w.at(6, 9)).islock = true;
  netted.add<pf::Image>("movingimg/net2.png", 37, 37);
  w.line(5, 3, 4, "f");           // a line piece is born on (5, 3)
  w.level().placecrown(w.at(4, 1));  // a crown on its column's exit
  pass(w);
  game::LevelStatus& s = w.status();
  EXPECT_EQ(s.cascadecount, 3 + 3 + 4 + 1);
  EXPECT_EQ(s.ingdone, 1);
  EXPECT_EQ(w.cell(w.at(5, 3)).special, "1");
  EXPECT_EQ(w.plays("netout2"), 1);

  const leveltest::PieceSnapshot old(w.level());
  // The net and the birth report themselves before the refill starts.
  while (!s.cascading && w.rt->now() < 3000) w.rt->step();
  ASSERT_TRUE(s.cascading);
  EXPECT_EQ(s.cascadedone, 2);
  EXPECT_EQ(w.plays("drop"), 0);
  // The netted piece stays, without its net, and falls with the refill (a cell of its
  // column was cleared below it).
  EXPECT_FALSE(netted.islock);
  EXPECT_EQ(netted.index, w.at(6, 8));
  EXPECT_EQ(w.cell(w.at(6, 8)).candy.get(), &netted);
  std::vector<pf::Ref<game::CandyPiece>> fresh;
  for (game::BoardCell& c : w.level().cells())
    if (!old.holds(c.candy.get())) fresh.push_back(c.candy);
  EXPECT_EQ(fresh.size(), 9u);  // only these report a landing

  // A new piece at rest has landed (one that the pass at the last landing takes at once has too).
  auto landed = [&] {
    int n = 0;
    for (const auto& ref : fresh) {
      const game::CandyPiece* p = ref.get();
      n += !p || p->y == p->origy ? 1 : 0;
    }
    return n;
  };
  // Every landing is counted as it comes, and the pass waits for the last one.
  while (s.cascadedone != 0 && w.rt->now() < 5000) {
    ASSERT_EQ(s.cascadedone, 2 + landed());
    ASSERT_LT(landed(), 9);
    w.rt->step();
  }
  EXPECT_EQ(landed(), 9);
  EXPECT_EQ(w.plays("drop"), 1);  // once per refill
  EXPECT_TRUE(w.settle());
  for (game::BoardCell& c : w.level().cells()) {
    if (c.isBlackhole) continue;
    EXPECT_NE(c.ctypeid, "") << c.index;
    ASSERT_NE(c.candy.get(), nullptr) << c.index;
    EXPECT_FLOAT_EQ(c.candy->y, c.y) << c.index;
  }
}

TEST(LandingCycle, PiecesFallThroughAHoleAndNotIntoTheBottomOnes) {
  PlayWorld w;
  w.level().makehole(w.at(4, 6));
  w.line(4, 3, 3, "d", true);  // column 4, below its hole
  w.line(1, 3, 3, "e", true);  // column 1, above its two bottom holes
  auto pieceat = [&](int c, int r) { return w.cell(w.at(c, r)).candy; };
  std::map<int, pf::Ref<game::CandyPiece>> expected = {
      {w.at(4, 3), pieceat(4, 7)}, {w.at(4, 4), pieceat(4, 8)},  {w.at(4, 5), pieceat(4, 9)},
      {w.at(4, 7), pieceat(4, 10)}, {w.at(4, 8), pieceat(4, 11)}, {w.at(4, 6), pieceat(4, 6)},
      {w.at(1, 3), pieceat(1, 6)}, {w.at(1, 4), pieceat(1, 7)},  {w.at(1, 5), pieceat(1, 8)},
      {w.at(1, 6), pieceat(1, 9)}, {w.at(1, 1), pieceat(1, 1)},  {w.at(1, 10), pieceat(1, 10)},
  };
  const leveltest::PieceSnapshot old(w.level());
  pass(w);
  EXPECT_EQ(w.status().cascadecount, 6);
  while (!w.status().cascading && w.rt->now() < 3000) w.rt->step();
  for (const auto& [n, p] : expected) {
    ASSERT_NE(p.get(), nullptr) << "cell " << n;
    EXPECT_EQ(w.cell(n).candy.get(), p.get()) << "cell " << n;
    EXPECT_EQ(p->index, n) << "cell " << n;
  }
  for (int n : {w.at(4, 9), w.at(4, 10), w.at(4, 11), w.at(1, 7), w.at(1, 8), w.at(1, 9)})
    EXPECT_FALSE(old.holds(w.cell(n).candy.get())) << "cell " << n << " takes a new piece";
  EXPECT_EQ(w.cell(w.at(4, 6)).ctypeid, "-");
  EXPECT_EQ(w.cell(w.at(1, 2)).ctypeid, "-");
  w.run(400);
  for (const auto& [n, p] : expected) {
    if (p) { EXPECT_FLOAT_EQ(p->y, w.cell(n).y) << "cell " << n; }
  }
  EXPECT_EQ(w.plays("drop"), 1);
  EXPECT_TRUE(w.settle());
}

TEST(LandingCycle, ACellTakingANewPieceKeepsNoFlagOfItsOldOne) {
  PlayWorld w;
  w.line(4, 4, 3, "d", true);
  // The top cell of the column is emptied by the fall and takes a new piece; its old piece
  // was a key with the falcon on it.
  const int top = w.at(4, 11);
  w.cell(top).iskey = w.cell(top).isparrot = true;
  pass(w);
  while (!w.status().cascading && w.rt->now() < 3000) w.rt->step();
  EXPECT_EQ(static_cast<const game::PieceKind&>(w.cell(top)), game::PieceKind{});
  EXPECT_TRUE(game::pieceid::iscolour(w.cell(top).ctypeid));
}

TEST(LandingCycle, ACollectedCrownFliesOffWithItsTouchHandler) {
  PlayWorld w;
  w.line(4, 4, 3, "d", true);
  const int exit = w.at(5, 1);
  w.level().placecrown(exit);
  game::CandyPiece& crown = w.piece(exit);
  EXPECT_TRUE(crown.hasbutton);
  pf::Ref<game::CandyPiece> ref(crown);
  pass(w);
  EXPECT_EQ(w.status().ingdone, 1);
  EXPECT_FALSE(w.cell(exit).eng);
  EXPECT_EQ(w.cell(exit).ctypeid, "");
  // It leaves as it was placed: still taking touches until it is gone.
  EXPECT_TRUE(crown.hasbutton);
  EXPECT_TRUE(static_cast<bool>(crown.touch));
  w.run(600);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(crown.hasbutton);
  w.run(300);
  EXPECT_FALSE(ref);
}

TEST(LandingCycle, APieceTakenMidFallLeavesTheBoardFreeToRest) {
  PlayWorld w;
  w.line(4, 4, 3, "d", true);
  pass(w);
  while (!w.status().cascading && w.rt->now() < 3000) w.rt->step();
  ASSERT_TRUE(w.status().cascading);
  w.run(50);
  // The piece falling into (4, 4) is taken over at once while it still falls.
  game::CandyPiece& falling = w.piece(w.at(4, 4));
  ASSERT_NE(falling.y, falling.origy);
  w.level().removepiece(&falling, "1");
  w.run(1000);
  EXPECT_EQ(w.status().animationcount, 0);
}

TEST(AnimationHold, CountsOnceAndNotAcrossATeardown) {
  PlayWorld w;
  game::HoldRef a = w.level().hold();
  game::HoldRef b = w.level().hold();
  EXPECT_EQ(w.status().animationcount, 2);
  a->release();
  a->release();
  EXPECT_EQ(w.status().animationcount, 1);
  w.level().free();
  b.reset();  // dropped unreleased after the teardown: the new record keeps its 0
  EXPECT_EQ(w.status().animationcount, 0);
  game::HoldRef c = w.level().hold();
  c.reset();  // dropped unreleased: its animation went, so does its count
  EXPECT_EQ(w.status().animationcount, 0);
}

// ---------------------------------------------------------------- removal and points

TEST(Scoring, EveryPointOfPlay) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&)> act;
    int points;
  };
  // A column of three "d" on (4, 4) to (4, 6), cleared by a full pass.
  auto column = [](PlayWorld& w) { w.line(4, 4, 3, "d", true); };
  auto flags = [](PlayWorld& w, int n, auto set) {
    set(w.cell(n));
    set(static_cast<game::PieceKind&>(w.piece(n)));
  };
  auto removed = [](const std::string& code, auto set) {
    return [code, set](PlayWorld& w) {
      game::CandyPiece& p = w.paint(50, "d");
      set(p);
      w.level().removepiece(&p, code);
    };
  };
  const std::vector<Case> cases = {
      {"a cleared cell: 50", [&](PlayWorld& w) { column(w); pass(w); }, 150},
      {"a special born: 1000",
       [&](PlayWorld& w) {
         w.line(3, 8, 4, "e");
         pass(w);
       },
       3 * 50 + 1000},
      {"a jelly layer under a removed piece: 500",
       [&](PlayWorld& w) {
         column(w);
         w.level().tile(w.at(4, 5))->jelly()->set = 1;
         pass(w);
       },
       150 + 500},
      {"a crown collected: 1000",
       [&](PlayWorld& w) {
         column(w);
         w.level().placecrown(w.at(5, 1));
         pass(w);
       },
       150 + 1000},
      {"a net taken off: 150",
       [&](PlayWorld& w) {
         column(w);
         flags(w, w.at(4, 5), [](game::PieceKind& k) { k.islock = true; });
         pass(w);
       },
       2 * 50 + 150},
      {"icing bitten: 100, then cleared",
       [&](PlayWorld& w) {
         column(w);
         w.paint(w.at(5, 5), "~");
         flags(w, w.at(5, 5), [](game::PieceKind& k) { k.isicing = true; });
         pass(w);
       },
       150 + 100 + 50},
      {"a crate broken: four layers, one taken with it",
       [&](PlayWorld& w) {
         column(w);
         w.paint(w.at(5, 5), "~");
         flags(w, w.at(5, 5), [](game::PieceKind& k) { k.istwirl = true; });
         pass(w);
       },
       150 + 50 + 500},
      {"a line piece fired and removed: 1000",
       [&](PlayWorld& w) {
         w.line(4, 6, 3, "d");
         w.paint(w.at(5, 6), "d", "1").direction = "vertical";
         pass(w);
       },
       13 * 50 + 1000},
      {"a mystery box with a special: 100",
       [&](PlayWorld& w) {
         column(w);
         flags(w, w.at(4, 5), [](game::PieceKind& k) { k.ismystery = true; });
         w.piece(w.at(4, 5)).theitem = "1";
         pass(w);
       },
       2 * 50 + 100 + 1000},
      {"a mystery box opening into an obstacle: 50",
       [&](PlayWorld& w) {
         column(w);
         flags(w, w.at(4, 5), [](game::PieceKind& k) { k.ismystery = true; });
         w.piece(w.at(4, 5)).theitem = "CRATE";
         pass(w);
       },
       2 * 50 + 50},
      {"a special removed: 1000", removed("x", [](game::CandyPiece& p) { p.wasspecial = "1"; }), 1000},
      {"a special taken over by a new one: 0", removed("1", [](game::CandyPiece& p) { p.wasspecial = "1"; }), 0},
      {"an orb key: 200", removed("x", [](game::CandyPiece& p) { p.isorbkey = true; }), 200},
      {"an orb key taken over: 100", removed("L", [](game::CandyPiece& p) { p.isorbkey = true; }), 100},
      {"the falcon: 100", removed("x", [](game::CandyPiece& p) { p.isparrot = true; }), 100},
      {"the falcon taken over: 0", removed("w", [](game::CandyPiece& p) { p.isparrot = true; }), 0},
      {"a bear: 50", removed("x", [](game::CandyPiece& p) { p.isbear = true; }), 50},
      {"a bear taken over: 50", removed("1", [](game::CandyPiece& p) { p.isbear = true; }), 50},
      {"a star: 100", removed("x", [](game::CandyPiece& p) { p.isegg = true; }), 100},
      {"a star taken over: 100", removed("1", [](game::CandyPiece& p) { p.isegg = true; }), 100},
      {"a pest hit it survives: 150", removed("x",
                                              [](game::CandyPiece& p) {
                                                p.ispest = 3;
                                                p.bombvalue = 10;
                                              }),
       150},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    w.level().drivertimer().cancel();  // no refill: only the pass's own points
    w.level().setswipeflags();
    const int before = w.status().scorebuffer;
    k.act(w);
    w.run(1200);  // a bear's bloom holds the board for a second
    EXPECT_EQ(w.status().scorebuffer - before, k.points);
    EXPECT_LE(w.status().animationcount, 0);
  }
}

TEST(Removal, ABrokenCrateLeavesThreeLayersOfDarkPulp) {
  PlayWorld w;
  w.level().drivertimer().cancel();
  w.line(4, 4, 3, "d", true);
  const int crate = w.at(5, 5);
  w.paint(crate, "~");
  w.cell(crate).istwirl = w.piece(crate).istwirl = true;
  pass(w);
  EXPECT_EQ(w.plays("wrapper"), 1);
  EXPECT_EQ(w.piece(crate).outtype, "twirl");
  EXPECT_EQ(w.level().tile(crate)->jelly()->set, 3);  // four, one taken by its removal
  EXPECT_FALSE(w.cell(crate).istwirl);
  EXPECT_EQ(w.cell(crate).ctypeid, "");
  w.run(700);
  EXPECT_EQ(w.cell(crate).candy.get(), nullptr);
}

TEST(Removal, ACodeOnANetOrThePestBearsNoSpecial) {
  for (const std::string kind : {"net", "pest"}) {
    SCOPED_TRACE(kind);
    PlayWorld w;
    w.level().drivertimer().cancel();
    w.line(3, 8, 4, "e");  // the line piece's code goes to (3, 8)
    const int n = w.at(3, 8);
    game::CandyPiece& p = w.piece(n);
    if (kind == "net") {
      p.islock = w.cell(n).islock = true;
    } else {
      p.ispest = w.cell(n).ispest = 3;
      p.bombvalue = 10;
    }
    pass(w);
    EXPECT_EQ(w.level().matchcodes()[n], kind == "net" ? "x" : "");
    EXPECT_EQ(w.status().cascadecount, kind == "net" ? 4 : 3);  // the pest is no landing
    EXPECT_EQ(w.plays("newpowerup"), 0);
    w.run(700);
    EXPECT_EQ(w.cell(n).candy.get(), &p);  // the piece stays
    for (game::BoardCell& c : w.level().cells()) { EXPECT_EQ(c.special, "") << c.index; }
    if (kind == "net")
      EXPECT_FALSE(p.islock);
    else
      EXPECT_EQ(p.ispest, 2);
  }
}

TEST(Removal, ThePestsLastHitLeavesItsCellToTheRefill) {
  PlayWorld w;
  w.line(4, 6, 3, "e");
  const int n = w.at(5, 6);
  game::CandyPiece& pest = w.piece(n);
  pest.ispest = w.cell(n).ispest = 1;
  pf::Ref<game::CandyPiece> ref(pest);
  pass(w);
  EXPECT_FALSE(ref);  // no stage: it goes at once
  EXPECT_EQ(w.cell(n).ctypeid, "");
  // Its cell takes a new piece that lands like the other two: the next pass waits for all three.
  EXPECT_EQ(w.status().cascadecount, 3);
  while (!w.status().cascading && w.rt->now() < 3000) w.rt->step();
  std::vector<pf::Ref<game::CandyPiece>> fresh;
  for (int c = 4; c <= 6; ++c) fresh.push_back(w.cell(w.at(c, 11)).candy);
  // Step to the landing that resets the count and starts the next pass.
  int before = w.status().cascadedone;
  for (;;) {
    for (const auto& f : fresh) { ASSERT_TRUE(f); }
    w.rt->step();
    if (w.status().cascadedone < before || w.status().cascadecount != 3 || w.rt->now() > 5000) break;
    before = w.status().cascadedone;
  }
  EXPECT_EQ(before, 2);
  for (const auto& f : fresh)
    if (const game::CandyPiece* p = f.get()) { EXPECT_FLOAT_EQ(p->y, p->origy); }
  EXPECT_TRUE(w.settle());
}

TEST(Removal, TheMatchSoundIsCappedPerPassButASpecialAlwaysSounds) {
  PlayWorld w;
  w.level().drivertimer().cancel();
  w.line(4, 6, 3, "d");
  w.paint(w.at(5, 6), "d", "1").direction = "vertical";
  pass(w);
  w.run(700);
  // Thirteen removals: three capped match sounds and the line piece's own.
  EXPECT_EQ(w.plays("match"), 4);
  EXPECT_EQ(w.plays("flush"), 1);
  EXPECT_EQ(w.status().matchpitch, 1);
}

TEST(Removal, TheLimitedDeviceDropsTheShrinkOfBlastedPiecesOnly) {
  PlayWorld w;
  w.level().drivertimer().cancel();
  game::AppConfig& cfg = w.game->gameconfig().getAppConfig();
  cfg.device = cfg.limitedanim;
  w.line(4, 6, 3, "d");
  w.paint(w.at(5, 6), "d", "1").direction = "vertical";
  pf::Ref<game::CandyPiece> blasted(w.piece(w.at(5, 9)));  // taken by the column blast
  pf::Ref<game::CandyPiece> matched(w.piece(w.at(4, 6)));  // in the run
  pass(w);
  w.rt->step();
  EXPECT_FALSE(blasted);
  ASSERT_TRUE(matched);
  w.run(100);
  EXPECT_LT(matched->xScale, 1);
  w.run(300);
  EXPECT_FALSE(matched);
}

TEST(Removal, APieceMarkedTwiceGoesOnce) {
  PlayWorld w;
  w.level().drivertimer().cancel();
  game::CandyPiece& p = w.paint(50, "d");
  p.wasspecial = "1";
  w.level().removepiece(&p, "x");
  w.level().removepiece(&p, "x");
  w.run(700);
  EXPECT_EQ(w.status().scorebuffer, 1000);
  EXPECT_EQ(w.status().animationcount, 0);
  EXPECT_EQ(w.cell(50).candy.get(), nullptr);
}

// ---------------------------------------------------------------- wrappers

TEST(Wrapper, ItDetonatesOverTwoPasses) {
  PlayWorld w;
  w.line(4, 6, 3, "d");
  game::CandyPiece& wrapper = w.paint(w.at(5, 6), "d", "2");
  pf::Ref<game::CandyPiece> ref(wrapper);
  pass(w);
  const int n = w.at(5, 6);
  // First stage: it stays, spent, and its eight neighbours go.
  EXPECT_EQ(w.cell(n).special, "3");
  EXPECT_EQ(wrapper.special, "3");
  EXPECT_EQ(w.level().matchcodes()[n], "");
  for (int c = 4; c <= 6; ++c)
    for (int r = 5; r <= 7; ++r) {
      if (w.at(c, r) != n) { EXPECT_EQ(w.level().matchcodes()[w.at(c, r)], "x") << c << "," << r; }
    }
  EXPECT_EQ(w.status().wrapcount, 1);
  EXPECT_EQ(w.status().cascaders, 2);  // the row and the detonation
  w.run(250);
  EXPECT_FLOAT_EQ(wrapper.xScale, 1.5f);
  EXPECT_FLOAT_EQ(wrapper.rotation, 180);
  const int score = w.status().scorebuffer;
  // The refill brings it down one cell; the pass at the last landing takes it.
  while (w.status().cascadedone == 0 || w.status().cascading) {
    w.rt->step();
    if (w.rt->now() > 3000) break;
  }
  EXPECT_TRUE(w.settle());
  EXPECT_FALSE(ref);
  EXPECT_GE(w.status().scorebuffer - score, 1000 + 8 * 50);
  for (game::BoardCell& c : w.level().cells()) { EXPECT_NE(c.special, "3") << c.index; }
}

TEST(Wrapper, ASpentWrapperGoesAlsoAtAForcedPass) {
  PlayWorld w;
  w.level().drivertimer().cancel();
  game::CandyPiece& wrapper = w.paint(w.at(1, 11 - 2), "d", "3");
  pf::Ref<game::CandyPiece> ref(wrapper);
  EXPECT_TRUE(w.level().matchpass(true));
  EXPECT_EQ(wrapper.wasspecial, "2");
  w.run(700);
  EXPECT_FALSE(ref);
}

}  // namespace

// ---------------------------------------------------------------- the removal module's spare tools

namespace {

TEST(RemovalTools, ThePropertyLineNamesTheCellsFlags) {
  PlayWorld w;
  const int n = w.at(4, 4);
  w.level().addnet(n);
  testing::internal::CaptureStderr();
  const std::string line = w.level().printprops(n);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, line + "\n");
  EXPECT_EQ(line.rfind("cell " + std::to_string(n) + ": ctypeid \"" + w.cell(n).ctypeid + "\"", 0), 0u) << line;
  EXPECT_NE(line.find(" net"), std::string::npos) << line;
  EXPECT_EQ(line.find(" crown"), std::string::npos) << line;
  EXPECT_EQ(w.level().printprops(1000), "");
}

TEST(RemovalTools, TheGhostRisesFadesAndLeavesNothingBehind) {
  PlayWorld w;
  game::CandyPiece& piece = w.piece(w.at(5, 5));
  pf::Group& pieces = *w.level().piecesgroup();
  const int before = pieces.numChildren();
  w.level().ghosteffect(piece);
  ASSERT_EQ(pieces.numChildren(), before + 1);
  auto* ghost = dynamic_cast<pf::Image*>(pieces.child(pieces.numChildren()));
  ASSERT_NE(ghost, nullptr);
  const float y = ghost->y;
  w.run(250);
  EXPECT_LT(ghost->y, y);
  EXPECT_LT(ghost->alpha, 0.6f);
  EXPECT_EQ(w.status().animationcount, 0);  // nothing waits for it
  w.run(400);
  EXPECT_EQ(pieces.numChildren(), before);
}

TEST(RemovalTools, TheRefillColourNeverCompletesALine) {
  PlayWorld w;
  // Two of "a" below and two of "b" to the left of the cell: neither may be chosen.
  const int n = w.at(5, 5);
  w.paint(w.at(5, 4), "a");
  w.paint(w.at(5, 3), "a");
  w.paint(w.at(4, 5), "b");
  w.paint(w.at(3, 5), "b");
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) seen.insert(w.level().chooserefillcolour(n));
  EXPECT_EQ(seen, (std::set<std::string>{"c", "d", "e", "f"}));
  EXPECT_EQ(w.level().chooserefillcolour(0), "");
}

}  // namespace
