// The objective panel that opens every level, its close, and the start of play.
#include <gtest/gtest.h>

#include "app/gameconfig.h"
#include "play_world.h"
#include "screens/leveloptions.h"
#include "world.h"

namespace {

using leveltest::PlayWorld;
using leveltest::World;

// The panel's texts from top to bottom: the numbered lines are the left-aligned ones.
struct PanelText {
  std::vector<std::string> all, lines;
  std::vector<float> liney;
};
PanelText paneltext(game::Level& level) {
  PanelText out;
  for (const auto& child : level.objectivepanelgroup()->children()) {
    auto* t = dynamic_cast<pf::Text*>(child.get());
    if (!t) continue;
    out.all.push_back(t->text);
    if (t->anchorX == 0) {
      out.lines.push_back(t->text);
      out.liney.push_back(t->y);
    }
  }
  return out;
}

TEST(ObjectivePanel, LevelOneInRelaxHasTheScoreLineAndNoChallenge) {
  World w;
  w.start("1", 1);
  const PanelText p = paneltext(w.level());
  EXPECT_EQ(p.lines, (std::vector<std::string>{"1. Must score 8,000 points."}));
  EXPECT_EQ(p.all.front(), "RELAX Level - 1");
  EXPECT_EQ(std::count(p.all.begin(), p.all.end(), "Objective"), 1);
  EXPECT_EQ(std::count(p.all.begin(), p.all.end(), "Challenge"), 0);
}

TEST(ObjectivePanel, LevelTwoInHardHasItsObjectivesAndItsChallenge) {
  World w;
  w.start("4", 2);
  const PanelText p = paneltext(w.level());
  EXPECT_EQ(p.lines, (std::vector<std::string>{"1. Must score 27,500 points.", "2. Remove 33 dark pulps.",
                                               "3. Skip Falcon 5 times.", "1. Time limit 00:03:36",
                                               "2. Limited to 36 swaps."}));
  EXPECT_EQ(std::count(p.all.begin(), p.all.end(), "Challenge"), 1);
  // Lines of a block stand 18 apart, the challenge block below the objectives.
  EXPECT_FLOAT_EQ(p.liney[1] - p.liney[0], 18);
  EXPECT_FLOAT_EQ(p.liney[2] - p.liney[1], 18);
  EXPECT_FLOAT_EQ(p.liney[4] - p.liney[3], 18);
  EXPECT_GT(p.liney[3] - p.liney[2], 40);
  // The placements have counted before the panel: the Dark Pulp box has its total.
  EXPECT_EQ(game::Level::boxvalue(w.level().darkpulpbox())->text, "0 / 33");
}

TEST(ObjectivePanel, TheBoardWaitsAboveTheScreenBehindTheNearlyHiddenHud) {
  World w;
  w.game->keysound().preloadDefaults();
  w.rt->audio().clearCalls();
  w.start("3", 5);
  game::Level& l = w.level();
  pf::Group& container = *l.boardcontainer();
  EXPECT_FLOAT_EQ(container.x, 160);
  EXPECT_FLOAT_EQ(container.y, -600);
  ASSERT_TRUE(container.attached<game::RestingPlace>());
  EXPECT_FLOAT_EQ(container.attached<game::RestingPlace>()->origy, 280);
  ASSERT_EQ(container.numChildren(), 3);
  EXPECT_EQ(container.child(1), l.tilesgroup());
  EXPECT_EQ(container.child(2), l.piecesgroup());
  EXPECT_EQ(container.child(3), l.getlevelgroups().entry(2));
  EXPECT_FLOAT_EQ(l.hudroot()->alpha, 0.01f);
  auto* dim = dynamic_cast<pf::Rect*>(l.hudroot()->child(1));
  ASSERT_NE(dim, nullptr);
  EXPECT_FLOAT_EQ(dim->alpha, 0.6f);
  EXPECT_EQ(dim->fill->color, (pf::Color{0, 0, 0, 1}));
  EXPECT_TRUE(dim->contentBounds().contains(0, 0) && dim->contentBounds().contains(320, 480));
  // Each piece still sits on its tile.
  const pf::Point piece = l.cells().at(50).candy->localToContent(0, 0);
  const pf::Point tile = l.tile(50)->jelly()->localToContent(0, 0);
  EXPECT_FLOAT_EQ(piece.x, tile.x);
  EXPECT_FLOAT_EQ(piece.y, tile.y + 1);
  // The panel falls in; nothing counts down meanwhile.
  EXPECT_FLOAT_EQ(l.objectivepanelgroup()->y, -400);
  w.run(600);
  EXPECT_FLOAT_EQ(l.objectivepanelgroup()->y, 0);
  EXPECT_FALSE(l.scorerolltimer().active());
  EXPECT_FALSE(l.clocktimer().active());
  int planks = 0;
  for (const pf::AudioCall& c : w.rt->audio().calls()) planks += c.op == "play" && c.clip == "sndfx/plank.mp3";
  EXPECT_EQ(planks, 1);
}

TEST(PlayStart, TheCloseSendsThePanelAwayDropsTheBoardFadesTheHudThenStartsTheClock) {
  PlayWorld w(2);
  game::Level& l = w.level();
  // A dynamite's timer, made paused as the set-up makes it.
  game::CandyPiece& bomb = w.piece(50);
  int fuse = 0;
  bomb.bombtimer = l.hazardtimers().add(w.rt->performWithDelay(100, [&fuse](const pf::TimerEvent&) { ++fuse; }, 0));
  w.rt->pauseTimer(bomb.bombtimer);
  w.run(600);
  pf::Group* panel = l.objectivepanelgroup();
  pf::DisplayObject* close = w.closebutton();
  ASSERT_NE(close, nullptr);
  const pf::Point at = close->localToContent(0, 0);
  w.tap(at);
  const double t0 = w.rt->now();
  w.tap(at);  // a second tap does nothing more
  EXPECT_EQ(game::controlid(*close), "");
  auto until = [&](double ms) { w.run(t0 + ms - w.rt->now()); };
  until(290);
  EXPECT_NEAR(panel->y, -30, 2);
  EXPECT_EQ(w.plays("levelintro"), 0);
  until(320);
  EXPECT_EQ(w.plays("levelintro"), 1);
  EXPECT_EQ(fuse, 0);
  until(620);
  // The panel is gone; its group is new and empty; play has begun.
  EXPECT_NE(l.objectivepanelgroup(), panel);
  EXPECT_EQ(l.objectivepanelgroup()->numChildren(), 0);
  EXPECT_TRUE(l.scorerolltimer().active());
  EXPECT_EQ(l.boardcontainer()->child(3), l.piecesgroup());
  EXPECT_EQ(l.boardcontainer()->child(2), l.tilesgroup());
  // The drop: down to its place, 50 up and back, frame by frame; the hazards count down
  // from the close on, while the board still falls.
  std::vector<float> ys;
  int fuseatlanding = -1;
  while (w.rt->now() < t0 + 1010) {
    w.rt->step();
    ys.push_back(l.boardcontainer()->y);
    if (fuseatlanding < 0 && ys.back() >= 279.5f) fuseatlanding = fuse;
  }
  EXPECT_GT(fuseatlanding, 0);
  EXPECT_FALSE(*bomb.ispaused());
  const auto first = std::find_if(ys.begin(), ys.end(), [](float y) { return y >= 279.5f; });
  ASSERT_NE(first, ys.end());
  EXPECT_LT(ys.front(), 0);
  EXPECT_NEAR(*std::min_element(first, ys.end()), 230, 1);
  EXPECT_FLOAT_EQ(ys.back(), 280);
  EXPECT_LT(l.hudroot()->alpha, 0.2f);
  until(1400);
  EXPECT_GT(l.hudroot()->alpha, 0.5f);
  EXPECT_FALSE(l.clocktimer().active());  // not before the HUD has faded in
  until(1600);
  EXPECT_FLOAT_EQ(l.hudroot()->alpha, 1);
  EXPECT_TRUE(l.clocktimer().active());
  EXPECT_EQ(l.paneltransitions().activeCount(), 0u);
  EXPECT_EQ(w.plays("levelintro"), 1);
  EXPECT_EQ(w.plays("select"), 1);
  bomb.bombtimer.cancel();
}

TEST(PlayStart, TheSettingsButtonOpensTheOptionsOnlyWhilePlaying) {
  PlayWorld w(2);
  w.play();
  game::Level& l = w.level();
  const pf::Point button = l.settingsgroup()->localToContent(0, 0);
  w.status().status = game::playstate::gameover;
  w.tap(button);
  EXPECT_FALSE(w.game->leveloptions().isopen());
  EXPECT_FLOAT_EQ(l.settingsgroup()->xScale, 1);
  w.status().status = game::playstate::playing;
  w.tap(button);
  EXPECT_TRUE(w.game->leveloptions().isopen());
  EXPECT_EQ(w.status().status, game::playstate::options);
  EXPECT_EQ(w.plays("select"), 2);  // the close button's, then the settings button's
}

// A board at rest asks the loop for no frame of its score roll or its driver: only the
// clock's second and the hint's delay are due.
TEST(PlayStart, ABoardAtRestWakesTheLoopOnlyForWhatIsDue) {
  PlayWorld w(2);
  w.play();
  game::Level& l = w.level();
  w.run(500);
  ASSERT_TRUE(l.scorerolltimer().active());
  ASSERT_TRUE(l.drivertimer().active());
  ASSERT_TRUE(l.boardatrest());
  EXPECT_GT(w.rt->nextDue(), w.rt->now() + 200) << "neither the roll (20 ms) nor the driver (200 ms)";
  // Points earned: the roll takes them up on its beat, and rests again once shown.
  w.status().scorebuffer += 500;
  EXPECT_LE(w.rt->nextDue(), w.rt->now() + 20.001);
  w.run(3000);
  EXPECT_EQ(w.status().score, w.status().scorebuffer);
  EXPECT_GT(w.rt->nextDue(), w.rt->now() + 20);
  // A match waiting for its cascade wakes the driver.
  w.status().gotmatch = true;
  w.status().cancascade = true;
  EXPECT_LE(w.rt->nextDue(), w.rt->now() + 200.001);
  w.status().gotmatch = false;
}

}  // namespace
