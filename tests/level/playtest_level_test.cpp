// The playtest commands that start a level and read it back.
#include <gtest/gtest.h>

#include "level/level.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

TEST(PlaytestLevel, StartsALevelAndReadsItsStatusAndBoard) {
  playtest::Driver d({});
  EXPECT_EQ(d.run("status"), json::parse(R"({"levelstatus": {}})"));
  EXPECT_EQ(d.run("level 1 3"), json::parse(R"({"ok": true, "levelmode": "1", "levelid": 3})"));
  const json s = d.run("status")["levelstatus"];
  EXPECT_EQ(s["status"], "playing");
  EXPECT_EQ(s["levelmodelabel"], "RELAX");
  EXPECT_EQ(s["jellynumber"], 16);
  EXPECT_EQ(s.size(), 51u);  // every field but the two that play writes first
  EXPECT_FALSE(s.contains("swapcount") || s.contains("wormcount"));
  EXPECT_EQ(s["wormnumber"], 0);
  const json b = d.run("board");
  ASSERT_EQ(b["cells"].size(), 99u);
  EXPECT_EQ(b["cells"][11]["ctypeid"], "-");  // cell 12, a ring hole of column 2
  EXPECT_EQ(b["cells"][12]["isBlackhole"], false);
  EXPECT_TRUE(d.run("level 3 61").contains("error"));
  EXPECT_TRUE(d.run("level 7 1").contains("error"));
  EXPECT_TRUE(d.run("level 3").contains("error"));
  EXPECT_EQ(d.run("status")["levelstatus"]["levelid"], 3);
}

TEST(PlaytestLevel, IdleWaitsUntilThePendingRefillHasRun) {
  playtest::Driver d({});
  d.run("level 3 2");
  EXPECT_EQ(d.run("idle 1000"), json::parse(R"({"settled": true, "ms": 0.0})"));
  game::LevelStatus& s = d.game().level().getlevelstatus();
  s.gotmatch = s.cancascade = true;
  const json r = d.run("idle 2000");
  EXPECT_EQ(r["settled"], true);
  EXPECT_GT(r["ms"].get<double>(), 150);
  EXPECT_LT(r["ms"].get<double>(), 450);
  d.game().level().updateanimation(1);
  EXPECT_EQ(d.run("idle 300")["settled"], false);
  EXPECT_TRUE(d.run("idle -1").contains("error"));
}

}  // namespace
