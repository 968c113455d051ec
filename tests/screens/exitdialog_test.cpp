// The quit confirmation: what it shows, its two answers, and its place over the screens.
#include <gtest/gtest.h>

#include <set>

#include "platform/system.h"
#include "world.h"

using screentest::Menus;

namespace {

// These tests bring up the quit box directly with show, from the menu's exit control or with the
// back key, and then answer it through its two touchable texts. The box is a group of nine
// children, counted from 1, which closing empties. While it is open cfg().modaled holds back the
// screens beneath, so several tests use the menu's sound toggle to see whether touches get
// through. The last two check that a screen built while the box is open goes behind it.
const pf::Text* textAt(const pf::Group& g, int i) { return dynamic_cast<const pf::Text*>(g.child(i)); }

TEST(Exitdialog, ShowsItsBoxOverEverythingAndIsModal) {
  Menus w;
  w.toMenu();
  w.quitbox().show();
  EXPECT_TRUE(w.quitBoxOpen());
  const pf::Group& g = *w.quitbox().root();
  ASSERT_EQ(g.numChildren(), 9);
  EXPECT_EQ(w.stageIndex(&g), w.rt->stage().numChildren());

  auto* dim = dynamic_cast<const pf::Rect*>(g.child(1));
  ASSERT_NE(dim, nullptr);
  EXPECT_FLOAT_EQ(dim->alpha, 0.8f);
  EXPECT_EQ(dim->fill->color, (pf::Color{0, 0, 0, 1}));
  pf::Bounds b = dim->contentBounds();
  // Holding both opposite corners means that the rectangle covers the whole 320 by 480 screen.
  EXPECT_TRUE(b.contains(0, 0) && b.contains(320, 480));
  auto* box = dynamic_cast<const pf::Image*>(g.child(2));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->path, "skins/bigwhitebox.png");
  EXPECT_FLOAT_EQ(box->width(), 290);
  EXPECT_FLOAT_EQ(box->height(), 180);
  EXPECT_LE(box->y, 240);
  EXPECT_EQ(textAt(g, 4)->text, "Quit PIRROWEN 2 ?");
  EXPECT_NE(dynamic_cast<const pf::Line*>(g.child(5)), nullptr);
  for (int bar : {6, 8}) {
    auto* img = dynamic_cast<const pf::Image*>(g.child(bar));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->path, "skins/indent.png");
    EXPECT_FLOAT_EQ(img->alpha, 0.7f);
    EXPECT_FLOAT_EQ(img->rotation, 180);
  }
  EXPECT_EQ(textAt(g, 7)->text, "Quit Please");
  // The control ids differ from the words shown: "Quit Please" is OK and "NO" is CANCEL.
  EXPECT_EQ(game::controlid(*textAt(g, 7)), "OK");
  EXPECT_EQ(textAt(g, 9)->text, "NO");
  EXPECT_EQ(game::controlid(*textAt(g, 9)), "CANCEL");
  // Only the two answer texts carry a touch handler; the bars behind them, 6 and 8, do not.
  for (int i = 1; i <= 9; ++i) { EXPECT_EQ(static_cast<bool>(g.child(i)->touch), i == 7 || i == 9) << i; }
  for (int i : {3, 4, 7, 9}) { EXPECT_EQ(textAt(g, i)->font, w.gc().font(game::fontlist::text)); }
}

TEST(Exitdialog, OpeningItManyTimesShowsBothHeadlines) {
  Menus w;
  std::set<std::string> seen;
  // If the two headlines are equally likely, thirty showings miss one of them about once in 537
  // million runs (2 / 2^30).
  for (int i = 0; i < 30; ++i) {
    w.quitbox().show();
    const std::string headline = textAt(*w.quitbox().root(), 3)->text;
    EXPECT_TRUE(headline == "OH! COME ON QUIT ALREADY ?" || headline == "ARE YOU SURE ?") << headline;
    seen.insert(headline);
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Exitdialog, NoClosesItAndTheMenuTakesTouchesAgain) {
  Menus w;
  w.toMenu();
  w.tap(w.onMenu("exit"));
  ASSERT_TRUE(w.quitBoxOpen());

  // With the box open the menu's sound toggle does nothing.
  w.tap(w.menu().speakeron());
  EXPECT_EQ(w.cfg().soundstate, "on");

  const int clicks = w.clicks();
  w.tap(w.Menus::find(w.quitbox().root(), "NO"));
  EXPECT_EQ(w.clicks(), clicks + 1);
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_FALSE(w.cfg().modaled);
  EXPECT_EQ(w.cfg().modaledwindow, "");
  // The root group itself remains after closing; only its children are gone.
  EXPECT_EQ(w.quitbox().root()->numChildren(), 0);

  w.tap(w.menu().speakeron());
  EXPECT_EQ(w.cfg().soundstate, "off");
}

TEST(Exitdialog, APressOnNoReleasedOffItDoesNothing) {
  Menus w;
  w.toMenu();
  w.quitbox().show();
  const int clicks = w.clicks();
  w.press(w.Menus::find(w.quitbox().root(), "NO"));
  EXPECT_EQ(w.rt->focus(), nullptr);  // the buttons take no focus
  EXPECT_FLOAT_EQ(w.Menus::find(w.quitbox().root(), "NO")->xScale, 1);  // nor grow
  // The release lands away from the button. As the press took no focus, nothing ties the release
  // to NO, and the box stays open without a click.
  w.release(160, 420);
  EXPECT_TRUE(w.quitBoxOpen());
  EXPECT_EQ(w.clicks(), clicks);
}

TEST(Exitdialog, QuitPleaseClicksAndEndsTheApp) {
  Menus w;
  w.toMenu();
  w.quitbox().show();
  const int clicks = w.clicks();
  w.tap(w.Menus::find(w.quitbox().root(), "Quit Please"));
  EXPECT_EQ(w.clicks(), clicks + 1);
  // The exit is only requested from the runtime, so the test can go on and read the flag.
  EXPECT_TRUE(w.rt->exitRequested());
}

TEST(Exitdialog, OutIsHarmlessWhenClosed) {
  Menus w;
  // The box has never been shown here, and the second call repeats the first; neither may raise
  // the modal flag.
  w.quitbox().out();
  w.quitbox().out();
  EXPECT_FALSE(w.cfg().modaled);
  EXPECT_FALSE(w.quitbox().isopen());
}

// Left open at the end of the splash, the box comes in front of the menu built after it, so it
// can be answered; the menu then takes touches again.
TEST(Exitdialog, OpenAtTheEndOfTheSplashStaysInFrontOfTheMenu) {
  Menus w;
  w.game->start();
  // One second in, the splash is still running and the menu has not been built, yet the back key
  // already opens the box.
  w.until(1000);
  w.key("back");
  ASSERT_TRUE(w.quitBoxOpen());
  w.until(screentest::kMenuAt + 1100);
  ASSERT_TRUE(w.menuShowing());
  EXPECT_GT(w.stageIndex(w.quitbox().root()), w.stageIndex(w.menu().root()));

  w.tap(w.Menus::find(w.quitbox().root(), "NO"));
  EXPECT_FALSE(w.quitBoxOpen());
  w.tap(w.menu().speakeron());
  EXPECT_EQ(w.cfg().soundstate, "off");
}

// Opened during Play's slide, the box comes in front of the mode choice as it builds.
TEST(Exitdialog, OpenedDuringPlaysSlideComesInFrontOfTheModeChoice) {
  Menus w;
  w.toMenu();
  w.tap(w.menu().play());
  // No time passes after Play, so the menu is still there and its exit control still answers while
  // the slide begins.
  w.tap(w.onMenu("exit"));
  ASSERT_TRUE(w.quitBoxOpen());
  w.run(500);
  ASSERT_TRUE(w.modesShowing());
  EXPECT_GT(w.stageIndex(w.quitbox().root()), w.stageIndex(w.modes().root()));
  w.tap(w.Menus::find(w.quitbox().root(), "NO"));
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_TRUE(w.modesShowing());
}

}  // namespace
