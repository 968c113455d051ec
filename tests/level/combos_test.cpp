// Special pairs on the virtual clock: which pairs fire, the cells each marks for its forced
// pass, how long that pass waits, the move it counts, and the pairs that stay plain swaps.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hazard_timer.h"
#include "level/rules/move_finder.h"
#include "play_world.h"

namespace {

using leveltest::PlayWorld;
using Cells = std::set<int>;

// ---------------------------------------------------------------- which pairs fire

TEST(ComboPair, ThePairsInTheirOrderAndThoseThatStayPlain) {
  using game::Combo;
  struct Case {
    const char* a;  // "special/flags" of the first cell
    const char* b;
    Combo combo;
  };
  // Flags: '*' crown, 'm' mystery box, 'k' closed gold frame, 'o' caged orb; the id of a
  // cell is "z" for a bomb, "a" otherwise.
  const std::vector<Case> cases = {
      {"1", "1", Combo::lines},        {"1", "2", Combo::triplecross}, {"4", "1", Combo::triplecross},
      {"1", "5", Combo::triplecross},  {"2", "4", Combo::triplecross}, {"5", "2", Combo::triplecross},
      {"z", "4", Combo::triplecross},  {"5", "z", Combo::triplecross}, {"4", "5", Combo::triplecross},
      {"2", "2", Combo::wrappers},     {"z", "z", Combo::bombs},       {"1", "z", Combo::bombline},
      {"z", "2", Combo::bombwrapper},  {"z", "", Combo::bombplain},    {"", "z", Combo::bombplain},
      // Not a pair.
      {"4", "4", Combo::none},         {"5", "5", Combo::none},        {"1", "", Combo::none},
      {"2", "", Combo::none},          {"", "", Combo::none},
      // A colour bomb with a crown, a mystery box, a closed gold frame or an orb.
      {"z", "/*", Combo::none},        {"z", "/m", Combo::none},       {"/k", "z", Combo::none},
      {"z", "/o", Combo::none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.a) + " with " + k.b);
    auto cell = [](const std::string& text) {
      game::BoardCell c;
      const auto slash = text.find('/');
      c.special = text.substr(0, slash);
      c.ctypeid = c.special == "z" ? "z" : "a";
      const std::string flags = slash == std::string::npos ? "" : text.substr(slash + 1);
      c.eng = flags == "*";
      c.ismystery = flags == "m";
      if (flags == "k") c.iskeyhole = "a";
      c.isorb = flags == "o";
      if (c.eng) c.ctypeid = "*";
      if (c.isorb) c.ctypeid = "~";
      return c;
    };
    EXPECT_EQ(game::combopair(cell(k.a), cell(k.b)), k.combo);
    EXPECT_EQ(game::combopair(cell(k.b), cell(k.a)), k.combo);
  }
}

// ---------------------------------------------------------------- on the board

// Swipes a piece and follows the swap until the combo's forced pass has started (or the
// time runs out): what the pass found marked, how long after the exchange it began.
struct Outcome {
  bool fired = false;
  Cells marked;
  double delay = -1;  // ms from the exchange to the forced pass
};

Cells marks(PlayWorld& w) {
  Cells out;
  for (const auto& [n, code] : w.level().matchcodes())
    if (game::Level::ismarked(code)) out.insert(n);
  return out;
}

float dxof(const std::string& way) { return way == "right" ? 35.f : way == "left" ? -35.f : 0.f; }
float dyof(const std::string& way) { return way == "down" ? 35.f : way == "up" ? -35.f : 0.f; }

Outcome play(PlayWorld& w, int from, const std::string& way) {
  Outcome o;
  game::CandyPiece* moved = w.cell(from).candy.get();
  w.swipe(from, dxof(way), dyof(way));
  double exchanged = -1;
  Cells before;
  const double end = w.rt->now() + 3000;
  while (w.rt->now() < end) {
    if (exchanged < 0 && w.cell(from).candy.get() != moved) exchanged = w.rt->now();
    if (w.status().gotmatch) {
      o.fired = true;
      // Marks set ahead of a delayed pass stand in the frame before it; an immediate pass
      // is found marked in the exchange's own frame.
      o.marked = before.empty() ? marks(w) : before;
      o.delay = w.rt->now() - exchanged;
      return o;
    }
    before = marks(w);
    w.rt->step();
  }
  return o;
}

// Cells of a row or column, holes left out.
Cells row(PlayWorld& w, int r) {
  Cells out;
  for (int c = 1; c <= w.level().boardsize().columns; ++c)
    if (!w.cell(w.at(c, r)).isBlackhole) out.insert(w.at(c, r));
  return out;
}
Cells column(PlayWorld& w, int c) {
  Cells out;
  for (int r = 1; r <= w.level().boardsize().rows; ++r)
    if (!w.cell(w.at(c, r)).isBlackhole) out.insert(w.at(c, r));
  return out;
}
Cells operator+(Cells a, const Cells& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(Combos, EachPairMarksItsCellsCountsTheMoveAndWaitsItsTime) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&)> paint;
    int from;  // (5, 5) moves this way onto (5, 6) or (6, 5)
    const char* way;
    std::function<Cells(PlayWorld&)> expected;
    double delay;
  };
  // The moved piece starts on (5, 5); the partner stands above it or to its right.
  const std::vector<Case> cases = {
      {"line with line: the target's row and column",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "d", "1").direction = "vertical";
         w.paint(w.at(5, 6), "e", "1").direction = "vertical";
       },
       5, "up", [](PlayWorld& w) { return row(w, 6) + column(w, 5); }, 0},
      {"wrapper with line: three rows and three columns about the target",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "d", "2");
         w.paint(w.at(6, 5), "e", "1");
       },
       5, "right",
       [](PlayWorld& w) {
         return row(w, 4) + row(w, 5) + row(w, 6) + column(w, 5) + column(w, 6) + column(w, 7);
       },
       0},
      {"colour bomb with an opened gold frame: the cross, and no colour",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(5, 6), "a", "4");
       },
       5, "up",
       [](PlayWorld& w) {
         return row(w, 5) + row(w, 6) + row(w, 7) + column(w, 4) + column(w, 5) + column(w, 6);
       },
       0},
      {"two wrappers: the seven-by-seven square about the cell left",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "d", "2");
         w.paint(w.at(5, 6), "e", "2");
       },
       5, "up",
       [](PlayWorld& w) {
         Cells out;
         for (int n : w.level().blastarea(w.at(5, 5)))
           if (!w.cell(n).isBlackhole) out.insert(n);
         return out;
       },
       500},
      {"two colour bombs: the whole board",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(5, 6), "z", "z");
       },
       5, "up",
       [](PlayWorld& w) {
         Cells out;
         for (const game::BoardCell& c : w.level().cells())
           if (!c.isBlackhole) out.insert(c.index);
         return out;
       },
       1200},
      {"colour bomb with a horizontal line piece: a row through every piece of its colour",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(5, 6), "d", "1").direction = "horizontal";
         w.paint(w.at(2, 3), "d");
         w.paint(w.at(7, 9), "d");
       },
       5, "up", [](PlayWorld& w) { return row(w, 5) + row(w, 3) + row(w, 9) + Cells{w.at(5, 6)}; }, 1100},
      {"colour bomb with a vertical line piece: a column through every piece of its colour",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(6, 5), "d", "1").direction = "vertical";
         w.paint(w.at(2, 3), "d");
       },
       5, "right", [](PlayWorld& w) { return column(w, 5) + column(w, 2) + Cells{w.at(6, 5)}; }, 1100},
      {"colour bomb with a wrapper: every piece of its colour, to fire as wrappers",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(5, 6), "d", "2");
         w.paint(w.at(2, 3), "d");
       },
       5, "up", [](PlayWorld& w) { return Cells{w.at(5, 5), w.at(2, 3), w.at(5, 6)}; }, 1100},
      {"colour bomb with a plain piece: every piece of its colour, specials of it too",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), "z", "z");
         w.paint(w.at(5, 6), "d");
         w.paint(w.at(2, 3), "d");
         w.paint(w.at(8, 8), "d", "1");
       },
       5, "up", [](PlayWorld& w) { return Cells{w.at(5, 5), w.at(2, 3), w.at(8, 8), w.at(5, 6)}; }, 1100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    k.paint(w);
    w.level().setswipeflags();
    const Cells expected = k.expected(w);
    const int movesleft = w.level().currentlevel().movesleft;
    const Outcome o = play(w, w.at(5, 5), k.way);
    ASSERT_TRUE(o.fired);
    EXPECT_EQ(o.marked, expected);
    EXPECT_NEAR(o.delay, k.delay, 50);
    EXPECT_EQ(w.status().moves, 1);
    EXPECT_EQ(w.level().currentlevel().movesleft, movesleft - 1);
    // The board plays on to rest.
    EXPECT_TRUE(w.settle());
    EXPECT_FALSE(game::haslineofthree(w.level().cells(), w.level().boardsize()));
  }
}

TEST(Combos, PairsThatDoNotFireAreSwappedBackAsPlainSwaps) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&, int partner)> paint;
  };
  auto flag = [](void (*set)(game::BoardCell&, game::CandyPiece&)) {
    return [set](PlayWorld& w, int n) { set(w.cell(n), w.piece(n)); };
  };
  const std::vector<Case> cases = {
      {"a colour bomb with a crown", [](PlayWorld& w, int n) { w.level().placecrown(n); }},
      {"a colour bomb with a mystery box",
       flag([](game::BoardCell& c, game::CandyPiece& p) { c.ismystery = p.ismystery = true; })},
      {"a colour bomb with a caged orb", flag([](game::BoardCell& c, game::CandyPiece& p) {
         c.isorb = p.isorb = true;
         c.ctypeid = p.ctypeid = "~";
       })},
      {"a colour bomb with a closed gold frame", flag([](game::BoardCell& c, game::CandyPiece& p) {
         c.iskeyhole = p.iskeyhole = c.ctypeid;
         p.ctypeid = "~";
       })},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    const int from = w.at(5, 5), partner = w.at(5, 6);
    game::CandyPiece* bomb = &w.paint(from, "z", "z");
    k.paint(w, partner);
    game::CandyPiece* other = w.cell(partner).candy.get();
    // Through the swap itself: the gold frame takes no swipe.
    w.level().startmove(*bomb, "up");
    w.run(400);
    EXPECT_EQ(w.cell(from).candy.get(), bomb);
    EXPECT_EQ(w.cell(partner).candy.get(), other);
    EXPECT_EQ(w.plays("swap"), 2);
    EXPECT_TRUE(marks(w).empty());
    EXPECT_EQ(w.status().moves, 0);
    EXPECT_EQ(w.status().cascaders, 0);
    EXPECT_FALSE(w.status().swapping);
  }
}

TEST(Combos, ACombosHazardsWaitForTheRefill) {
  PlayWorld w;
  leveltest::HazardTimer bomb(w, w.at(2, 10));
  w.paint(w.at(5, 5), "d", "2");
  w.paint(w.at(5, 6), "e", "2");
  w.swipe(w.at(5, 5), 0, -35);
  w.run(200);
  EXPECT_EQ(w.status().cascaders, 1);
  EXPECT_TRUE(bomb.paused());
  // The refill starts once the pass's removals have ended; it sets the hazards free.
  const double start = w.rt->now();
  while (!w.status().cascading && w.rt->now() - start < 2000) w.rt->step();
  ASSERT_TRUE(w.status().cascading);
  EXPECT_FALSE(bomb.paused());
}

TEST(Combos, TwoWrappersSpareWhatNoBlastTakesAndNetsLoseOnlyTheirNets) {
  PlayWorld w;
  const int net = w.at(3, 3), bomb = w.at(7, 7), crown = w.at(2, 5);
  w.level().addnet(net);
  w.paint(bomb, "z", "z");
  w.level().placecrown(crown);
  w.paint(w.at(5, 5), "d", "2");
  w.paint(w.at(5, 6), "e", "2");
  w.level().setswipeflags();
  const pf::Ref<game::CandyPiece> netted(w.cell(net).candy.get()), bombpiece(w.cell(bomb).candy.get());
  const std::string netcolour = w.cell(net).ctypeid;
  const Outcome o = play(w, w.at(5, 5), "up");
  ASSERT_TRUE(o.fired);
  EXPECT_TRUE(o.marked.count(net));
  EXPECT_EQ(w.cell(net).ctypeid, netcolour);
  EXPECT_FALSE(o.marked.count(bomb));
  EXPECT_FALSE(o.marked.count(crown));
  w.run(700);
  // The netted piece is still on the board without its net; the colour bomb too.
  ASSERT_NE(netted.get(), nullptr);
  EXPECT_FALSE(netted->islock);
  ASSERT_NE(bombpiece.get(), nullptr);
  EXPECT_EQ(bombpiece->special, "z");
}

TEST(Combos, TwoColourBombsSpareCrownsAndNetsAndDrawEveryOtherPieceIn) {
  PlayWorld w;
  const int net = w.at(3, 3), crown = w.at(2, 9);
  w.level().addnet(net);
  w.level().placecrown(crown);
  w.paint(w.at(5, 5), "z", "z");
  w.paint(w.at(5, 6), "z", "z");
  w.level().setswipeflags();
  game::CandyPiece* far = w.cell(w.at(8, 2)).candy.get();
  const pf::Ref<game::CandyPiece> netted(w.cell(net).candy.get());
  const float netx = netted->x, nety = netted->y;
  w.swipe(w.at(5, 5), 0, -35);
  w.run(150 + 650);
  // Every free piece has flown into the cell the moved bomb left; the netted one stays.
  const game::BoardCell& source = w.cell(w.at(5, 5));
  EXPECT_FLOAT_EQ(far->x, source.x);
  EXPECT_FLOAT_EQ(far->y, source.y);
  EXPECT_FLOAT_EQ(netted->x, netx);
  EXPECT_FLOAT_EQ(netted->y, nety);
  const double deadline = w.rt->now() + 2000;
  while (!w.status().gotmatch && w.rt->now() < deadline) w.rt->step();
  const Cells m = marks(w);
  EXPECT_TRUE(m.count(net));
  EXPECT_FALSE(m.count(crown));
  w.run(700);
  ASSERT_NE(netted.get(), nullptr);
  EXPECT_FALSE(netted->islock);
}

TEST(Combos, AColourBombTurnsTheFreePiecesOfItsPartnersColourIntoLinePieces) {
  PlayWorld w;
  const int net = w.at(2, 3), bear = w.at(7, 9), free1 = w.at(8, 3);
  w.paint(w.at(5, 5), "z", "z");
  w.paint(w.at(5, 6), "d", "1").direction = "horizontal";
  w.paint(net, "d");
  w.level().addnet(net);
  w.paint(bear, "d");
  w.cell(bear).isbear = w.piece(bear).isbear = true;
  w.paint(free1, "d");
  w.level().setswipeflags();
  game::CandyPiece* netted = w.cell(net).candy.get();
  game::CandyPiece* bearpiece = w.cell(bear).candy.get();
  w.swipe(w.at(5, 5), 0, -35);
  w.run(200);
  // At once: the free ones remade with the line piece's looks, turned for a row, growing.
  for (int n : {free1, w.at(5, 5)}) {
    SCOPED_TRACE(n);
    const game::CandyPiece& p = w.piece(n);
    auto* image = dynamic_cast<const pf::Image*>(p.mainimage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, "movingimg/candyd1.png");
    EXPECT_EQ(p.special, "");
    EXPECT_FLOAT_EQ(p.rotation, 90);
    EXPECT_GT(p.xScale, 1);
  }
  EXPECT_EQ(w.cell(net).candy.get(), netted);
  EXPECT_EQ(w.cell(bear).candy.get(), bearpiece);
  w.run(1000);
  // One row blast per row that still held the colour; the net and the bear fire none.
  const Cells m = marks(w);
  for (int n : row(w, 3) + row(w, 5)) { EXPECT_TRUE(m.count(n)) << n; }
  EXPECT_FALSE(m.count(bear));
  EXPECT_FALSE(m.count(w.at(1, 9)));
}

TEST(Combos, AColourBombWithAPlainPieceTakesAJellyLayerAtOnceUnderItsColour) {
  PlayWorld w;
  const int plain = w.at(2, 3), line = w.at(8, 8), net = w.at(3, 9);
  w.paint(w.at(5, 5), "z", "z");
  w.paint(w.at(5, 6), "d");
  w.paint(plain, "d");
  w.paint(line, "d", "1");
  w.paint(net, "d");
  w.level().addnet(net);
  for (int n : {plain, line, net, w.at(5, 5)}) w.level().tile(n)->jelly()->set = 2;
  w.level().setswipeflags();
  w.swipe(w.at(5, 5), 0, -35);
  w.run(200);
  // The plain pieces of the colour: a layer gone and their image greyed; the special and the
  // netted piece keep theirs.
  for (int n : {plain, w.at(5, 5)}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(w.level().tile(n)->jelly()->set, 1);
    EXPECT_FLOAT_EQ(w.piece(n).mainimage()->fill->color.r, 0.4f);
    EXPECT_FLOAT_EQ(w.piece(n).mainimage()->fill->color.g, 0.4f);
  }
  EXPECT_EQ(w.level().tile(line)->jelly()->set, 2);
  EXPECT_EQ(w.level().tile(net)->jelly()->set, 2);
  w.run(1000);
  const Cells m = marks(w);
  for (int n : {plain, line, net, w.at(5, 5), w.at(5, 6)}) { EXPECT_TRUE(m.count(n)) << n; }
}

TEST(Combos, AnOpenedGoldFrameInACrossCompletesItsObjective) {
  PlayWorld w;
  w.status().keyholecount = 1;
  w.paint(w.at(5, 5), "d", "1");
  w.paint(w.at(5, 6), "e", "4");
  w.swipe(w.at(5, 5), 0, -35);
  w.run(200);
  EXPECT_EQ(w.status().keyholecount, 0);
}

TEST(Combos, ATeardownDropsADelayedPass) {
  PlayWorld w;
  w.paint(w.at(5, 5), "d", "2");
  w.paint(w.at(5, 6), "e", "2");
  w.swipe(w.at(5, 5), 0, -35);
  w.run(300);
  w.level().free();
  w.run(1000);
  EXPECT_FALSE(w.status().gotmatch);
  EXPECT_EQ(w.status().status, "");
}

}  // namespace
