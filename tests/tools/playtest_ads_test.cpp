// The playtest's ad commands: `ads` shows AdKeys and the network, `adnet` scripts the network;
// and a seeded run stays the same run although every caption reseeds from the clock.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

TEST(PlaytestAds, AdsShowsTheLayerAndTheNetworkAndAdnetScriptsTheNetwork) {
  testing_support::TempDir docs("ptads");
  playtest::Driver d({docs.path(), "", 3});
  json a = d.run("ads");
  EXPECT_EQ(a["adkeys"]["state"], "not-active");
  EXPECT_EQ(a["network"]["made"], false);
  // Scripted before start-up, the network is made with these settings.
  a = d.run("adnet delay 1200");
  EXPECT_EQ(a["network"]["settings"]["loaddelay"], 1200.0);
  d.run("start");
  d.run("advance 5000");  // the main menu asks for the interstitial
  a = d.run("ads");
  EXPECT_EQ(a["provider"], "admob");
  EXPECT_EQ(a["adkeys"]["state"], "active");
  EXPECT_EQ(a["adkeys"]["adtoshow"], "interstitial");
  EXPECT_EQ(a["network"]["made"], true);
  EXPECT_EQ(a["network"]["initialised"], true);
  EXPECT_EQ(a["network"]["pendingloads"], 1);
  d.run("advance 1200");
  a = d.run("ads");
  EXPECT_EQ(a["adkeys"]["interstitial_state"], "loaded");
  EXPECT_EQ(a["network"]["loaded"], json::array({"interstitial"}));
  for (const char* t : {"banner_state", "rewardedVideo_state", "rewardedInterstitial_state", "appOpen_state"})
    EXPECT_EQ(a["adkeys"][t], "closed") << t;

  a = d.run("adnet nofill");
  EXPECT_EQ(a["network"]["settings"]["fill"], false);
  a = d.run("adnet fail banner");
  EXPECT_EQ(a["network"]["settings"]["failing"], json::array({"banner"}));
  a = d.run("adnet fill");
  EXPECT_EQ(a["network"]["settings"]["fill"], true);
  EXPECT_TRUE(a["network"]["settings"]["failing"].empty());
  for (const char* bad : {"adnet", "adnet delay", "adnet delay -5", "adnet fail", "adnet often"})
    EXPECT_TRUE(d.run(bad).contains("error")) << bad;
}

TEST(PlaytestAds, AScriptWithoutFillLeavesTheInterstitialFailedAndNoCardAtTheLevelStart) {
  testing_support::TempDir docs("ptads");
  playtest::Driver d({docs.path(), "", 3});
  d.run("adnet nofill");
  d.run("start");
  d.run("advance 6000");
  EXPECT_EQ(d.run("ads")["adkeys"]["interstitial_state"], "failed");
  d.run("level 3 1");
  d.run("advance 3000");
  const json a = d.run("ads");
  EXPECT_EQ(a["adkeys"]["interstitial_state"], "failed");
  EXPECT_EQ(a["network"]["card"], false);
}

// The same seed gives the same game, captions and reshuffles included.
TEST(PlaytestAds, ASeededRunStaysReproducibleThroughCaptions) {
  auto play = [](std::uint64_t seed) {
    testing_support::TempDir docs("ptseed");
    playtest::Driver d({docs.path(), "", seed});
    d.run("level 3 2");
    d.run("advance 800");
    d.run("reshuffle");  // says "Reshuffling", which reseeds from the clock's second
    d.run("idle 5000");
    return d.run("board").dump();
  };
  EXPECT_EQ(play(11), play(11));
}

}  // namespace
