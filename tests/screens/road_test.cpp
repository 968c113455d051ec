// The road from the splash to a level as a player drives it through the playtest commands.
#include <gtest/gtest.h>

#include "app/object_records.h"
#include "level/play/level.h"
#include "level/play_world.h"
#include "screens/choosemain.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
#include "support/headless.h"
#include "tools/playtest/driver.h"

namespace {

bool shows(const game::Screen& s) { return s.root() && s.root()->numChildren() > 0; }

pf::DisplayObject* withid(const pf::Group* g, const std::string& id) {
  if (!g) return nullptr;
  for (const auto& c : g->children())
    if (game::controlid(*c) == id) return c.get();
  return nullptr;
}

std::string at(const pf::DisplayObject& o) {
  const pf::Point p = o.localToContent(0, 0);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

TEST(Road, FromTheSplashThroughTheMenusToLevelOneAndFromItsEndPanelBackToTheMainMenu) {
  testing_support::TempDir docs("road");
  playtest::Driver d({docs.path(), "", 5});
  game::Game& g = d.game();
  ASSERT_EQ(d.run("start")["ok"], true);
  d.run("advance 5000");
  ASSERT_TRUE(shows(g.mainscreen()));
  d.run("advance 1000");
  // The main menu has readied an interstitial for the level start.
  EXPECT_EQ(d.run("ads")["adkeys"]["interstitial_state"], "loaded");

  d.run("tap 160 320");  // Play
  d.run("advance 500");
  ASSERT_TRUE(shows(g.choosemain()));
  EXPECT_FALSE(shows(g.mainscreen()));
  d.run("advance 700");

  const pf::Group* medium = g.choosemain().card(3);
  ASSERT_NE(medium, nullptr);
  d.run("tap 160 " + std::to_string(medium->y));
  d.run("advance 450");
  ASSERT_TRUE(shows(g.levelchoose()));
  const game::ChoiceButton* one = g.levelchoose().tile(1);
  const game::ChoiceButton* two = g.levelchoose().tile(2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->levelmode, "3");
  EXPECT_EQ(one->path, "skins/tunlocked2.png");
  EXPECT_EQ(two->path, "skins/tlocked.png");

  d.run("advance 300");
  d.run("tap 49 103");  // level 1, top left
  d.run("advance 300");
  EXPECT_FALSE(shows(g.levelchoose()));
  // The level has started with its objective panel.
  const nlohmann::json status = d.run("status")["levelstatus"];
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["levelid"], 1);
  EXPECT_EQ(status["levelmode"], "3");
  EXPECT_EQ(status["status"], "playing");
  game::Level& level = g.level();
  // The main menu had the interstitial loaded: the level start shows its card over the
  // objective panel, and a tap on the card's close control closes it.
  nlohmann::json ads = d.run("ads");
  EXPECT_EQ(ads["adkeys"]["interstitial_state"], "visible");
  ASSERT_TRUE(ads["network"]["card"].get<bool>());
  const nlohmann::json adclose = ads["network"]["close"];
  d.run("tap " + std::to_string(adclose[0].get<float>()) + " " + std::to_string(adclose[1].get<float>()));
  d.run("advance 100");
  ads = d.run("ads");
  EXPECT_FALSE(ads["network"]["card"].get<bool>());
  EXPECT_EQ(ads["adkeys"]["interstitial_state"], "closed");
  d.run("advance 500");
  const pf::DisplayObject* close = withid(level.objectivepanelgroup(), "objective_close");
  ASSERT_NE(close, nullptr);
  d.run("tap " + at(*close));
  d.run("advance 1600");
  EXPECT_EQ(level.objectivepanelgroup()->numChildren(), 0);
  EXPECT_FLOAT_EQ(level.hudroot()->alpha, 1);

  // A win within reach: one swap that makes a line, and the completion panel with its tally.
  ASSERT_EQ(d.run("scorecap 50")["ok"], true);
  const auto moves = leveltest::possiblemoves(level);
  ASSERT_FALSE(moves.empty());
  d.run("drag " + at(*level.cells().at(moves[0].first).candy) + " " + at(*level.cells().at(moves[0].second).candy) +
        " 100");
  d.run("advance 8000");
  EXPECT_EQ(level.getlevelstatus().status, "completed");
  const pf::DisplayObject* home = withid(level.endpanelgroup(), "home");
  ASSERT_NE(home, nullptr);

  // Its home button slides the level away and reaches the main menu.
  d.run("tap " + at(*home));
  d.run("advance 400");
  EXPECT_TRUE(shows(g.mainscreen()));
  EXPECT_EQ(level.getlevelstatus().status, "");
  EXPECT_EQ(level.endpanelgroup()->numChildren(), 0);
}

}  // namespace
