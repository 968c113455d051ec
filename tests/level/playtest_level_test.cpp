// The playtest commands that start a level and read it back.
#include <gtest/gtest.h>

#include "app/main.h"
#include "level/play/level.h"
#include "screens/choosemain.h"
#include "screens/levelchoose.h"
#include "screens/mainscreen.h"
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
  EXPECT_TRUE(d.run("level 3").contains("error"));
  EXPECT_EQ(d.run("status")["levelstatus"]["levelid"], 3);
}

// A mode id the mode table does not hold starts the level as the game does: the default label,
// the limits and every dynamite as listed. A level number without an entry starts nothing.
TEST(PlaytestLevel, AModeOutsideTheTableStartsTheLevelAsListed) {
  playtest::Driver d({});
  EXPECT_EQ(d.run("level 7 3"), json::parse(R"({"ok": true, "levelmode": "7", "levelid": 3})"));
  EXPECT_EQ(d.run("status")["levelstatus"]["levelmodelabel"], "Easy");
  const game::LevelDef& def = *d.game().levels().entry(3);
  const game::CurrentLevel& cur = d.game().level().currentlevel();
  EXPECT_EQ(cur.movesleft, def.movesleft);
  EXPECT_EQ(cur.expires, def.expires);
  EXPECT_EQ(cur.scorecap, def.scorecap);
  EXPECT_EQ(cur.bomb, def.bomb);
  EXPECT_FALSE(def.bomb.empty());
  EXPECT_TRUE(d.run("level 7 61").contains("error"));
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

// A level started over the splash or a menu replaces them, as the level choice's own start
// does: nothing of the menus stays drawn, and the splash's timer opens no main menu later.
TEST(PlaytestLevel, ALevelStartedOverTheSplashOrAMenuTearsThemDown) {
  struct Case {
    const char* what;
    double before;  // how long the game runs after its start before the level command
  };
  for (const Case& k : std::vector<Case>{{"the splash", 500}, {"the main menu", 6000}}) {
    SCOPED_TRACE(k.what);
    playtest::Driver d({});
    d.run("start");
    d.run("advance " + std::to_string(k.before));
    ASSERT_EQ(d.run("level 3 1")["ok"], true);
    d.run("advance 8000");
    EXPECT_EQ(d.run("status")["levelstatus"]["levelid"], 1);
    game::Game& g = d.game();
    EXPECT_FALSE(g.main().splash());
    EXPECT_FALSE(g.main().keyGuardInstalled());
    for (pf::Group* root : {g.mainscreen().root(), g.choosemain().root(), g.levelchoose().root()}) {
      if (root) {
        EXPECT_EQ(root->numChildren(), 0);
      }
    }
    // The settings were read as on the way through the menus.
    EXPECT_TRUE(d.run("hud").dump().find("Score Cap") != std::string::npos);
  }
}

TEST(PlaytestLevel, ScorecapMovesTheTargetAndTheBoxShowsIt) {
  playtest::Driver d({});
  d.run("level 3 1");
  EXPECT_EQ(d.run("scorecap 1500")["scorecap"], 1500);
  EXPECT_EQ(d.game().level().currentlevel().scorecap, 1500);
  EXPECT_EQ(game::Level::boxvalue(d.game().level().scorecapbox())->text, "1,500");
  EXPECT_TRUE(d.run("scorecap -5").contains("error"));
  EXPECT_EQ(d.game().level().currentlevel().scorecap, 1500);
}

TEST(PlaytestKeys, AnUnknownKeyIsAnErrorNamingTheKnownOnes) {
  playtest::Driver d({});
  d.run("start");
  EXPECT_EQ(d.run("key back down"), json::parse(R"({"ok": true})"));
  EXPECT_EQ(d.run("key menu up"), json::parse(R"({"ok": true})"));
  const json bad = d.run("key escape up");
  ASSERT_TRUE(bad.contains("error"));
  const std::string msg = bad["error"];
  EXPECT_NE(msg.find("escape"), std::string::npos) << msg;
  EXPECT_NE(msg.find("back"), std::string::npos) << msg;
  EXPECT_NE(msg.find("menu"), std::string::npos) << msg;
}

}  // namespace
