// The playtest command that swipes a piece by its cell.
#include <gtest/gtest.h>

#include "level/play/level.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

// Sends swipe commands by cell number: the bad ones must answer with an error and start no swap,
// and the good one must start a vertical swap.
TEST(PlaytestSwipe, SwipesACellsPieceTowardItsNeighbour) {
  playtest::Driver d({});
  d.run("level 3 5");
  EXPECT_TRUE(d.run("swipe 50 sideways").contains("error"));
  EXPECT_TRUE(d.run("swipe 1000 up").contains("error"));
  EXPECT_TRUE(d.run("swipe").contains("error"));
  EXPECT_FALSE(d.game().level().getlevelstatus().swapping);
  const json r = d.run("swipe 50 up");
  ASSERT_EQ(r["ok"], true);
  // Read before idle, which runs the swap to its end.
  const game::LevelStatus& s = d.game().level().getlevelstatus();
  EXPECT_TRUE(s.swapping);
  EXPECT_EQ(s.lastdirection, "vertical");
  EXPECT_EQ(d.run("idle 5000")["settled"], true);
}

}  // namespace
