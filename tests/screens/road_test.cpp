// The road from the splash to a level as a player drives it through the playtest commands.
#include <gtest/gtest.h>

#include "level/level.h"
#include "screens/choosemain.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
#include "support/headless.h"
#include "tools/playtest/driver.h"

namespace {

bool shows(const game::Screen& s) { return s.root() && s.root()->numChildren() > 0; }

TEST(Road, FromTheSplashThroughTheMenusToLevelOne) {
  testing_support::TempDir docs("road");
  playtest::Driver d({docs.path(), "", 5});
  game::Game& g = d.game();
  ASSERT_EQ(d.run("start")["ok"], true);
  d.run("advance 5000");
  ASSERT_TRUE(shows(g.mainscreen()));
  d.run("advance 1000");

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
  // The level has started; its objective panel comes with a later part of the level screen.
  const nlohmann::json status = d.run("status")["levelstatus"];
  ASSERT_TRUE(status.is_object());
  EXPECT_EQ(status["levelid"], 1);
  EXPECT_EQ(status["levelmode"], "3");
  EXPECT_EQ(status["status"], "playing");
}

}  // namespace
