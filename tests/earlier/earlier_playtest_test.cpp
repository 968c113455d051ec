// The playtest's way into the earlier screens: `level MODE N copy|copy2`, after which the
// commands that read the level answer for the screen that runs; and a scripted game on either
// screen plays the same way twice.
#include <gtest/gtest.h>

#include "level/trace.h"

namespace {

using nlohmann::json;

TEST(EarlierPlaytest, LevelStartsAnEarlierScreenAndTheReadersFollowIt) {
  playtest::Driver d({});
  EXPECT_EQ(d.run("level 3 2 copy"), json::parse(R"({"ok": true, "levelmode": "3", "levelid": 2})"));
  EXPECT_EQ(&d.game().runninglevel(), &d.game().levelcopy());
  EXPECT_EQ(d.run("status")["levelstatus"]["wormmax"], 3);
  bool penguin = false;
  const json hud = d.run("hud");
  for (const json& b : hud["boxes"]) penguin = penguin || b["label"] == "Penguin Skip";
  EXPECT_TRUE(penguin);
  EXPECT_EQ(d.run("board")["cells"].size(), 99u);
  EXPECT_EQ(d.run("scorecap 5")["ok"], true);
  EXPECT_EQ(d.game().levelcopy().currentlevel().scorecap, 5);
  // The next screen takes over; the one before is torn down.
  EXPECT_EQ(d.run("level 1 1 copy2")["ok"], true);
  EXPECT_EQ(&d.game().runninglevel(), &d.game().levelcopy2());
  EXPECT_TRUE(d.game().levelcopy().cells().empty());
  EXPECT_EQ(d.run("status")["levelstatus"]["levelmode"], "1");
  EXPECT_EQ(d.run("level 3 1")["ok"], true);
  EXPECT_EQ(&d.game().runninglevel(), &d.game().level());
  EXPECT_TRUE(d.game().levelcopy2().cells().empty());
  // A screen word that names none is refused and starts nothing.
  EXPECT_TRUE(d.run("level 3 1 copy3").contains("error"));
  EXPECT_EQ(&d.game().runninglevel(), &d.game().level());
  EXPECT_TRUE(d.run("level 3 99 copy").contains("error"));
}

TEST(EarlierPlaytest, AScriptedGameOnEitherScreenPlaysTheSameWayTwice) {
  for (const char* screen : {"copy", "copy2"}) {
    SCOPED_TRACE(screen);
    const leveltest::TraceCase c{"3", 2, 31, 10, screen};
    const auto first = leveltest::tracejson(leveltest::playtrace(c, [](playtest::Driver& d) -> game::Level& {
      return d.game().runninglevel();
    }));
    const auto second = leveltest::tracejson(leveltest::playtrace(c, [](playtest::Driver& d) -> game::Level& {
      return d.game().runninglevel();
    }));
    EXPECT_GT(first.size(), 5u);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.back()["score"].get<int>(), 0);
  }
}

}  // namespace
