// The interstitial at a level start: it lies over the objective panel and takes every touch and
// key until it is closed; the level's clock waits for the panel as always.
#include <gtest/gtest.h>

#include "app/gameconfig.h"
#include "app/xad.h"
#include "level/world.h"
#include "platform/adnet.h"
#include "screens/leveloptions.h"

namespace {

struct AdWorld : leveltest::World {
  pf::HouseAdNetwork* net() { return game->xad().network(); }
  // The layer as start-up and the main menu leave it: initialised, an interstitial loaded.
  AdWorld() {
    game->xad().init();
    run(300);
    game->xad().Prepare();
    run(500);
  }
  void key(const std::string& name) {
    rt->injectKey(name, "down");
    rt->step();
    rt->injectKey(name, "up");
    rt->step();
  }
};

TEST(LevelStartAd, NothingUnderTheCardCanBeTappedOrKeyedAndTheClockWaitsForThePanel) {
  AdWorld w;
  w.start("3", 2);  // a level against the clock
  ASSERT_NE(w.net()->card(), nullptr);
  EXPECT_EQ(w.game->gameconfig().getAppConfig().adkeys.interstitial_state, "visible");
  w.run(600);  // the objective panel has fallen in, under the card
  pf::DisplayObject* close = w.closebutton();
  ASSERT_NE(close, nullptr);
  w.tap(close->localToContent(0, 0));
  w.run(1600);
  ASSERT_NE(w.closebutton(), nullptr);
  EXPECT_FALSE(w.level().clocktimer().active());

  // The back and menu keys close the card only; the options panel stays shut.
  w.key("menu");
  ASSERT_NE(w.net()->card(), nullptr);
  w.key("back");
  EXPECT_EQ(w.net()->card(), nullptr);
  w.run(500);
  EXPECT_FALSE(w.game->leveloptions().isopen());
  EXPECT_FALSE(w.rt->exitRequested());
  EXPECT_EQ(w.game->gameconfig().getAppConfig().adkeys.interstitial_state, "closed");
  EXPECT_FALSE(w.level().clocktimer().active());

  // The panel is there and play goes on as without an ad.
  close = w.closebutton();
  ASSERT_NE(close, nullptr);
  w.tap(close->localToContent(0, 0));
  w.run(1600);
  EXPECT_EQ(w.closebutton(), nullptr);
  EXPECT_TRUE(w.level().clocktimer().active());
  w.key("back");
  EXPECT_TRUE(w.game->leveloptions().isopen());
}

TEST(LevelStartAd, ACardClosedAtOnceLeavesThePanelToCloseAsUsual) {
  AdWorld w;
  w.start("3", 2);  // a level against the clock
  ASSERT_NE(w.net()->card(), nullptr);
  const pf::Point at = w.net()->closeControl()->localToContent(0, 0);
  w.tap(at);
  EXPECT_EQ(w.net()->card(), nullptr);
  w.play();
  EXPECT_EQ(w.closebutton(), nullptr);
  EXPECT_TRUE(w.level().clocktimer().active());
}

}  // namespace
