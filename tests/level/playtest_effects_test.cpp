// The playtest commands that start bursts, bolts and beams at a level's pieces.
#include <gtest/gtest.h>

#include "level/play/level.h"
#include "level/fx/particles.h"
#include "tools/playtest/driver.h"

namespace {

// Drives a level only through text commands and checks both the JSON replies and the scene behind
// them, from an effect placed on a cell's piece to the error reply for a bad cell or word.
TEST(PlaytestEffects, BurstBoltAndBeamAtTheLevelsPieces) {
  playtest::Driver d({});
  d.run("level 3 5");
  game::Level& level = d.game().level();
  const pf::Point at = level.cells().at(23).candy->localToContent(0, 0);
  const nlohmann::json burst = d.run("burst powerup 23");
  EXPECT_EQ(burst["x"], at.x);
  EXPECT_EQ(burst["y"], at.y);
  EXPECT_TRUE(d.game().particles().system().isActive("powerup1"));
  EXPECT_EQ(d.run("bolt 20 75")["ok"], true);
  // Counted after the bolt has started, so the one child gained below is the beam's.
  const int before = d.runtime().stage().numChildren();
  EXPECT_EQ(d.run("beam 40 lineh")["ok"], true);
  EXPECT_EQ(d.runtime().stage().numChildren(), before + 1);
  d.run("advance 300");
  EXPECT_EQ(level.lightninggroup()->numChildren(), 160);
  for (const char* bad : {"burst powerup 0", "burst powerup", "bolt 20 500", "bolt 20", "beam 40 wrap", "beam"})
    EXPECT_TRUE(d.run(bad).contains("error")) << bad;
}

}  // namespace
