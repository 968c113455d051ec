// The collectibles: where the falcon may land, the keys and the gold frame, the falcon's skips
// and flights, the caged orbs and their key, bears and stars, and level 2 (a falcon level)
// played to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "hazard_world.h"
#include "level/fx/animate.h"
#include "level/rules/landing_rules.h"
#include "tiny_board.h"

namespace {

using leveltest::clearcells;
using leveltest::findcell;
using leveltest::PlayWorld;
using leveltest::TinyBoard;

// ---------------------------------------------------------------- landing rules

TEST(LandingRules, APlainCellCarriesNothing) {
  struct Case {
    const char* what;
    void (*set)(game::BoardCell&, game::PieceRecord&);
    bool plain;
  };
  auto running = std::make_shared<pf::Task>();
  static pf::TaskRef bombtimer;
  bombtimer = pf::TaskRef(running);
  const std::vector<Case> cases = {
      {"a plain piece", [](game::BoardCell&, game::PieceRecord&) {}, true},
      {"a hole", [](game::BoardCell& c, game::PieceRecord&) { c.isBlackhole = true; }, false},
      {"a crown", [](game::BoardCell& c, game::PieceRecord&) { c.eng = true; }, false},
      {"a special", [](game::BoardCell&, game::PieceRecord& p) { p.special = "1"; }, false},
      {"a mystery box", [](game::BoardCell&, game::PieceRecord& p) { p.ismystery = true; }, false},
      {"a key", [](game::BoardCell&, game::PieceRecord& p) { p.iskey = true; }, false},
      {"the gold frame", [](game::BoardCell&, game::PieceRecord& p) { p.iskeyhole = "a"; }, false},
      {"a net", [](game::BoardCell&, game::PieceRecord& p) { p.islock = true; }, false},
      {"the pest", [](game::BoardCell&, game::PieceRecord& p) { p.ispest = 2; }, false},
      {"a bear", [](game::BoardCell&, game::PieceRecord& p) { p.isbear = true; }, false},
      {"a star", [](game::BoardCell&, game::PieceRecord& p) { p.isegg = true; }, false},
      {"a scarab", [](game::BoardCell&, game::PieceRecord& p) { p.isworm = 3; }, false},
      {"a running dynamite", [](game::BoardCell&, game::PieceRecord& p) { p.bombtimer = bombtimer; }, false},
      {"a crate", [](game::BoardCell&, game::PieceRecord& p) { p.istwirl = true; }, false},
      {"icing", [](game::BoardCell&, game::PieceRecord& p) { p.isicing = true; }, false},
      {"a caged orb", [](game::BoardCell&, game::PieceRecord& p) { p.isorb = true; }, false},
      {"an orb key", [](game::BoardCell&, game::PieceRecord& p) { p.isorbkey = true; }, false},
      {"a piece being removed", [](game::BoardCell&, game::PieceRecord& p) { p.procdel = true; }, false},
      {"the falcon (plain for its own landing)", [](game::BoardCell&, game::PieceRecord& p) { p.isparrot = true; }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TinyBoard b({"a"});
    k.set(b.at(1, 1), b.piece(1, 1));
    EXPECT_EQ(game::isplaincell(b.at(1, 1)), k.plain);
  }
  TinyBoard empty({"."});
  EXPECT_FALSE(game::isplaincell(empty.at(1, 1)));
}

TEST(LandingRules, TheFalconPrefersIncludedCellsAndAvoidsExcludedOnes) {
  // Cells 1 to 6 of a one-row board; cell 3 holds icing, cell 6 is a hole.
  struct Case {
    const char* what;
    std::set<int> exclude;
    std::set<int> include;
    bool active;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"included cells first", {2}, {1, 4}, true, {1, 4}},
      {"an excluded included cell is skipped", {4}, {1, 4}, true, {1}},
      {"included cells all blocked: any allowed cell", {2}, {3, 6}, true, {1, 4, 5}},
      {"no included cell named", {2, 5}, {}, true, {1, 4}},
      {"not active: the include list is ignored", {}, {1}, false, {1, 2, 4, 5}},
      {"only excluded cells are plain: they are used", {1, 2, 4, 5}, {4}, true, {1, 2, 4, 5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TinyBoard b({"ababa-"});
    b.piece(3, 1).isicing = true;
    game::FalconInclude include;
    include.cells = k.include;
    include.active = k.active;
    EXPECT_EQ(game::falconcandidates(b.cells, k.exclude, include), k.expected);
  }
  TinyBoard blocked({"~-"});
  blocked.piece(1, 1).isicing = true;
  EXPECT_TRUE(game::falconcandidates(blocked.cells, {}, {}).empty());
}

// ---------------------------------------------------------------- keys and the gold frame

// Level 29 on the painted board: keys on 25 and 75, the frame on 50.
struct KeyWorld : PlayWorld {
  KeyWorld() : PlayWorld(29) {
    leveltest::givemove(*this);
    status().keycount = 0;
    level().placekeys();
    level().setswipeflags();
    framecolour = cell(50).iskeyhole;
  }
  std::string framecolour;
};

TEST(Keys, PlacedOnTheirPiecesWithTheFrameClosed) {
  KeyWorld w;
  EXPECT_EQ(w.status().keycount, 2);
  EXPECT_EQ(w.status().keyholecount, 1);
  for (int n : {25, 75}) {
    EXPECT_TRUE(w.cell(n).iskey && w.piece(n).iskey);
    EXPECT_TRUE(w.piece(n).hasbutton);
  }
  EXPECT_EQ(w.framecolour, w.background(50));
  EXPECT_EQ(w.cell(50).ctypeid, w.framecolour);  // the cell keeps its colour
  EXPECT_EQ(w.piece(50).ctypeid, "~");             // the frame's piece matches nothing
  EXPECT_FALSE(w.piece(50).hasbutton);
  EXPECT_EQ(w.status().keyholeobj.get(), &w.piece(50));
  EXPECT_FALSE(w.cell(49).canswipe_up || w.cell(51).canswipe_down || w.cell(39).canswipe_right ||
               w.cell(61).canswipe_left);
}

TEST(Keys, TheFrameOpensOnTheSecondArrivalOnlyAndBecomesAFour) {
  KeyWorld w;
  const int keysound = w.plays("key");
  ASSERT_TRUE(clearcells(w.level(), {25}));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.plays("key"), keysound + 1);
  EXPECT_EQ(w.status().keycount, 1);
  EXPECT_EQ(w.plays("newpowerup"), 0);
  int frame = findcell(w.level(), [](const game::CandyPiece& p) { return !p.iskeyhole.empty(); });
  ASSERT_NE(frame, 0);
  EXPECT_EQ(w.piece(frame).ctypeid, "~");
  EXPECT_FALSE(w.cell(frame - 1).canswipe_up);
  leveltest::expectboardatrest(w.level());

  const int other = findcell(w.level(), [](const game::CandyPiece& p) { return p.iskey; });
  ASSERT_NE(other, 0);
  ASSERT_TRUE(clearcells(w.level(), {other}));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.status().keycount, 0);
  EXPECT_EQ(w.plays("newpowerup"), 1);
  frame = findcell(w.level(), [](const game::CandyPiece& p) { return p.special == "4"; });
  ASSERT_NE(frame, 0);
  const game::BoardCell& c = w.cell(frame);
  EXPECT_EQ(c.special, "4");
  EXPECT_EQ(c.ctypeid, w.framecolour);
  EXPECT_EQ(w.piece(frame).ctypeid, w.framecolour);
  EXPECT_TRUE(c.iskeyhole.empty() && w.piece(frame).iskeyhole.empty());
  EXPECT_TRUE(w.piece(frame).hasbutton);
  // The swipe flags follow: the frame's cell takes swipes again.
  EXPECT_TRUE(w.cell(frame - 1).canswipe_up);
  EXPECT_TRUE(c.canswipe_down);
  // Key and keyhole are gone; the border sways on the piece's timer.
  EXPECT_EQ(w.piece(frame).numChildren(), 2);
  EXPECT_TRUE(w.piece(frame).lightuptimer.active());
  // Still to be taken: the gold frame counts once it detonates.
  EXPECT_EQ(w.status().keyholecount, 1);
  leveltest::expectboardatrest(w.level());
}

TEST(Keys, AnArrivalRocksTheKeyholeAndLeavesItUpright) {
  KeyWorld w;
  auto keyhole = [&]() -> pf::Image* {
    game::CandyPiece& frame = w.piece(50);
    for (int i = 1; i <= frame.numChildren(); ++i)
      if (auto* img = dynamic_cast<pf::Image*>(frame.child(i)); img && img->path == "movingimg/keyhole.png") return img;
    return nullptr;
  };
  ASSERT_NE(keyhole(), nullptr);
  w.level().removepiece(&w.piece(25), "x");
  float most = 0;
  bool turning = false;
  for (int t = 0; t < 1500; t += 20) {
    w.run(20);
    if (pf::Image* hole = keyhole()) most = std::max(most, std::abs(hole->rotation));
    turning = turning || w.status().animationcount > 0;
  }
  ASSERT_TRUE(turning);
  EXPECT_GT(most, 10.f);  // it did rock
  ASSERT_NE(keyhole(), nullptr);  // one key is left: the frame stays closed
  EXPECT_EQ(keyhole()->rotation, 0.f);
  EXPECT_EQ(w.status().keycount, 1);
}

TEST(Keys, KeysArrivingTogetherRunOneArrivalThatCountsOneLanding) {
  KeyWorld w;
  game::LevelStatus& s = w.status();
  // A refill is under way, waiting for three landings.
  s.cascading = true;
  s.cascadecount = 3;
  w.level().removepiece(&w.piece(25), "x");
  w.level().removepiece(&w.piece(75), "x");
  w.run(300);  // both removals have ended: two keys arrived, one arrival runs
  EXPECT_EQ(w.plays("key"), 2);
  EXPECT_EQ(s.cascadecount, 4);
  EXPECT_GT(s.animationcount, 0);
  w.run(1500);
  EXPECT_EQ(s.cascadecount, 4);
  EXPECT_EQ(s.cascadedone, 1);
  EXPECT_EQ(s.keycount, 0);
  EXPECT_EQ(w.plays("newpowerup"), 1);
  EXPECT_EQ(w.cell(50).special, "4");
  EXPECT_EQ(s.animationcount, 0);
}

TEST(Keys, AKeyTakenByThePassThatAnArrivalStartsStillArrives) {
  KeyWorld w;
  // The key on 25 heads a run of four that waits for the next full pass. The key on 75
  // arrives with no other landing due, so its arrival starts that pass, in which a line piece
  // takes the cell of the key on 25 at once.
  for (int n : {26, 27, 28}) w.paint(n, w.cell(25).ctypeid);
  w.status().nocurrentmove = true;  // as after any pass: the line piece goes to the run's first cell
  w.piece(75).iskey = w.cell(75).iskey = false;
  w.level().showkeyhole();
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.cell(25).special, "1");
  EXPECT_EQ(w.status().keycount, 0);
  EXPECT_EQ(w.plays("key"), 2);
  EXPECT_NE(findcell(w.level(), [](const game::CandyPiece& p) { return p.special == "4"; }), 0);
  leveltest::expectboardatrest(w.level());
}

// ---------------------------------------------------------------- the falcon

// Level 39 on the painted board: the falcon on 50 with three skips; it never lands on 45 or
// 55 and prefers 28, 47, 53 and 72.
struct FalconWorld : PlayWorld {
  explicit FalconWorld(std::uint64_t seed = 7) : PlayWorld(39, seed) {
    leveltest::givemove(*this);
    level().placefalcon();
    level().updatefalconcount();
  }
  int falcon() {
    return findcell(level(), [](const game::CandyPiece& p) { return p.isparrot; });
  }
  std::string skipbox() { return game::Level::boxvalue(level().falconskipbox())->text; }
};

TEST(Falcon, SitsOnItsStartCellWithItsFaceShown) {
  FalconWorld w;
  EXPECT_EQ(w.falcon(), 50);
  EXPECT_TRUE(w.cell(50).isparrot);
  game::CandyPiece& p = w.piece(50);
  auto* face = dynamic_cast<pf::Image*>(p.child(p.numChildren()));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->path, "movingimg/parrotface4.png");
  EXPECT_TRUE(face->isVisible);
  const float turned = face->rotation;
  w.run(1000);
  EXPECT_FLOAT_EQ(face->rotation, turned + 50);  // 10 degrees every 200 ms
  EXPECT_EQ(w.skipbox(), "0 / 3");
}

TEST(Falcon, SkipsCountDownAndItLandsOnIncludedCellsUntilItsLastSkipCleansTheFlight) {
  for (std::uint64_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    FalconWorld w(seed);
    for (int skip = 1; skip <= 3; ++skip) {
      SCOPED_TRACE(testing::Message() << "skip " << skip);
      const int at = w.falcon();
      ASSERT_NE(at, 0);
      ASSERT_TRUE(clearcells(w.level(), {at}));
      ASSERT_TRUE(w.settle());
      EXPECT_EQ(w.status().parrotcount, 3 - skip);
      EXPECT_EQ(w.skipbox(), std::to_string(skip) + " / 3");
      w.run(2100);  // the last skip's exit takes 2000 ms
      const int landed = w.falcon();
      game::FalconFlightGroup* flight = w.level().falconflightgroup();
      if (skip < 3) {
        ASSERT_NE(landed, 0);
        EXPECT_TRUE(std::set<int>({28, 47, 53, 72}).count(landed)) << "landed on " << landed;
        game::CandyPiece& p = w.piece(landed);
        EXPECT_TRUE(p.child(p.numChildren())->isVisible);
        ASSERT_NE(flight, nullptr);
        EXPECT_FALSE(flight->animating);
        EXPECT_EQ(flight->numChildren(), 0);
      } else {
        EXPECT_EQ(landed, 0);
        EXPECT_EQ(flight, nullptr);  // the flight group went with the falcon
      }
      leveltest::expectboardatrest(w.level());
    }
    EXPECT_TRUE(game::Level::ischecked(w.level().falconskipbox()));
  }
}

TEST(Falcon, WithItsIncludedCellsBlockedItLandsOnAnyPlainCellButNeverAnExcludedOne) {
  for (std::uint64_t seed : {3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    FalconWorld w(seed);
    for (int n : {28, 47, 53, 72}) w.level().makeicing(n);
    // Every other plain cell is excluded but two of them.
    auto& exclude = w.status().parrotexlude;
    for (game::BoardCell& c : w.level().cells())
      if (c.index != 30 && c.index != 70 && c.index != 50) exclude.insert(c.index);
    w.level().setswipeflags();
    ASSERT_TRUE(clearcells(w.level(), {50}));
    ASSERT_TRUE(w.settle());
    const int landed = w.falcon();
    EXPECT_TRUE(landed == 30 || landed == 70 || landed == 50) << "landed on " << landed;
  }
}

TEST(Falcon, WithNoPlainCellTheFlightEndsAndALaterBoardLandsIt) {
  FalconWorld w;
  game::CandyPiece& start = w.piece(50);
  // Taken over by a new special: the falcon rises and waits in the flight group.
  w.level().removepiece(&start, "1");
  w.run(600);
  game::FalconFlightGroup* flight = w.level().falconflightgroup();
  ASSERT_NE(flight, nullptr);
  ASSERT_GT(flight->numChildren(), 0);
  for (game::BoardCell& c : w.level().cells())
    if (game::CandyPiece* p = c.candy.get()) p->isicing = true;
  w.level().startfalconflight();
  EXPECT_FALSE(flight->animating);
  EXPECT_EQ(w.status().animationcount, 0);
  EXPECT_EQ(w.falcon(), 0);
  EXPECT_EQ(w.status().parrotcount, 2);
  // A plain cell again: the next settled board lands the falcon there.
  w.piece(30).isicing = false;
  w.level().startfalconflight();
  EXPECT_TRUE(flight->animating);
  EXPECT_EQ(w.falcon(), 30);
  w.run(1600);
  EXPECT_FALSE(flight->animating);
  EXPECT_EQ(w.status().animationcount, 0);
}

// ---------------------------------------------------------------- orbs

TEST(Orbs, ThreeCagedOrbsAndAKeyCountUpToFourOfFour) {
  // Level 43: the orb key on 50, caged orbs on 15, 19 and 81.
  PlayWorld w(43);
  leveltest::givemove(w);
  w.level().placeorbs();
  w.level().setswipeflags();
  auto orbbox = [&] { return game::Level::boxvalue(w.level().orbbox())->text.get(); };
  EXPECT_EQ(w.status().orbcount, 4);
  for (int n : {15, 19, 81}) {
    EXPECT_TRUE(w.cell(n).isorb && w.piece(n).isorb);
    EXPECT_EQ(w.cell(n).ctypeid, "~");
    EXPECT_EQ(w.piece(n).ctypeid, "~");
  }
  EXPECT_TRUE(w.piece(50).isorbkey);
  EXPECT_EQ(w.piece(50).special, "");  // orbs are still caged
  std::set<int> freed;
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(testing::Message() << "key " << k);
    const int key = findcell(w.level(), [](const game::CandyPiece& p) { return p.isorbkey; });
    ASSERT_NE(key, 0);
    // The key that frees the last caged orb is left on that orb's cell as a "5".
    EXPECT_EQ(w.piece(key).special, k == 4 ? "5" : "");
    ASSERT_TRUE(clearcells(w.level(), {key}));
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(orbbox(), std::to_string(k) + " / 4");
    EXPECT_EQ(w.status().orbcount, 4 - k);
    leveltest::expectboardatrest(w.level());
    if (k < 4) {
      const int next = findcell(w.level(), [](const game::CandyPiece& p) { return p.isorbkey; });
      ASSERT_NE(next, 0);
      freed.insert(next);
    }
  }
  EXPECT_EQ(freed.size(), 3u);
  EXPECT_EQ(findcell(w.level(), [](const game::CandyPiece& p) { return p.isorb || p.isorbkey; }), 0);
  EXPECT_TRUE(game::Level::ischecked(w.level().orbbox()));
}

TEST(Orbs, AKeyWithoutCagedOrbsStartsAsAFive) {
  leveltest::World w;
  w.start("3", 41);
  EXPECT_TRUE(w.piece(50).isorbkey);
  EXPECT_EQ(w.piece(50).special, "5");
  EXPECT_EQ(w.cell(50).special, "5");
}

// ---------------------------------------------------------------- bears and stars

TEST(Bears, PlacedAsBearsOfTheirCellsColour) {
  leveltest::World w;
  w.start("3", 32);
  for (int n : {39, 61}) {
    const game::CandyPiece& p = w.piece(n);
    EXPECT_TRUE(p.isbear && w.cell(n).isbear);
    auto* image = dynamic_cast<const pf::Image*>(p.mainimage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, "movingimg/candy" + w.cell(n).ctypeid + "b.png");
    EXPECT_FLOAT_EQ(image->width(), 36);
    EXPECT_TRUE(p.hasbutton);
  }
  EXPECT_EQ(w.status().bearnumber, 2);
}

TEST(Stars, AMysteryBoxHoldingAStarOpensIntoAStarThatFliesToItsBox) {
  PlayWorld w(35);
  leveltest::givemove(w);
  w.level().placemystery();
  const int box = findcell(w.level(), [](const game::CandyPiece& p) { return p.ismystery; });
  ASSERT_NE(box, 0);
  w.piece(box).theitem = "EGG";
  const std::string colour = w.cell(box).ctypeid;
  ASSERT_TRUE(clearcells(w.level(), {box}));
  game::CandyPiece& star = w.piece(box);
  EXPECT_TRUE(star.isegg && w.cell(box).isegg);
  auto* image = dynamic_cast<const pf::Image*>(star.mainimage());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->path, "movingimg/egg" + colour + ".png");
  EXPECT_EQ(star.ctypeid, colour);
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.cell(box).candy.get(), &star);
  // Cleared, it scores and leaves for the Star box.
  const int before = w.status().scorebuffer;
  const int at = findcell(w.level(), [](const game::CandyPiece& p) { return p.isegg; });
  ASSERT_TRUE(clearcells(w.level(), {at}));
  ASSERT_TRUE(w.settle());
  EXPECT_GE(w.status().scorebuffer, before + 150);
  EXPECT_EQ(findcell(w.level(), [](const game::CandyPiece& p) { return p.isegg; }), 0);
}

// ---------------------------------------------------------------- a whole falcon level

TEST(CollectiblesPlay, LevelTwoPlaysToAnEndWithTheBoardNeverStuck) {
  for (std::uint64_t seed : {20240607u, 5u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    leveltest::World w(seed);
    const leveltest::PlayedLevel played = leveltest::playtoend(w, "3", 2);
    EXPECT_TRUE(played.ended) << played.moves << " moves";
    // The falcon skipped as its piece was cleared, and the box shows it.
    const int skips = 5 - w.status().parrotcount;
    EXPECT_GT(skips, 0);
    EXPECT_EQ(game::Level::boxvalue(w.level().falconskipbox())->text, std::to_string(skips) + " / 5");
  }
}

}  // namespace
