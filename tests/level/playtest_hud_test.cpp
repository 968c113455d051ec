// The objective panel and the HUD through the playtest commands, as a player meets them.
#include <gtest/gtest.h>

#include "support/headless.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

TEST(PlaytestHud, ThePanelFirstThenTheBoardWithItsHud) {
  testing_support::TempDir dir("hud");
  playtest::Driver d({});
  EXPECT_EQ(d.run("level 3 1")["ok"], true);
  d.run("advance 3000");
  json hud = d.run("hud");
  EXPECT_FLOAT_EQ(hud["alpha"].get<float>(), 0.01f);
  EXPECT_EQ(hud["title"], "MEDIUM - LEVEL 1");
  EXPECT_EQ(d.run("board")["cells"][49]["y"].get<float>(), -600);  // the board waits above
  EXPECT_EQ(d.run("shot " + dir.file("panel.png"))["ok"], true);

  EXPECT_EQ(d.run("tap 160 425")["ok"], true);  // the panel's close button
  d.run("advance 2000");
  hud = d.run("hud");
  EXPECT_FLOAT_EQ(hud["alpha"].get<float>(), 1);
  EXPECT_EQ(hud["settings"], "skins/btnsettings.png");
  EXPECT_EQ(hud["boxes"], json::parse(R"([
    {"label": "Score", "value": "0", "x": 40.0, "y": 30.0, "checked": false},
    {"label": "Score Cap", "value": "10,000", "x": 40.0, "y": 55.0, "checked": false}])"));
  EXPECT_FLOAT_EQ(d.run("board")["cells"][49]["y"].get<float>(), 280);
  EXPECT_EQ(d.run("shot " + dir.file("board.png"))["ok"], true);
}

}  // namespace
