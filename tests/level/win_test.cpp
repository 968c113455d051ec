// The objectives on the HUD, the score roll, and the win and loss test with its encore, on a
// painted board of level 5 (score target 8,000, 30 swaps, nine cells of dark pulp).
#include <gtest/gtest.h>

#include "app/gameconfig.h"
#include "app/keysound.h"
#include "play_world.h"

namespace {

using leveltest::PlayWorld;

// A painted level (5 unless named) with the score target and the swaps these tests count on,
// whatever the level table gives the level now.
struct WinWorld : PlayWorld {
  explicit WinWorld(int levelno = 5) : PlayWorld(levelno) {
    level().currentlevel().scorecap = 8000;
    level().currentlevel().movesleft = 30;
  }
};

const pf::Color kWhite{1, 1, 1, 1}, kYellow{1, 1, 0, 1};

std::string shown(pf::Group* box) { return game::Level::boxvalue(box)->text; }

bool anyspecial(game::Level& level) {
  for (const game::BoardCell& c : level.cells()) {
    const game::CandyPiece* p = c.candy.get();
    if (!c.special.empty() || (p && !p->special.empty())) return true;
  }
  return false;
}

// Runs the board until the encore has nothing left to detonate: at rest, no forced pass due.
bool encoreover(PlayWorld& w, double maxms = 60000) {
  const double end = w.rt->now() + maxms;
  auto over = [&] { return game::levelsettled(w.level()) && w.level().oneshottimers().activeCount() == 0; };
  while (!over() && w.rt->now() < end) w.rt->step();
  return over();
}

// ---------------------------------------------------------------- the win and loss test

TEST(CheckWin, WhatAWinNeedsAndWhatKeepsTheLevelGoing) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&)> set;
    bool won;
    bool lost = false;  // the game-over panel instead
  };
  auto target = [](PlayWorld& w) { w.status().scorebuffer = 8000; };
  const std::vector<Case> cases = {
      {"no objective and no score target: won at the first test",
       [](PlayWorld& w) {
         w.level().currentlevel().scorecap = -1;
         w.status().hasscorecap = false;
         w.status().jellynumber = 0;
       },
       true},
      {"the score target read from the points earned, the shown score still at 0", target, true},
      {"one point short", [](PlayWorld& w) { w.status().scorebuffer = 7999; }, false},
      {"won on the last swap", [&](PlayWorld& w) { target(w); w.level().currentlevel().movesleft = 0; }, true},
      {"won at the last second",
       [&](PlayWorld& w) {
         target(w);
         w.status().hastimer = true;
         w.level().currentlevel().expires = 0;
       },
       true},
      {"a jelly layer left", [&](PlayWorld& w) { target(w); w.level().tile(w.at(5, 5))->jelly()->set = 1; }, false},
      {"a crate left", [&](PlayWorld& w) { target(w); w.level().makecrate(w.at(5, 5)); }, false},
      {"a scarab left", [&](PlayWorld& w) { target(w); w.level().makescarab(w.at(5, 5), 4); }, false},
      {"a net left", [&](PlayWorld& w) { target(w); w.level().addnet(w.at(5, 5)); }, false},
      {"icing does not count", [&](PlayWorld& w) { target(w); w.level().makeicing(w.at(5, 5)); }, true},
      {"the gold frame still to take", [&](PlayWorld& w) { target(w); w.status().keyholecount = 1; }, false},
      {"a falcon skip to make", [&](PlayWorld& w) { target(w); w.status().parrotcount = 1; }, false},
      {"an orb to clear", [&](PlayWorld& w) { target(w); w.status().orbcount = 1; }, false},
      {"every cell a hole, with a target",
       [](PlayWorld& w) {
         for (const game::BoardCell& c : w.level().cells()) w.level().makehole(c.index);
       },
       false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WinWorld w;
    w.play();
    k.set(w);
    w.level().checkwin();
    // A win with no special left goes from the encore straight on to the completion.
    EXPECT_EQ(w.status().status, k.won ? "completed" : k.lost ? "gameover" : "playing");
    EXPECT_EQ(w.level().clocktimer().active() || w.level().scorerolltimer().active(), !k.won && !k.lost);
  }
}

TEST(CheckWin, ACrateCountsFourUnitsOfDarkPulp) {
  WinWorld w;
  w.status().scorebuffer = 8000;
  EXPECT_EQ(w.status().jellynumber, 9);
  w.level().makecrate(w.at(5, 5));
  EXPECT_EQ(w.status().jellynumber, 13);
  w.level().checkwin();
  EXPECT_EQ(w.status().jellycount, 9);
  EXPECT_EQ(shown(w.level().darkpulpbox()), "9 / 13");
  EXPECT_FALSE(game::Level::ischecked(w.level().darkpulpbox()));
  EXPECT_EQ(w.status().status, "playing");
  // Broken, it leaves its three layers behind; they too must go.
  w.level().tile(w.at(5, 5))->jelly()->set = 3;
  w.cell(w.at(5, 5)).istwirl = false;
  w.level().checkwin();
  EXPECT_EQ(shown(w.level().darkpulpbox()), "10 / 13");
  w.level().tile(w.at(5, 5))->jelly()->set = 0;
  w.level().checkwin();
  EXPECT_EQ(shown(w.level().darkpulpbox()), "13 / 13");
  EXPECT_TRUE(game::Level::ischecked(w.level().darkpulpbox()));
  EXPECT_EQ(w.status().status, "completed");
}

TEST(CheckWin, ANetMadeInPlayRaisesTheTargetAndUnticksItsBox) {
  WinWorld w(14);  // four nets, all cleared by the painted board
  game::Level& l = w.level();
  ASSERT_EQ(l.currentlevel().netnumber, 4);
  l.checkwin();
  EXPECT_EQ(shown(l.netbox()), "4 / 4");
  EXPECT_TRUE(game::Level::ischecked(l.netbox()));
  EXPECT_EQ(l.netbox()->child(1)->fill->color, kYellow);
  // A box that opens into a net: a netted piece, and one more net for the level.
  l.addnet(w.at(5, 5));
  ++l.currentlevel().netnumber;
  l.checkwin();
  EXPECT_EQ(shown(l.netbox()), "4 / 5");
  EXPECT_FALSE(game::Level::ischecked(l.netbox()));
  EXPECT_EQ(l.netbox()->numChildren(), 3);
  EXPECT_EQ(l.netbox()->child(1)->fill->color, kWhite);
  EXPECT_EQ(l.netbox()->child(2)->fill->color, kWhite);
}

TEST(CheckWin, ScarabsLeftAreCountedAgainstTheirTarget) {
  WinWorld w(25);  // four scarabs, all cleared by the painted board
  game::Level& l = w.level();
  l.makescarab(w.at(4, 4), 2);
  l.checkwin();
  EXPECT_EQ(w.status().wormcount, 3);
  EXPECT_EQ(shown(l.scarabbox()), "3 / 4");
}

// Once a level has ended, nothing can end it again: a clock that ran out is not followed by
// a completion, a completion is not reached twice.
TEST(CheckWin, DoesNothingOnceTheLevelHasEnded) {
  for (const char* ended : {"gameover", "completed"}) {
    SCOPED_TRACE(ended);
    WinWorld w;
    w.status().scorebuffer = 8000;
    w.paint(w.at(5, 5), "a", "1").direction = "horizontal";
    w.status().status = ended;
    w.level().checkwin();
    EXPECT_EQ(w.status().status, ended);
    EXPECT_TRUE(w.level().matchcodes().empty() || w.level().matchcodes()[w.at(5, 5)] != "x");
    EXPECT_EQ(w.cell(w.at(5, 5)).ctypeid, "a");
    w.run(1000);
    EXPECT_EQ(w.piece(w.at(5, 5)).special, "1");
    EXPECT_EQ(w.status().jellycount, 0);  // not even counted
  }
}

// ---------------------------------------------------------------- the encore

TEST(Encore, TheLeftoverSpecialsDetonateUntilNoneIsLeft) {
  WinWorld w;
  w.play();
  game::Level& l = w.level();
  const int line = w.at(2, 2), bomb = w.at(7, 8), wrapper = w.at(4, 9);
  w.paint(line, "b", "1").direction = "horizontal";
  w.paint(bomb, "z", "z");
  w.paint(wrapper, "c", "2");
  w.status().scorebuffer = 8000;
  l.checkwin();
  EXPECT_EQ(w.status().status, "encore");
  EXPECT_FALSE(l.clocktimer().active() || l.scorerolltimer().active());
  EXPECT_EQ(l.matchcodes()[line], "x");
  EXPECT_EQ(l.matchcodes()[wrapper], "x");
  EXPECT_EQ(w.piece(line).wasspecial, "1");
  EXPECT_EQ(w.cell(line).ctypeid, "");
  // The colour bomb blasts like a wrapper at once: its neighbours are marked, it turns spent.
  EXPECT_EQ(w.cell(bomb).ctypeid, "");
  EXPECT_EQ(w.piece(bomb).special, "3");
  EXPECT_EQ(l.matchcodes()[bomb + 1], "x");
  EXPECT_EQ(l.matchcodes()[bomb - 11], "x");
  EXPECT_EQ(l.oneshottimers().activeCount(), 1u);
  const int before = w.status().scorebuffer;
  w.run(250);
  EXPECT_GT(w.status().scorebuffer, before);  // the forced pass took them
  EXPECT_TRUE(encoreover(w));
  EXPECT_FALSE(anyspecial(l));
  EXPECT_EQ(w.status().status, "completed");
}

// A wrapper left over with no neighbour a blast can take: its first blast only turns it
// spent and the forced pass takes nothing; the test runs again and the wrapper goes.
TEST(Encore, AWrapperWithoutABlastableNeighbourStillGoes) {
  WinWorld w;
  game::Level& l = w.level();
  const int n = w.at(5, 6);
  for (int m : l.blastarea(n))
    if (m != n && std::abs(l.boardsize().column(m) - 5) <= 1 && std::abs(l.boardsize().row(m) - 6) <= 1) l.makehole(m);
  l.setswipeflags();
  w.paint(n, "a", "2");
  w.status().scorebuffer = 8000;
  l.checkwin();
  ASSERT_EQ(w.status().status, "encore");
  EXPECT_TRUE(encoreover(w));
  EXPECT_FALSE(anyspecial(l));
  EXPECT_NE(w.cell(n).candy.get(), nullptr);  // refilled from above, past the holes
}

// ---------------------------------------------------------------- the voice

TEST(SayVoice, TheCategoryByWhatHappened) {
  struct Case {
    const char* what;
    std::string banner, status;
    int cascaders;
    bool reshuffle;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"a long chain", "on", "playing", 4, false, {"one"}},
      {"a long chain, banner off", "off", "playing", 9, false, {}},
      {"a short chain", "on", "playing", 3, false, {}},
      {"the completion, banner off", "off", "completed", 0, false, {"outtro"}},
      {"a reshuffle, banner off", "off", "playing", 0, true, {"reshuffle"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WinWorld w;
    w.game->gameconfig().getAppConfig().bannerstate = k.banner;
    w.status().status = k.status;
    w.status().cascaders = k.cascaders;
    w.level().sayvoice(k.reshuffle);
    EXPECT_EQ(w.level().saidvoices(), k.said);
  }
  // The test after a move that did not win says the chain's praise.
  WinWorld w;
  w.status().cascaders = 5;
  w.level().checkwin();
  EXPECT_EQ(w.level().saidvoices(), (std::vector<std::string>{"one"}));
}

// ---------------------------------------------------------------- boxes and tiles

TEST(TickObjective, TicksOnceAndUnticksWhenTheTargetGrows) {
  WinWorld w;
  game::Level& l = w.level();
  pf::Group* box = l.scorecapbox();
  l.tickobjective(box, 8000, 7999);
  EXPECT_FALSE(game::Level::ischecked(box));
  l.tickobjective(box, 8000, 8000);
  l.tickobjective(box, 8000, 9000);
  EXPECT_TRUE(game::Level::ischecked(box));
  ASSERT_EQ(box->numChildren(), 4);
  auto* mark = dynamic_cast<pf::Image*>(box->child(4));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->path, "skins/checked.png");
  EXPECT_FLOAT_EQ(mark->width(), 20);
  EXPECT_LT(mark->x, 0);  // at the box's left
  EXPECT_EQ(box->child(1)->fill->color, kYellow);
  EXPECT_EQ(box->child(2)->fill->color, kYellow);
  EXPECT_EQ(box->child(3)->fill->color, kWhite);
  EXPECT_EQ(w.plays("checked"), 1);
  l.tickobjective(box, 10000, 9000);
  EXPECT_FALSE(game::Level::ischecked(box));
  EXPECT_EQ(box->numChildren(), 3);
  EXPECT_EQ(box->child(1)->fill->color, kWhite);
  // A box the level does not have is left alone.
  l.tickobjective(l.goldframebox(), 0, 0);
  EXPECT_EQ(l.goldframebox()->numChildren(), 0);
}

TEST(ShadeTile, ByItsLayers) {
  struct Case {
    int set;
    float shade, alpha, flash;
  };
  WinWorld w;
  game::Level& l = w.level();
  const int n = w.at(5, 5);
  game::JellyTile& t = *l.tile(n);
  for (const Case& k : {Case{3, 0.1f, 1, 0.2f}, Case{2, 0.3f, 1, 0.2f}, Case{1, 0.55f, 1, 0.2f},
                        Case{0, 1, 0.9f, 0}, Case{-1, 1, 0.9f, 0}}) {
    t.jelly()->set = k.set;
    l.shadetile(n);
    EXPECT_EQ(t.jelly()->fill->color, (pf::Color{k.shade, k.shade, k.shade, 1})) << k.set;
    EXPECT_FLOAT_EQ(t.jelly()->alpha, k.alpha) << k.set;
    EXPECT_FLOAT_EQ(t.flash()->alpha, k.flash) << k.set;
  }
  // The four layers of a broken crate leave the shade as it was.
  t.jelly()->set = 2;
  l.shadetile(n);
  t.jelly()->set = 4;
  l.shadetile(n);
  EXPECT_EQ(t.jelly()->fill->color, (pf::Color{0.3f, 0.3f, 0.3f, 1}));
}

TEST(CountRefreshers, BoxTextsAndTicksFromTheCounts) {
  WinWorld w(2);  // a falcon with five skips
  game::Level& l = w.level();
  w.status().parrotcount = 2;
  l.updatefalconcount();
  EXPECT_EQ(shown(l.falconskipbox()), "3 / 5");
  EXPECT_FALSE(game::Level::ischecked(l.falconskipbox()));
  w.status().parrotcount = 0;
  l.updatefalconcount();
  EXPECT_EQ(shown(l.falconskipbox()), "5 / 5");
  EXPECT_TRUE(game::Level::ischecked(l.falconskipbox()));

  PlayWorld orbs(42);  // an orb key and its caged orbs
  game::Level& o = orbs.level();
  const int total = static_cast<int>(o.currentlevel().orb.key.size() + o.currentlevel().orb.orbs.size());
  orbs.status().orbcount = 1;
  o.updateorbcount();
  EXPECT_EQ(shown(o.orbbox()), std::to_string(total - 1) + " / " + std::to_string(total));
  EXPECT_FALSE(game::Level::ischecked(o.orbbox()));
  orbs.status().orbcount = 0;
  o.updateorbcount();
  EXPECT_TRUE(game::Level::ischecked(o.orbbox()));
}

TEST(CountRefreshers, BearsAndStarsAreRecountedOnTheBoard) {
  WinWorld w(55);  // four bears, three mystery boxes of which two hide a star
  game::Level& l = w.level();
  w.status().bearnumber = 4;
  w.piece(w.at(3, 3)).isbear = true;
  l.updatebearcount();
  EXPECT_EQ(w.status().bearcount, 1);
  EXPECT_EQ(shown(l.bearbox()), "3 / 4");
  w.piece(w.at(3, 4)).isegg = true;
  game::CandyPiece& box = w.piece(w.at(3, 5));
  box.ismystery = true;
  box.theitem = "EGG";
  l.updatestarcount();
  EXPECT_EQ(w.status().eggcount, 2);
  EXPECT_EQ(shown(l.starbox()), "0 / 2");
  box.theitem = "PIE";
  l.updatestarcount();
  EXPECT_EQ(shown(l.starbox()), "1 / 2");
}

// ---------------------------------------------------------------- the score roll

TEST(ScoreRoll, TheShownScoreRollsEveryTwentyMillisecondsAndTicksTheTarget) {
  WinWorld w;
  w.play();
  game::Level& l = w.level();
  ASSERT_TRUE(l.scorerolltimer().active());
  w.status().scorebuffer = 100;
  std::vector<int> shownscores;
  for (int i = 0; i < 40; ++i) {
    w.rt->step();
    if (shownscores.empty() || shownscores.back() != w.status().score) shownscores.push_back(w.status().score);
  }
  EXPECT_EQ(shownscores, (std::vector<int>{0, 40, 64, 79, 88, 93, 96, 98, 99, 100}));
  EXPECT_EQ(shown(l.scorebox()), "100");
  EXPECT_FALSE(game::Level::ischecked(l.scorecapbox()));
  // The target is ticked by the points earned, a step ahead of the shown score.
  w.status().scorebuffer = 12000;
  w.run(20);
  EXPECT_LT(w.status().score, 8000);
  EXPECT_TRUE(game::Level::ischecked(l.scorecapbox()));
  w.run(500);
  EXPECT_EQ(shown(l.scorebox()), "12,000");
  EXPECT_TRUE(l.scorerolltimer().active());
  // No roll after a game over.
  w.status().status = "gameover";
  w.status().scorebuffer = 13000;
  w.run(200);
  EXPECT_EQ(w.status().score, 12000);
}

TEST(ScoreRoll, TheEndPanelsRollRingsAndStopsWhenItArrives) {
  WinWorld w;
  game::Level& l = w.level();
  w.status().endwatchscore = true;
  w.status().scorebuffer = 30;
  pf::Text text("", "Rockwell", 12);
  l.rollscore(&text);
  EXPECT_EQ(text.text, "12 points.");
  l.rollscore(&text);
  l.rollscore(&text);
  l.rollscore(&text);
  l.rollscore(&text);
  EXPECT_EQ(w.status().score, 29);
  EXPECT_EQ(w.plays("chaching"), 0);
  l.rollscore(&text);
  EXPECT_EQ(w.status().score, 30);
  EXPECT_EQ(text.text, "30 points.");
  EXPECT_EQ(w.plays("chaching"), 1);
  EXPECT_FALSE(l.scorerolltimer().active());
}

}  // namespace
