// The HUD above the board and the level clock, on the virtual clock.
#include <gtest/gtest.h>

#include "app/keysound.h"
#include "level/play/level_json.h"
#include "level/rules/objective_rules.h"
#include "play_world.h"
#include "world.h"

namespace {

using leveltest::World;

struct ShownBox {
  std::string label, value;
  float x, y;
};

// The boxes the HUD root holds, in their order, with their label, value and centre.
std::vector<ShownBox> hudboxes(game::Level& level) {
  std::vector<ShownBox> out;
  const nlohmann::json hud = game::hudjson(level);
  for (const nlohmann::json& b : hud["boxes"])
    out.push_back({b["label"], b["value"], b["x"].get<float>(), b["y"].get<float>()});
  return out;
}

std::string settingsimage(game::Level& level) {
  auto* image = dynamic_cast<pf::Image*>(level.settingsgroup()->child(1));
  return image ? image->path : "";
}

TEST(Hud, LevelOneHasTheScoreAndScoreCapBoxesAndTheSquareButton) {
  World w;
  w.start("1", 1);
  const std::vector<ShownBox> boxes = hudboxes(w.level());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].label, "Score");
  EXPECT_EQ(boxes[0].value, "0");
  EXPECT_EQ(boxes[0].x, 40);
  EXPECT_EQ(boxes[0].y, 30);
  EXPECT_EQ(boxes[1].label, "Score Cap");
  EXPECT_EQ(boxes[1].value, "8,000");
  EXPECT_EQ(boxes[1].x, 40);
  EXPECT_EQ(boxes[1].y, 55);
  EXPECT_EQ(w.level().scorecapbox(), w.level().hudroot()->child(4));
  EXPECT_TRUE(w.status().hasscorecap);
  EXPECT_FALSE(w.status().hastimer);
  EXPECT_FALSE(w.status().hasmovesleft);
  EXPECT_EQ(settingsimage(w.level()), "skins/btnsettings.png");
  EXPECT_EQ(game::controlid(*w.level().settingsgroup()), "settings");
  EXPECT_EQ(w.level().settingsgroup()->parent(), w.level().hudroot());
  auto* title = dynamic_cast<pf::Text*>(w.level().titlegroup()->child(1));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "RELAX - LEVEL 1");
  EXPECT_EQ(w.level().titlegroup()->x + title->x, 160);
  // A box the level does not need stays empty.
  EXPECT_EQ(w.level().timeleftbox()->numChildren(), 0);
}

TEST(Hud, LevelTwoInHardModeShowsItsLimitsAndTargets) {
  World w;
  w.start("4", 2);
  const std::vector<ShownBox> boxes = hudboxes(w.level());
  std::vector<std::pair<std::string, std::string>> shown;
  for (const ShownBox& b : boxes) shown.push_back({b.label, b.value});
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Score", "0"},
                                                                     {"Time left", "00:00"},
                                                                     {"Moves Left", "36"},
                                                                     {"Score Cap", "27,500"},
                                                                     {"Dark Pulp", "0 / 33"},
                                                                     {"Falcon Skip", "0 / 5"}}));
  EXPECT_EQ(boxes[3].x, 120);
  EXPECT_EQ(boxes[3].y, 30);
  EXPECT_TRUE(w.status().hastimer && w.status().hasmovesleft && w.status().hasscorecap);
}

// Every box a level can have: a fixture entry built straight into the HUD.
TEST(Hud, ThirteenBoxesFillFiveColumnsAndTheWideButtonTakesTheTitleLine) {
  World w;
  game::Level& l = w.level();
  l.free();
  game::CurrentLevel& cur = l.currentlevel();
  cur = game::CurrentLevel{};
  cur.expires = 90;
  cur.movesleft = 12;
  cur.scorecap = 5000;
  cur.jelly = {{5, 1}};
  cur.ing = {1, 2};
  cur.lock = {3};
  cur.worm = {4};
  cur.key.keys = {6};
  cur.egg = 2;
  w.status().bearnumber = 1;
  w.status().parrotcount = 3;
  w.status().orbcount = 4;
  l.buildhud();
  const std::vector<ShownBox> boxes = hudboxes(l);
  ASSERT_EQ(boxes.size(), 13u);
  const std::vector<std::string> labels = {"Score", "Time left", "Moves Left", "Score Cap", "Dark Pulp",
                                           "Crown", "Net",       "Scarab",     "Gold Frame", "na",
                                           "Star",  "Falcon Skip", "Orb"};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].label, labels[i]);
    const pf::Point slot = game::hudslot(static_cast<int>(i) + 1);
    EXPECT_EQ(boxes[i].x, slot.x) << labels[i];
    EXPECT_EQ(boxes[i].y, slot.y) << labels[i];
  }
  EXPECT_EQ(boxes[9].x, 280);
  EXPECT_EQ(boxes[12].x, 360);
  EXPECT_EQ(boxes[5].value, "0 / 2");
  EXPECT_EQ(boxes[8].value, "0 / 1");
  EXPECT_EQ(boxes[12].value, "0 / 4");
  EXPECT_EQ(settingsimage(l), "skins/btnsettings2.png");
  EXPECT_EQ(l.titlegroup()->child(1)->x, -75);

  // Ten boxes still take the square button, which stands clear of the tenth.
  l.free();
  cur.key.keys.clear();
  cur.egg = 0;
  w.status().parrotcount = 3;
  w.status().orbcount = 4;
  w.status().bearnumber = 0;
  l.buildhud();
  ASSERT_EQ(hudboxes(l).size(), 10u);
  EXPECT_EQ(settingsimage(l), "skins/btnsettings.png");
  const pf::Bounds button = l.settingsgroup()->contentBounds();
  const pf::Bounds tenth = l.orbbox()->contentBounds();
  EXPECT_GE(button.yMin, tenth.yMax);
  EXPECT_EQ(l.titlegroup()->child(1)->x, 0);
}

// ---------------------------------------------------------------- the clock

std::string timeshown(World& w) { return game::Level::boxvalue(w.level().timeleftbox())->text; }

TEST(Clock, ShowsZeroUntilItsFirstTickThenCountsDownToExpired) {
  leveltest::PlayWorld w(2);
  w.play();  // the HUD has just faded in: the clock exists, its first tick a second away
  ASSERT_TRUE(w.level().clocktimer().active());
  EXPECT_EQ(timeshown(w), "00:00");
  EXPECT_EQ(w.level().currentlevel().expires, 240);
  w.run(1000);
  EXPECT_EQ(timeshown(w), "04:00");
  w.run(1000);
  EXPECT_EQ(timeshown(w), "03:59");
  EXPECT_EQ(w.status().elapsed, 2);
  EXPECT_EQ(w.level().currentlevel().expires, 238);

  // The warning comes with the tick that shows 00:11, and at every tick after it.
  w.level().currentlevel().expires = 12;
  pf::Group& box = *w.level().timeleftbox();
  w.run(1000);
  EXPECT_EQ(timeshown(w), "00:12");
  EXPECT_EQ(w.plays("timebeat"), 0);
  EXPECT_EQ(box.child(1)->fill->color, (pf::Color{1, 1, 1, 1}));
  w.run(1000);
  EXPECT_EQ(timeshown(w), "00:11");
  EXPECT_EQ(w.plays("timebeat"), 1);
  EXPECT_EQ(box.child(1)->fill->color, (pf::Color{1, 0, 0, 1}));
  EXPECT_EQ(box.child(3)->fill->color, (pf::Color{1, 1, 0, 1}));
  EXPECT_EQ(w.level().hudroot()->child(w.level().hudroot()->numChildren()), &box);  // in front of the boxes
  // The tick came about 120 ms ago: the box swells toward 1.5 over 200 ms, then is back.
  EXPECT_GT(box.xScale, 1.2f);
  EXPECT_LT(box.xScale, 1.5f);
  w.run(100);
  EXPECT_FLOAT_EQ(box.xScale, 1);
  w.run(10000);
  EXPECT_EQ(timeshown(w), "00:01");
  EXPECT_EQ(w.plays("timebeat"), 11);
  w.run(1000);
  EXPECT_EQ(timeshown(w), "EXPIRED");
  EXPECT_FALSE(w.level().clocktimer().active());
  const int elapsed = w.status().elapsed;
  w.run(3000);
  EXPECT_EQ(w.status().elapsed, elapsed);
  EXPECT_EQ(w.plays("timebeat"), 11);
}

TEST(Clock, ALimitOfZeroExpiresAtTheFirstTick) {
  leveltest::PlayWorld w(2);
  w.level().currentlevel().expires = 0;
  w.play();
  w.run(1000);
  EXPECT_EQ(timeshown(w), "EXPIRED");
  EXPECT_EQ(w.status().elapsed, 0);
  EXPECT_FALSE(w.level().clocktimer().active());
}

TEST(Clock, DoesNotTickWhilePausedNorOnALevelWithoutATimeLimit) {
  leveltest::PlayWorld w(2);
  w.play();
  w.run(1000);
  w.level().pausetime();
  w.level().pausetime();
  w.run(5000);
  EXPECT_EQ(w.level().currentlevel().expires, 239);
  w.level().resumetime();
  w.run(1000);
  EXPECT_EQ(w.level().currentlevel().expires, 238);

  World relax;
  relax.start("1", 2);
  relax.play();
  relax.run(3000);
  EXPECT_FALSE(relax.level().clocktimer().active());
  EXPECT_EQ(relax.level().timeleftbox()->numChildren(), 0);
}

// The options panel can be opened over the objective panel (the status is "playing" there):
// the clock made at the end of the HUD's fade then waits for the panel to close.
TEST(Clock, MadeWhileTheOptionsPanelIsOpenItStartsPausedUntilResume) {
  leveltest::PlayWorld w(2);
  w.status().status = game::playstate::options;
  w.level().pausetime();  // no clock yet: nothing to pause
  w.play();
  ASSERT_TRUE(w.level().clocktimer().active());
  w.run(5000);
  EXPECT_EQ(w.level().currentlevel().expires, 240);
  EXPECT_EQ(timeshown(w), "00:00");
  w.status().status = game::playstate::playing;
  w.level().resumetime();
  w.run(1000);
  EXPECT_EQ(timeshown(w), "04:00");
  EXPECT_EQ(w.level().currentlevel().expires, 239);
}

}  // namespace
