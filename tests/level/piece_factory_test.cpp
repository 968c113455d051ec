// The piece factory: images by kind, the colour draw, the orb key overlay, the cell reset and
// the release of a caged orb on the virtual clock.
#include <gtest/gtest.h>

#include <set>

#include "app/gameconfig.h"
#include "world.h"

namespace {

using leveltest::World;

// Checks how a level makes pieces, refills cells and passes an orb key on. A test first sets a
// cell's id and flags, then has a piece made for it: the factory reads that state to choose the
// image and draws a colour only if the id is empty. Cell and piece both hold an id, flags and a
// special code, so many checks look at the two together. The release tests cage orbs, add a key,
// release it and then follow the steps by running the virtual clock.
struct Made {
  std::string image;
  float w, h;
};

// Looks at the first child only. A piece whose first child is no image yields an empty path and
// zero sizes, so the comparison fails instead of crashing.
Made mainimage(const game::CandyPiece& p) {
  auto* img = dynamic_cast<const pf::Image*>(p.child(1));
  if (!img) return {"", 0, 0};
  return {img->path, img->width(), img->height()};
}

// A level with no blockers, started in the middle mode.
struct Board : World {
  Board() { start("3", 5); }
  // Makes a piece for cell n after the test has set the cell up; the old one is removed.
  game::CandyPiece& remake(int n, const std::string& special = "", bool ising = false, bool istwirl = false,
                           bool isicing = false, int isworm = 0) {
    game::BoardCell& c = cell(n);
    // The old piece leaves the display first, otherwise two pieces would stand on the cell.
    if (c.candy) c.candy->removeSelf();
    game::CandyPiece& p = level().makepiece(n, c.x, c.y, 0, special, true, ising, istwirl, isicing, isworm);
    // Linking is left to the caller: the cell's reference and the piece's index are set here after
    // the piece is made.
    c.candy = pf::Ref<game::CandyPiece>(p);
    p.index = n;
    return p;
  }
};

TEST(PieceFactory, TheMainImageFollowsTheKind) {
  struct Case {
    const char* kind;
    std::string id;  // the cell's id before the call
    // Runs on the cell before the piece is made, because the factory reads the flags to choose the
    // image.
    std::function<void(game::BoardCell&)> flags;
    std::string special;
    bool ising, istwirl, isicing;
    int isworm;
    Made expected;
    int children;
  };
  auto none = [](game::BoardCell&) {};
  // The id and the kind build the file name: "c" with special "1" gives candyc1.png, and "d" with
  // the mystery flag gives candydm.png. The second row shows that the crown argument wins over a
  // flag already set on the cell.
  const std::vector<Case> cases = {
      {"crown", "*", none, "", true, false, false, 0, {"movingimg/ing.png", 32, 32}, 1},
      {"crown over a box flag", "*", [](game::BoardCell& c) { c.ismystery = true; }, "", true, false, false, 0,
       {"movingimg/ing.png", 32, 32}, 1},
      {"crate", "~", none, "", false, true, false, 0, {"movingimg/twirl2.png", 36, 34}, 1},
      {"icing", "~", none, "", false, false, true, 0, {"movingimg/icing.png", 34, 34}, 1},
      {"scarab", "~", none, "", false, false, false, 3, {"movingimg/worm3.png", 34, 34}, 1},
      {"colour bomb", "z", none, "z", false, false, false, 0, {"movingimg/candyz.png", 37, 37}, 1},
      {"line piece", "c", none, "1", false, false, false, 0, {"movingimg/candyc1.png", 32, 32}, 1},
      {"mystery box", "d", [](game::BoardCell& c) { c.ismystery = true; }, "", false, false, false, 0,
       {"movingimg/candydm.png", 24, 24}, 1},
      {"bear", "e", [](game::BoardCell& c) { c.isbear = true; }, "", false, false, false, 0,
       {"movingimg/candyeb.png", 36, 36}, 1},
      {"star", "a", [](game::BoardCell& c) { c.isegg = true; }, "", false, false, false, 0, {"movingimg/egga.png", 34, 34}, 1},
      {"caged orb", "~", [](game::BoardCell& c) { c.isorb = true; }, "", false, false, false, 0,
       {"movingimg/orb.png", 0.9f * 34, 0.9f * 34}, 3},
      {"wrapper", "a", none, "2", false, false, false, 0, {"movingimg/candya2.png", 32, 32}, 1},
      {"plain", "f", none, "", false, false, false, 0, {"movingimg/candyf.png", 32, 32}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    // A new board for each case keeps the flags of one from reaching the next.
    Board b;
    game::BoardCell& c = b.cell(50);
    c.ctypeid = k.id;
    k.flags(c);
    game::CandyPiece& p = b.remake(50, k.special, k.ising, k.istwirl, k.isicing, k.isworm);
    const Made m = mainimage(p);
    EXPECT_EQ(m.image, k.expected.image);
    EXPECT_FLOAT_EQ(m.w, k.expected.w);
    EXPECT_FLOAT_EQ(m.h, k.expected.h);
    EXPECT_EQ(p.numChildren(), k.children);
    EXPECT_EQ(c.ctypeid, k.id);  // a preset id is kept: nothing is drawn
    EXPECT_EQ(p.ctypeid, k.id);
    EXPECT_EQ(p.wastypeid, k.id);
    EXPECT_EQ(p.special, "");  // the caller sets the code
    // The flags shape the image but are not copied to the piece: its kind is still the default,
    // and setting it is up to the caller.
    EXPECT_EQ(static_cast<const game::PieceKind&>(p), game::PieceKind{});
    EXPECT_TRUE(p.hasbutton);
    EXPECT_EQ(p.parent(), b.level().piecesgroup());
  }
}

TEST(PieceFactory, TheCagedOrbsImages) {
  Board b;
  b.cell(50).ctypeid = "~";
  b.cell(50).isorb = true;
  game::CandyPiece& p = b.remake(50);
  auto* orb2 = dynamic_cast<pf::Image*>(p.child(2));
  auto* bubble = dynamic_cast<pf::Image*>(p.child(3));
  // Fatal on failure, since both pointers are used right after.
  ASSERT_TRUE(orb2 && bubble);
  EXPECT_EQ(orb2->path, "movingimg/orb2.png");
  // The layers grow outwards: 27.2 for this one, 30.6 for the main orb and 34 for the bubble.
  EXPECT_FLOAT_EQ(orb2->width(), 0.8f * 34);
  EXPECT_FLOAT_EQ(orb2->alpha, 0.3f);
  EXPECT_EQ(bubble->path, "movingimg/orbbubble.png");
  EXPECT_FLOAT_EQ(bubble->width(), 34);
  EXPECT_FLOAT_EQ(bubble->alpha, 0.3f);
}

TEST(PieceFactory, APieceStartsItsDropAboveItsCell) {
  Board b;
  game::BoardCell& c = b.cell(20);
  // An empty id is what asks the factory to draw a colour.
  c.ctypeid = "";
  game::CandyPiece& p = b.level().makepiece(20, c.x, c.y, 400, "", true);
  EXPECT_EQ(p.x, c.x);
  // Screen y grows downwards, so subtracting the 400 of the drop puts the piece above its cell.
  EXPECT_EQ(p.y, c.y - 400);
  EXPECT_TRUE(game::pieceid::iscolour(c.ctypeid));
  // The drawn id goes to the cell as well as to the piece, and the two must agree.
  EXPECT_EQ(p.ctypeid, c.ctypeid);
}

// The colour draw of an empty cell between pairs of colours.
TEST(PieceFactory, TheDrawHonoursTheExclusionsUnlessToldToIgnoreThem) {
  Board b;
  // Below cell 50: two "a"; to its left: two "b".
  for (int n : {48, 49}) b.cell(n).ctypeid = "a";
  for (int n : {39, 28}) b.cell(n).ctypeid = "b";
  std::set<std::string> ruled, free;
  // With an even draw, the chance of missing one of six colours in 300 tries is practically nil,
  // so both sets can be checked as complete.
  for (int i = 0; i < 300; ++i) {
    for (bool ignore : {false, true}) {
      // Each draw writes its result to the cell, and a preset id would be kept, so the cell is
      // emptied before every call.
      b.cell(50).ctypeid = "";
      game::CandyPiece& p = b.level().makepiece(50, 0, 0, 0, "", ignore);
      (ignore ? free : ruled).insert(p.ctypeid);
      // These pieces are not linked to the cell, so they are removed by hand or 600 of them would
      // pile up.
      p.removeSelf();
    }
  }
  EXPECT_EQ(ruled.count("a") + ruled.count("b"), 0u);
  EXPECT_EQ(free.size(), 6u);
}

// A column holds 11 cells, so column 5, row 6 is 4 * 11 + 6 = 50; vertical neighbours differ by 1
// and horizontal ones by 11.
TEST(PieceFactory, ResetCellsNewPieceCompletesNoLineInAnyPosition) {
  struct Arrangement {
    std::map<int, std::string> ids;
    std::set<std::string> allowed;
  };
  // Around cell 50 (column 5, row 6): below 49, 48; above 51, 52; left 39, 28; right 61, 72.
  const std::vector<Arrangement> arrangements = {
      {{{48, "a"}, {49, "a"}, {51, "b"}, {52, "b"}, {39, "c"}, {28, "c"}, {61, "d"}, {72, "d"}}, {"e", "f"}},
      {{{49, "a"}, {51, "a"}, {48, "c"}, {52, "d"}, {39, "b"}, {61, "b"}, {28, "e"}, {72, "f"}}, {"c", "d", "e", "f"}},
  };
  for (const Arrangement& a : arrangements) {
    Board b;
    for (auto& [n, id] : a.ids) b.cell(n).ctypeid = id;
    for (int i = 0; i < 100; ++i) {
      // No emptying is needed between rounds: resetcell discards the old id and draws anew.
      b.level().resetcell(50);
      EXPECT_EQ(a.allowed.count(b.cell(50).ctypeid), 1u) << b.cell(50).ctypeid;
    }
  }
}

TEST(PieceFactory, ResetCellClearsEveryFlagAndReplacesThePiece) {
  Board b;
  game::BoardCell& c = b.cell(50);
  // Becomes empty once the old piece is destroyed, which is how the test sees that it did not stay
  // behind the new one.
  pf::Ref<game::CandyPiece> old = c.candy;
  c.special = "2";
  c.islock = c.isorb = c.isorbkey = c.ismystery = c.eng = c.isimmune = true;
  c.isworm = 2;
  c.ispest = 3;
  c.iskeyhole = "a";
  c.currentmove = true;
  c.isBlackhole = true;
  b.level().resetcell(50);
  EXPECT_FALSE(old);
  ASSERT_TRUE(c.candy);
  // Compares the whole kind with a default one, so the flags set above are checked together.
  EXPECT_EQ(static_cast<const game::PieceKind&>(c), game::PieceKind{});
  EXPECT_FALSE(c.currentmove);
  EXPECT_FALSE(c.isBlackhole);
  EXPECT_EQ(c.ctypeid, c.candy->ctypeid);
  EXPECT_TRUE(game::pieceid::iscolour(c.ctypeid));
  EXPECT_EQ(c.candy->index, 50);
  EXPECT_EQ(c.candy->x, c.x);
  EXPECT_EQ(c.candy->y, c.y);
  EXPECT_TRUE(c.candy->hasbutton);
  // The count is unchanged: one piece went and one came, which still makes one for each of the 99
  // cells.
  EXPECT_EQ(b.level().piecesgroup()->numChildren(), 99);
}

TEST(OrbKey, TheOverlayWrapsThePiecesOwnImage) {
  Board b;
  // Kept before the call to show later that the same image object was moved between the orb
  // layers, not made anew.
  pf::DisplayObject* own = b.piece(50).child(1);
  b.level().addorbkey(50, 3);
  game::CandyPiece& p = b.piece(50);
  ASSERT_EQ(p.numChildren(), 3);
  EXPECT_EQ(dynamic_cast<pf::Image*>(p.child(1))->path, "movingimg/orb.png");
  EXPECT_EQ(p.child(2), own);
  EXPECT_FLOAT_EQ(own->xScale, 0.8f);
  EXPECT_EQ(dynamic_cast<pf::Image*>(p.child(3))->path, "movingimg/orb2.png");
  EXPECT_FLOAT_EQ(p.child(3)->alpha, 0.3f);
  EXPECT_TRUE(p.isorbkey && b.cell(50).isorbkey);
  // The second argument counts the orbs left. With 3 the key is not the last, so it gets no code.
  EXPECT_EQ(p.special, "");
  b.level().addorbkey(60, 1);  // the last one is a "5"
  EXPECT_EQ(b.piece(60).special, "5");
  EXPECT_EQ(b.cell(60).special, "5");
}

// Cages the pieces of some cells, as the orb placement does.
void cage(Board& b, const std::vector<int>& cells) {
  for (int n : cells) {
    game::BoardCell& c = b.cell(n);
    // Set before the piece is made, because the factory takes the caged image from this flag.
    c.isorb = true;
    game::CandyPiece& p = b.remake(n);
    // The factory leaves the piece's own flags at their defaults, so the test sets this one. The
    // id "~" then replaces the colour on both piece and cell.
    p.isorb = true;
    p.ctypeid = c.ctypeid = "~";
  }
}

TEST(OrbRelease, FreesOneCagedOrbWhoseCellBecomesTheNextKey) {
  Board b;
  game::Level& l = b.level();
  cage(b, {30, 70});
  l.addorbkey(50, 3);
  // One key and two caged orbs make three.
  b.status().orbcount = 3;
  // Kept for its address: clearing the bolt replaces the whole group, so a different pointer shows
  // that it happened.
  pf::Group* lightning = l.lightninggroup();
  l.releaseorb(b.piece(50));
  EXPECT_EQ(b.status().orbcount, 2);
  EXPECT_EQ(l.getanimationcount(), 1);
  ASSERT_EQ(l.sparegroup()->numChildren(), 1);  // the loose orb
  b.run(450);
  EXPECT_EQ(l.lightninggroup(), lightning);
  b.run(100);
  EXPECT_NE(l.lightninggroup(), lightning);  // the bolt is cleared after half a second
  // Either caged orb may be the one chosen, so the test finds out which and treats the other as
  // still caged.
  int freed = b.cell(30).isorbkey ? 30 : 70;
  const int still = freed == 30 ? 70 : 30;
  ASSERT_TRUE(b.cell(freed).isorbkey);
  EXPECT_FALSE(b.cell(freed).isorb);
  EXPECT_TRUE(b.cell(still).isorb);
  EXPECT_EQ(b.cell(freed).special, "");  // an orb is still caged: not the last key
  EXPECT_EQ(l.getanimationcount(), 1);   // held for the whole release
  // Now at 1150 ms the count is still held; 300 ms later, at 1450, it must be free again.
  b.run(600);
  EXPECT_EQ(l.getanimationcount(), 1);
  b.run(300);
  EXPECT_EQ(l.getanimationcount(), 0);
  EXPECT_EQ(l.sparegroup()->numChildren(), 0);
  game::CandyPiece& key = b.piece(freed);
  // The scaling has ended at full size, and the three children are those of a key, as the overlay
  // test describes.
  EXPECT_FLOAT_EQ(key.xScale, 1);
  EXPECT_EQ(key.numChildren(), 3);
  EXPECT_TRUE(game::pieceid::iscolour(key.ctypeid));
  EXPECT_EQ(l.movetransitions().activeCount(), 0u);
}

TEST(OrbRelease, TheLastCagedOrbLeavesAFive) {
  Board b;
  // With a single orb caged, freeing it leaves none, so its cell becomes the last key and takes
  // the "5".
  cage(b, {30});
  b.level().addorbkey(50, 2);
  b.level().releaseorb(b.piece(50));
  EXPECT_EQ(b.status().orbcount, 1);
  b.run(1500);
  EXPECT_TRUE(b.cell(30).isorbkey);
  EXPECT_EQ(b.cell(30).special, "5");
  EXPECT_EQ(b.piece(30).special, "5");
  EXPECT_EQ(b.level().getanimationcount(), 0);
}

TEST(OrbRelease, AKeyClearedWithNoOrbCagedEndsTheObjective) {
  Board b;
  b.level().addorbkey(50, 1);
  b.status().orbcount = 1;
  // With nothing to free, the count drops to 0 at once and no animation is held, so no time has to
  // pass before the checks.
  b.level().releaseorb(b.piece(50));
  EXPECT_EQ(b.status().orbcount, 0);
  EXPECT_EQ(b.level().getanimationcount(), 0);
  EXPECT_EQ(b.level().sparegroup()->numChildren(), 0);
}

TEST(OrbRelease, ATeardownMidwayLeavesNothingBehind) {
  Board b;
  // Counted while the level runs, so it includes the level's driver.
  const std::size_t timers = b.rt->runningTimers();
  cage(b, {30});
  b.level().addorbkey(50, 2);
  b.level().releaseorb(b.piece(50));
  // 700 ms falls inside the release, which holds its animation beyond 1150 ms.
  b.run(700);
  b.level().free();
  // Long enough for the remaining steps to come due, so a timer or transition that survived would
  // act on a freed level here.
  b.run(2000);
  EXPECT_EQ(b.rt->runningTransitions(), 0u);
  EXPECT_EQ(b.rt->runningTimers(), timers - 1);  // the driver went with the level
  EXPECT_EQ(b.level().sparegroup()->numChildren(), 0);
  // The count lives in the status, which is still read after the teardown, so it must be given
  // back even though the release did not finish.
  EXPECT_EQ(b.status().animationcount, 0);
}

}  // namespace
