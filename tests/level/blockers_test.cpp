// The board's blockers: placed at level start from the table's lists, made again in play, and
// broken by the match pass as their rules say.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "play_world.h"
#include "world.h"

namespace {

using leveltest::PlayWorld;
using leveltest::World;

// Gives an empty string when the main image is null or is not a pf::Image, so a comparison with a
// path fails with a readable message instead of crashing the test.
std::string imageof(const game::CandyPiece& p) {
  auto* image = dynamic_cast<const pf::Image*>(p.mainimage());
  return image ? image->path : "";
}

// Runs one match pass over runs that the caller has laid out on the board without touching
// matchcodes. The row blast test marks its own codes and so calls matchpass(true) itself. Clearing
// goes on after this returns, so callers run the world for a while before checking results.
void fullpass(PlayWorld& w) {
  w.status().nocurrentmove = true;
  w.level().matchpass(false);
}

// ---------------------------------------------------------------- placed at set-up

TEST(BlockerPlacement, CratesIcingAndScarabsTakeThePiecesPlace) {
  struct Case {
    int level;
    const char* what;
    std::string image;
    float width;
  };
  for (const Case& k : {Case{8, "crate", "movingimg/twirl2.png", 36}, Case{3, "icing", "movingimg/icing.png", 34},
                        Case{25, "scarab", "movingimg/worm4.png", 34}}) {
    // Adds the blocker's kind to every failure inside the loop, since the three cases share the
    // same checks.
    SCOPED_TRACE(k.what);
    World w;
    w.start("3", k.level);
    const game::LevelDef& def = *w.levels().entry(k.level);
    const std::string what = k.what;
    const std::vector<int>& cells = what == "crate" ? def.twirl : what == "icing" ? def.icing : def.worm;
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(cells.empty());
    for (int n : cells) {
      const game::BoardCell& c = w.cell(n);
      const game::CandyPiece& p = w.piece(n);
      // All three kinds carry "~" in place of a colour, on the cell and on the piece alike, so
      // only the flags below tell them apart.
      EXPECT_EQ(c.ctypeid, "~") << n;
      EXPECT_EQ(p.ctypeid, "~") << n;
      // Each of these three lines checks both ways. For its own kind the flag must be set on cell
      // and piece together; for the other two kinds it is enough that they are not both set.
      EXPECT_EQ(c.istwirl && p.istwirl, what == "crate") << n;
      EXPECT_EQ(c.isicing && p.isicing, what == "icing") << n;
      EXPECT_EQ(c.isworm == 4 && p.isworm == 4, what == "scarab") << n;
      EXPECT_EQ(imageof(p), k.image) << n;
      EXPECT_FLOAT_EQ(p.mainimage()->width(), k.width);
      EXPECT_FALSE(p.hasbutton) << n;
      EXPECT_FALSE(static_cast<bool>(p.touch)) << n;
      EXPECT_EQ(p.index, n);
      // The piece's resting height must be that of its cell.
      EXPECT_FLOAT_EQ(p.origy, c.y);
      EXPECT_FLOAT_EQ(p.rotation, 0);
      EXPECT_EQ(w.level().piecesgroup()->indexOf(p) > 0, true);
    }
    // The expected total starts from the table's own jelly, summed by layers rather than by
    // entries: entries of 1 and 2 layers count 3.
    int layers = 0;
    for (const game::JellyDef& j : def.jelly) layers += j.layers;
    // Each crate is four units of dark pulp; icing and scarabs count nothing.
    const int crates = static_cast<int>(def.twirl.size());
    EXPECT_EQ(w.status().jellynumber, layers + 4 * crates);
    if (w.status().jellynumber > 0) {
      EXPECT_EQ(game::Level::boxvalue(w.level().darkpulpbox())->text, "0 / " + std::to_string(w.status().jellynumber));
    }
    // Scarabs are counted by piece, not by the hits they take: one placed at isworm 4 adds 1 here.
    EXPECT_EQ(w.status().wormnumber, static_cast<int>(def.worm.size()));
  }
}

TEST(BlockerPlacement, NetsGoOverThePiecesAndAreCounted) {
  World w;
  w.start("3", 14);
  const game::LevelDef& def = *w.levels().entry(14);
  for (int n : def.lock) {
    const game::CandyPiece& p = w.piece(n);
    EXPECT_TRUE(w.cell(n).islock && p.islock) << n;
    // Unlike crates, icing and scarabs, which have "~", a netted cell keeps a real colour.
    EXPECT_TRUE(game::pieceid::iscolour(w.cell(n).ctypeid));
    // Children are numbered from 1, so child(numChildren()) is the last one added, which is drawn
    // on top. The net must therefore come after the piece's own image.
    auto* net = dynamic_cast<const pf::Image*>(p.child(p.numChildren()));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->path, "movingimg/net2.png");
    EXPECT_FLOAT_EQ(net->width(), 37);
    EXPECT_FLOAT_EQ(net->x, 0);
    EXPECT_FALSE(p.hasbutton);
    // No swipe leads out of a netted cell.
    EXPECT_FALSE(w.cell(n).canswipe_left || w.cell(n).canswipe_right || w.cell(n).canswipe_up ||
                 w.cell(n).canswipe_down);
  }
  EXPECT_EQ(w.status().netcount, 4);
  EXPECT_EQ(w.level().currentlevel().netnumber, 4);
  EXPECT_EQ(game::Level::boxvalue(w.level().netbox())->text, "0 / 4");
}

TEST(BlockerPlacement, MysteryBoxesKeepTheirCellsColourAndHoldAnItemOfTheMode) {
  for (const char* mode : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(mode);
    World w;
    w.start(mode, 4);  // twelve boxes, dark pulp, no nets or scarabs
    const std::vector<std::string>& items = w.level().returnboardconfig().mysteryitems;
    // This compares text, which orders the modes correctly only while they are single digits; "10"
    // would sort before "3".
    const bool bombs = std::string(mode) >= "3";
    // The list must match exactly, order included. This level has no nets or scarabs, and neither
    // LOCK nor WORM is among the items expected.
    EXPECT_EQ(items, bombs ? (std::vector<std::string>{"1", "L", "w", "PIE", "CRATE", "BOMB"})
                           : (std::vector<std::string>{"1", "L", "w", "PIE", "CRATE"}));
    for (int n : w.levels().entry(4)->mystery) {
      const game::BoardCell& c = w.cell(n);
      const game::CandyPiece& p = w.piece(n);
      EXPECT_TRUE(c.ismystery && p.ismystery) << n;
      EXPECT_TRUE(game::pieceid::iscolour(c.ctypeid));
      EXPECT_EQ(p.ctypeid, c.ctypeid);
      // A box of colour "a" shows movingimg/candyam.png, so its colour can still be read from the
      // picture.
      EXPECT_EQ(imageof(p), "movingimg/candy" + c.ctypeid + "m.png");
      // Only membership is checked, because the test does not fix which item each box gets.
      EXPECT_TRUE(std::find(items.begin(), items.end(), p.theitem) != items.end()) << p.theitem;
      EXPECT_TRUE(p.hasbutton);  // a box is swiped like its colour
    }
  }
}

TEST(BlockerPlacement, StarBoxesOnlyWhenThereAreBoxesEnough) {
  World w;
  w.start("3", 35);  // five boxes, two of them stars
  int stars = 0;
  // The comparison yields a bool, which adds 1 for each box holding "EGG".
  for (int n : w.levels().entry(35)->mystery) stars += w.piece(n).theitem == "EGG";
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(game::Level::boxvalue(w.level().starbox())->text, "0 / 2");

  // Two boxes: a level with two stars hides one in each, a level with three none at all.
  for (const auto& [egg, expected] : {std::pair{2, 2}, std::pair{3, 0}}) {
    w.start("3", 5);
    game::Level& l = w.level();
    // The level's data is changed through the reference and placemystery is then called by hand,
    // so the new boxes and star count apply without another table entry.
    l.currentlevel().mystery = {30, 40};
    l.currentlevel().egg = egg;
    l.placemystery();
    int eggs = 0;
    for (int n : {30, 40}) eggs += w.piece(n).theitem == "EGG";
    EXPECT_EQ(eggs, expected) << egg;
  }
}

// A level with more stars than boxes is played: it hides no star, and with nothing else to do
// it is won at its first test, where one with boxes enough has its stars still to find.
TEST(BlockerPlacement, ALevelWithMoreStarsThanBoxesHidesNoneAndIsWonWithoutThem) {
  struct Case {
    int egg;
    int starboxes;
    std::string status;  // after the first win test (won: with nothing to detonate, completed at once)
  };
  // Two boxes serve both cases: 2 stars fit and stay to be found, while 3 do not fit, so none is
  // hidden.
  const std::vector<Case> cases = {{2, 2, "playing"}, {3, 0, "completed"}};
  nlohmann::json table = nlohmann::json::array();
  for (const Case& k : cases)
    table.push_back(nlohmann::json::parse(R"({"id": "9", "boardsize": [9, 11], "tilesize": [34, 34],
      "blackhole": [], "jelly": [], "ing": [], "twirl": [], "icing": [], "lock": [], "mystery": [30, 40],
      "worm": [], "key": [[], []], "bomb": [], "bear": [], "parrot": [null, null, [], []], "egg": )" +
                                          std::to_string(k.egg) + R"(, "orb": [[], []], "pest": [0, 0, 0],
      "movesleft": 20, "expires": -1, "scorecap": -1})"));
  testing_support::TempDir res("res");
  // The temporary stream closes at the end of this statement, so the table is fully written before
  // the World below is given the folder.
  std::ofstream(res.file(game::Levels::file)) << nlohmann::json{{"levels", table}}.dump();
  World w(7, res.path());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE("egg " + std::to_string(k.egg));
    // Levels count from 1 while cases count from 0, so case 0 is played as level 1.
    w.start("3", static_cast<int>(i) + 1);
    ASSERT_EQ(w.status().levelid, static_cast<int>(i) + 1);
    ASSERT_EQ(w.status().status, "playing");
    int stars = 0;
    for (int n : {30, 40}) stars += w.piece(n).ismystery && w.piece(n).theitem == "EGG";
    EXPECT_EQ(stars, k.starboxes);
    // The box shows the table's star number even when none is hidden: the second case reads "0 /
    // 3" with no star on the board.
    EXPECT_EQ(game::Level::boxvalue(w.level().starbox())->text, "0 / " + std::to_string(k.egg));
    w.level().checkwin();
    EXPECT_EQ(w.status().status, k.status);
    // eggcount follows the stars really hidden, 2 and then 0, not the table's 2 and 3.
    EXPECT_EQ(w.status().eggcount, k.starboxes);
  }
}

// ---------------------------------------------------------------- hits in the match pass

// A column of three cleared beside (5, 5): three neighbours of the blocker clear at once.
TEST(BlockerHits, EachBlockerTakesOneHitFromAPassHoweverManyNeighboursClear) {
  struct Case {
    const char* what;
    std::function<void(game::Level&, int)> make;
    int points;
  };
  // The cleared run is worth 150 in every case. A crate brings the total to 700 and icing to 300,
  // while a scarab that is only weakened adds nothing.
  const std::vector<Case> cases = {
      {"crate", [](game::Level& l, int n) { l.makecrate(n); }, 150 + 50 + 500},
      {"icing", [](game::Level& l, int n) { l.makeicing(n); }, 150 + 100 + 50},
      {"scarab", [](game::Level& l, int n) { l.makescarab(n, 4); }, 150},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    game::Level& l = w.level();
    l.drivertimer().cancel();  // no refill: only the pass itself
    const int n = w.at(5, 5);
    // Fills column 4, rows 4 to 6, right beside the blocker's column.
    w.line(4, 4, 3, "d", true);
    k.make(l, n);
    l.setswipeflags();
    // The score is compared as a difference, so whatever the world already holds does not matter.
    const int before = w.status().scorebuffer;
    fullpass(w);
    w.run(800);
    EXPECT_EQ(w.status().scorebuffer - before, k.points);
    const std::string what = k.what;
    if (what == "crate") {
      EXPECT_EQ(l.tile(n)->jelly()->set, 3);  // four layers, one taken with it
      EXPECT_EQ(w.plays("wrapper"), 1);
      // The total stays at 13 although one layer has gone: a hit does not lower the number to be
      // cleared.
      EXPECT_EQ(w.status().jellynumber, 9 + 4);
    }
    if (what == "icing") { EXPECT_EQ(w.plays("biteapple"), 1); }
    if (what == "scarab") {
      ASSERT_NE(w.cell(n).candy.get(), nullptr);
      // The remaining hits are kept on both cell and piece, and the two must go down together.
      EXPECT_EQ(w.cell(n).isworm, 3);
      EXPECT_EQ(w.piece(n).isworm, 3);
      EXPECT_EQ(imageof(w.piece(n)), "movingimg/worm3.png");
      EXPECT_FLOAT_EQ(w.piece(n).xScale, 1);
      EXPECT_FLOAT_EQ(w.piece(n).y, w.cell(n).y);
      EXPECT_EQ(w.plays("winding"), 1);
    } else {
      EXPECT_EQ(w.cell(n).candy.get(), nullptr) << "removed";
      EXPECT_FALSE(w.cell(n).istwirl || w.cell(n).isicing);
    }
    // Nothing may still be counted as moving once the pass has settled; a count below zero is
    // accepted.
    EXPECT_LE(w.status().animationcount, 0);
  }
}

TEST(BlockerHits, AScarabNeedsFourPassesAndGoesAfterItsLast) {
  PlayWorld w;
  game::Level& l = w.level();
  l.drivertimer().cancel();
  const int n = w.at(5, 5);
  // hits is the scarab's strength before each pass, so the rounds go 4 to 3, 3 to 2, 2 to 1, and
  // the last one removes it.
  for (int hits = 4; hits >= 1; --hits) {
    SCOPED_TRACE(hits);
    // The runs are laid again each round, because the previous pass cleared them and the cancelled
    // timer brings no refill.
    w.line(4, 4, 3, "d", true);
    w.line(6, 4, 3, "e", true);  // two runs beside it in the same pass
    // Made only in the first round; later rounds must find the same scarab, already weakened.
    if (hits == 4) l.makescarab(n, 4);
    l.setswipeflags();
    ASSERT_EQ(w.cell(n).isworm, hits);
    fullpass(w);
    w.run(800);
    if (hits > 1) {
      EXPECT_EQ(w.cell(n).isworm, hits - 1);
      EXPECT_EQ(imageof(w.piece(n)), "movingimg/worm" + std::to_string(hits - 1) + ".png");
      EXPECT_FALSE(w.piece(n).hasbutton);
    } else {
      EXPECT_EQ(w.cell(n).isworm, 0);
      EXPECT_EQ(w.cell(n).candy.get(), nullptr);
    }
  }
}

TEST(BlockerHits, ARowBlastPassesBlockersByAndOnlyTheirClearedNeighboursHitThem) {
  PlayWorld w;
  game::Level& l = w.level();
  l.drivertimer().cancel();
  const int scarab = w.at(6, 5), crate = w.at(8, 5);
  l.makescarab(scarab, 4);
  l.makecrate(crate);
  // A horizontal line piece fired on (2, 5): the whole row goes but the two blockers.
  game::CandyPiece& line = w.paint(w.at(2, 5), "a", "1");
  line.direction = "horizontal";
  l.setswipeflags();
  // The codes are set by hand, with the line piece as the only marked cell, so everything else
  // that clears comes from its blast.
  l.matchcodes().clear();
  l.matchcodes()[w.at(2, 5)] = "x";
  w.status().nocurrentmove = true;
  l.matchpass(true);
  EXPECT_EQ(l.matchcodes()[scarab], "");
  w.run(800);
  // Cleared cells lie on both sides, at columns 5 and 7, yet the scarab drops by one only.
  EXPECT_EQ(w.cell(scarab).isworm, 3);            // one hit from its cleared neighbours
  EXPECT_EQ(l.tile(crate)->jelly()->set, 3);      // broken once, by its neighbours
  // This cell lies between the two blockers, so its clearing shows that the blast carries on past
  // the first one.
  EXPECT_EQ(w.cell(w.at(7, 5)).candy.get(), nullptr);
}

// ---------------------------------------------------------------- opened mystery boxes

TEST(MysteryOutcomes, WhatABoxOpensInto) {
  struct Case {
    std::string item;
    std::function<void(PlayWorld&, int)> check;
  };
  const std::vector<Case> cases = {
      {"LOCK",
       [](PlayWorld& w, int n) {
         // A netted piece of the box's colour; one more net for the level.
         EXPECT_TRUE(w.cell(n).islock && w.piece(n).islock);
         EXPECT_EQ(w.cell(n).ctypeid, "d");
         EXPECT_EQ(w.piece(n).ctypeid, "d");
         EXPECT_EQ(w.level().currentlevel().netnumber, 1);
         EXPECT_EQ(w.status().netcount, 1);
       }},
      {"CRATE",
       [](PlayWorld& w, int n) {
         EXPECT_TRUE(w.cell(n).istwirl && w.piece(n).istwirl);
         EXPECT_EQ(w.status().jellynumber, 9 + 4);
       }},
      {"WORM",
       [](PlayWorld& w, int n) {
         EXPECT_EQ(w.cell(n).isworm, 4);
         EXPECT_EQ(imageof(w.piece(n)), "movingimg/worm4.png");
         EXPECT_EQ(w.status().wormnumber, 1);
       }},
      {"PIE", [](PlayWorld& w, int n) { EXPECT_TRUE(w.cell(n).isicing && w.piece(n).isicing); }},
      {"L", [](PlayWorld& w, int n) { EXPECT_EQ(w.piece(n).special, "2"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    PlayWorld w;
    game::Level& l = w.level();
    l.drivertimer().cancel();
    w.line(4, 4, 3, "d", true);
    // The box is the middle cell of the run, so it is matched itself, unlike the blockers above,
    // which are hit from beside.
    const int n = w.at(4, 5);
    w.cell(n).ismystery = w.piece(n).ismystery = true;
    // Setting the item by hand makes the outcome certain for each case.
    w.piece(n).theitem = k.item;
    fullpass(w);
    w.run(800);
    // An opened box must leave a piece in its cell, and the checks below read that piece.
    ASSERT_NE(w.cell(n).candy.get(), nullptr);
    EXPECT_FALSE(w.cell(n).ismystery || w.piece(n).ismystery);
    EXPECT_FLOAT_EQ(w.piece(n).xScale, 1);
    k.check(w, n);
    EXPECT_LE(w.status().animationcount, 0);
  }
}

}  // namespace
