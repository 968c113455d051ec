// The main menu: its entrance, the controls and what they do, the modal gating, the keys and
// the links through the connectivity probe.
#include <gtest/gtest.h>

#include "app/promotions.h"
#include "platform/network.h"
#include "platform/system.h"
#include "support/loopback_http.h"
#include "world.h"

using screentest::Menus;

using screentest::Probe;

namespace {

TEST(Mainscreen, EntrancePopsPlayInAndFadesTheControlsIn) {
  Menus w;
  w.game->start();
  w.until(screentest::kMenuAt);
  ASSERT_TRUE(w.menuShowing());
  pf::DisplayObject* play = w.menu().play();
  EXPECT_LT(play->xScale, 0.1f);
  for (const char* id : {"fb", "moregames", "about", "howto", "exit", "speaker"})
    EXPECT_LT(w.onMenu(id)->alpha, 0.1f) << id;
  w.run(200);
  EXPECT_NEAR(play->xScale, 1.5f, 0.1f);
  w.run(220);
  EXPECT_FLOAT_EQ(play->xScale, 1);
  EXPECT_NEAR(w.onMenu("about")->alpha, 0.4f, 0.05f);
  w.run(600);
  for (const char* id : {"fb", "moregames", "about", "howto", "exit"}) { EXPECT_FLOAT_EQ(w.onMenu(id)->alpha, 1) << id; }
  EXPECT_FLOAT_EQ(w.menu().speakeron()->alpha, 1);
  EXPECT_FLOAT_EQ(w.menu().speakeroff()->alpha, 1);
  // Play at the centre, the white panel along the bottom at full alpha all along.
  EXPECT_FLOAT_EQ(play->x, 160);
  EXPECT_FLOAT_EQ(play->y, 320);
  int panels = 0;
  for (auto& c : w.menu().root()->children())
    if (auto* img = dynamic_cast<pf::Image*>(c.get()); img && img->path == "skins/bigwhitebox.png") {
      ++panels;
      EXPECT_FLOAT_EQ(img->contentBounds().yMax, 480);
    }
  EXPECT_EQ(panels, 1);
  // The logo is back and the title turns.
  EXPECT_TRUE(w.title().titleturning());
  EXPECT_FLOAT_EQ(w.title().titlechild(game::Scanim::kLogo)->alpha, 1);
  EXPECT_FLOAT_EQ(w.menu().getLogoGroup().alpha, 1);
}

TEST(Mainscreen, ShowingAgainRebuildsFromNothing) {
  Menus w;
  w.toMenu();
  const int stageChildren = w.rt->stage().numChildren();
  const int controls = w.menu().root()->numChildren();
  pf::Ref<pf::DisplayObject> oldPlay(w.menu().play());
  w.menu().show();
  EXPECT_FALSE(oldPlay);
  EXPECT_EQ(w.menu().root()->numChildren(), controls);
  EXPECT_EQ(w.rt->stage().numChildren(), stageChildren);  // the old root went, the new one came
  EXPECT_EQ(w.rt->keyListenerCount(), 1u);
  EXPECT_LT(w.menu().play()->xScale, 0.1f);  // it pops in again
  w.menu().free();
  EXPECT_FALSE(w.menu().haskeyhandler());
  EXPECT_EQ(w.menu().root()->numChildren(), 0);
  EXPECT_EQ(w.menu().transitions().activeCount(), 0u);
  EXPECT_FALSE(w.menu().promotiontimer().active());
}

TEST(Mainscreen, PressGrowsTheControlAndReleaseClicksAndActs) {
  Menus w;
  w.toMenu();
  pf::DisplayObject* about = w.onMenu("about");
  const int clicks = w.clicks(), planks = w.plays("plank");
  w.press(about);
  EXPECT_FLOAT_EQ(about->xScale, 1.4f);
  EXPECT_FLOAT_EQ(about->yScale, 1.4f);
  EXPECT_EQ(w.rt->focus(), about);
  EXPECT_EQ(w.clicks(), clicks);
  // Dragged off and released elsewhere: the control holds the focus and still acts.
  w.release(300, 200);
  EXPECT_FLOAT_EQ(about->xScale, 1);
  EXPECT_EQ(w.rt->focus(), nullptr);
  EXPECT_EQ(w.clicks(), clicks + 1);
  EXPECT_EQ(w.plays("plank"), planks + 1);
  w.key("back");  // About opened over the menu: closed again
  w.tap(w.onMenu("howto"));
  EXPECT_EQ(w.clicks(), clicks + 2);
  EXPECT_EQ(w.plays("plank"), planks + 2);
}

// "How to Play" is narrowed to its room between its icon and the panel's rim; a press grows
// it by the same 1.4 as any control and its release gives back the narrowed width, not the
// text's natural one.
TEST(Mainscreen, HowToPlayKeepsItsWidthFitThroughAPress) {
  Menus w;
  w.toMenu();
  pf::DisplayObject* howto = w.onMenu("howto");
  const float fitted = howto->contentBounds().width();
  const float height = howto->contentBounds().height();
  ASSERT_LE(fitted, 100.01f);
  ASSERT_LT(howto->xScale, 1);  // the text is wider than its room in the menu's face
  w.press(howto);
  EXPECT_NEAR(howto->contentBounds().width(), fitted * game::Screen::kGrow, 0.01f);
  EXPECT_NEAR(howto->contentBounds().height(), height * game::Screen::kGrow, 0.01f);
  w.release(300, 200);
  EXPECT_NEAR(howto->contentBounds().width(), fitted, 0.01f);
  EXPECT_NEAR(howto->contentBounds().height(), height, 0.01f);
  w.key("back");  // How to Play opened over the menu: closed again
  w.run(600);
  w.tap(howto);
  w.key("back");
  EXPECT_NEAR(howto->contentBounds().width(), fitted, 0.01f);
}

TEST(Mainscreen, WithADialogOpenTouchesDoNothingAndPlayNoClick) {
  Menus w;
  w.toMenu();
  w.cfg().modaled = true;  // About or How to Play
  const int clicks = w.clicks();
  for (const char* id : {"speaker", "about", "exit", "fb"}) {
    w.press(w.onMenu(id));
    EXPECT_FLOAT_EQ(w.onMenu(id)->xScale, 1) << id;
    w.tap(w.onMenu(id));
  }
  w.tap(w.menu().play());
  w.run(600);
  EXPECT_EQ(w.clicks(), clicks);
  EXPECT_EQ(w.cfg().soundstate, "on");
  EXPECT_FALSE(w.quitbox().isopen());
  EXPECT_TRUE(w.menuShowing());
  EXPECT_TRUE(w.rt->system().alerts.empty());
}

TEST(Mainscreen, SoundToggleSwapsItsImagesWithTheStoredState) {
  Menus w;
  w.toMenu();
  EXPECT_TRUE(w.menu().speakeron()->isVisible);
  EXPECT_FALSE(w.menu().speakeroff()->isVisible);
  EXPECT_EQ(w.menu().speakeron()->x, w.menu().speakeroff()->x);
  w.tap(w.menu().speakeron());
  EXPECT_EQ(w.cfg().soundstate, "off");
  EXPECT_FALSE(w.menu().speakeron()->isVisible);
  EXPECT_TRUE(w.menu().speakeroff()->isVisible);
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(0), 0);
  EXPECT_NE(w.docsText("settings.json").find("\"soundstate\": \"off\""), std::string::npos) << w.docsText("settings.json");

  // Shown again, the menu starts from the stored state.
  w.menu().show();
  EXPECT_TRUE(w.menu().speakeroff()->isVisible);
  EXPECT_FALSE(w.menu().speakeron()->isVisible);
  w.run(1100);
  w.tap(w.menu().speakeroff());
  EXPECT_EQ(w.cfg().soundstate, "on");
  EXPECT_TRUE(w.menu().speakeron()->isVisible);
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(0), 1);
}

TEST(Mainscreen, MoreAppsHiddenUnlessTheConfigurationAsks) {
  Menus w;
  w.cfg().showotherapp = game::flag::F;
  Probe probe;
  probe.online(*w.rt);
  w.toMenu();
  pf::DisplayObject* more = w.onMenu("moregames");
  EXPECT_FALSE(more->isVisible);
  w.tap(more);
  EXPECT_TRUE(w.rt->system().openedURLs.empty());
  bool panel = false, icing = false;
  for (auto& c : w.menu().root()->children())
    if (auto* img = dynamic_cast<pf::Image*>(c.get())) {
      if (img->path == "skins/bigwhitebox.png") panel = img->isVisible;
      if (img->path == "movingimg/icing.png") icing = img->isVisible;
    }
  EXPECT_TRUE(panel);
  EXPECT_FALSE(icing);
}

TEST(Mainscreen, LinksOpenOnlyWithConnectivity) {
  struct Case {
    const char* control;
    bool online;
    bool opens;  // the URL opener's answer
    std::vector<std::string> opened;
    const char* alert;
  };
  game::AppConfig defaults;
  const Case cases[] = {
      {"fb", true, true, {defaults.fbpage}, nullptr},
      {"fb", true, false, {defaults.fbpage, defaults.fbpagebrowser}, nullptr},
      {"fb", false, true, {}, "Internet connectivity is required to go to App's FaceBook Page"},
      {"moregames", true, true, {defaults.otherappurl}, nullptr},
      {"moregames", false, true, {}, "Internet connectivity is required to see other Games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.online ? " online" : " offline") + (c.opens ? "" : " no opener"));
    Menus w;
    Probe probe;
    w.toMenu();
    probe.set(*w.rt, c.online);
    w.rt->system().openURLResult = c.opens;
    w.tap(w.onMenu(c.control));
    EXPECT_EQ(w.rt->system().openedURLs, c.opened);
    auto& alerts = w.rt->system().alerts;
    if (c.alert) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].title, "Notification");
      EXPECT_EQ(alerts[0].message, c.alert);
      EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
    } else {
      EXPECT_TRUE(alerts.empty());
    }
  }
}

TEST(Mainscreen, PlayLeavesOnceForTheModeChoiceAndFreezesTheTitle) {
  Menus w;
  w.toMenu();
  pf::DisplayObject* play = w.menu().play();
  w.tap(play);
  ASSERT_NE(game::findcontrol(*play), nullptr);
  EXPECT_EQ(game::findcontrol(*play)->type, "");
  EXPECT_FALSE(w.title().titleturning());
  w.run(200);
  EXPECT_NEAR(w.menu().root()->x, -240, 20);
  w.tap(play);  // a second tap during the slide
  EXPECT_FALSE(w.modesShowing());
  w.run(250);
  EXPECT_TRUE(w.modesShowing());
  EXPECT_FALSE(w.menuShowing());
  EXPECT_FALSE(w.menu().haskeyhandler());
  EXPECT_TRUE(w.modes().haskeyhandler());
  const pf::Group* modesRoot = w.modes().root();
  w.run(1000);
  EXPECT_EQ(w.modes().root(), modesRoot);  // opened once, not rebuilt
  EXPECT_NEAR(w.title().titlechild(game::Scanim::kLogo)->alpha, 0.01f, 1e-4);
}

TEST(Mainscreen, LeavingWithinFiveSecondsCancelsThePromotionSlot) {
  Menus w;
  w.toMenu();
  EXPECT_TRUE(w.menu().promotiontimer().active());
  w.tap(w.menu().play());
  w.run(500);
  EXPECT_FALSE(w.menu().promotiontimer().active());
}

TEST(Mainscreen, APromotionsFetchStartsOnlyWhenNoneIsUnderWay) {
  struct Case {
    const char* initiating;
    const char* gotBefore;
    const char* gotAfter;
  };
  for (const Case& c : {Case{"F", "T", "F"}, Case{"T", "T", "T"}}) {
    SCOPED_TRACE(c.initiating);
    Menus w;
    w.cfg().promotions.initiating = c.initiating;
    w.cfg().promotions.gotpromotion = c.gotBefore;
    w.menu().show();
    EXPECT_EQ(w.cfg().promotions.gotpromotion, c.gotAfter);
  }
}

// The promotion tile's two children dispatch through the menu's handler: closing the tile
// brings Play back to the centre.
TEST(Mainscreen, ClosingAPromotionTileBringsPlayBack) {
  Menus w;
  w.toMenu();
  int promoted = 0;
  pf::Group* tile = nullptr;
  tile = screentest::standintile(*w.menu().root(), 100, 315, w.menu().touchhandler(), [&] { ++promoted; },
                                 [&] { w.gc().groupClean(*tile); })
             .group;
  w.menu().play()->x = 260;  // where the slot puts it

  const int clicks = w.clicks();
  w.tap(20, 330);
  EXPECT_EQ(promoted, 1);
  EXPECT_EQ(w.clicks(), clicks + 1);
  w.tap(182, 275);
  EXPECT_EQ(w.Menus::find(w.menu().root(), "closepromote"), nullptr);
  w.run(250);
  EXPECT_NEAR(w.menu().play()->x, 210, 8);
  w.run(300);
  EXPECT_FLOAT_EQ(w.menu().play()->x, 160);
}

TEST(Mainscreen, KeysOpenAndCloseTheQuitConfirmation) {
  struct Step {
    const char* key;
    const char* phase;
    bool otherDialog;  // About or How to Play is open
    bool handled;
    bool openAfter;
  };
  const Step steps[] = {
      {"back", "down", false, false, false}, {"back", "up", false, true, true},  {"back", "up", false, true, false},
      {"menu", "up", false, true, true},     {"menu", "down", false, false, true}, {"menu", "up", false, true, false},
      {"volumeUp", "up", false, false, false}, {"back", "up", true, true, false},
  };
  Menus w;
  w.toMenu();
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.key) + " " + s.phase + (s.otherDialog ? " over a dialog" : ""));
    if (s.otherDialog) w.cfg().modaled = true;
    EXPECT_EQ(w.menu().key({s.key, s.phase}), s.handled);
    EXPECT_EQ(w.quitBoxOpen(), s.openAfter);
    if (s.otherDialog) w.cfg().modaled = false;
  }
  // Through the platform: a handled back key never ends the app.
  w.key("back");
  EXPECT_TRUE(w.quitBoxOpen());
  w.key("back");
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_FALSE(w.rt->exitRequested());
}

}  // namespace
