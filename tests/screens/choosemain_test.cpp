// The mode choice: the tilted cards and their entrance, the way to each mode's level choice,
// home and the back key.
#include <gtest/gtest.h>

#include <set>

#include "world.h"

using screentest::Menus;

namespace {

// Each test builds a fresh ModeWorld, whose constructor goes through the main menu and taps Play,
// so the mode choice is reached as a player reaches it. The test then reads the cards or sends
// touches and keys, and lets simulated time pass with run before looking at the result. Child and
// card numbers start at 1. Click counts are compared with one taken just before the action,
// because getting here already involved a tap.
struct ModeWorld : Menus {
  // The main menu, then Play: the mode choice with its entrance done.
  ModeWorld() {
    toMenu();
    tap(menu().play());
    // Play brings up the mode choice only after a slide, so the wait covers that first and then
    // the entrance of about 625 ms. With less, tests would start on cards still changing size.
    run(450 + 700);
  }
  // Gives null when child i is not a text. On a card, 3 is the title and 4 the subtitle.
  const pf::Text* cardText(int card, int i) { return dynamic_cast<const pf::Text*>(modes().card(card)->child(i)); }
};

TEST(Choosemain, FiveTiltedCardsInOrderUnderTheHomeButton) {
  ModeWorld w;
  ASSERT_TRUE(w.modesShowing());
  const pf::Group& root = *w.modes().root();
  ASSERT_EQ(root.numChildren(), 6);
  EXPECT_EQ(root.child(1), w.modes().home());
  EXPECT_EQ(static_cast<const pf::Image*>(w.modes().home())->path, "skins/homebtn2.png");
  EXPECT_FLOAT_EQ(w.modes().home()->rotation, 0);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const pf::Group* card = w.modes().card(i);
    ASSERT_NE(card, nullptr);
    // The home button holds place 1, so card 1 is child 2 and card 5 is child 6.
    EXPECT_EQ(root.child(i + 1), card);
    EXPECT_EQ(game::controlid(*card), "levelchoose");
    EXPECT_GE(card->rotation, -4);
    EXPECT_LE(card->rotation, 4);
    // Tilts are whole degrees, which leaves nine possible values from -4 to 4.
    EXPECT_EQ(card->rotation, std::round(card->rotation));
    EXPECT_FLOAT_EQ(card->xScale, 1);
    if (i > 1) {
      EXPECT_FLOAT_EQ(card->y - w.modes().card(i - 1)->y, 65);
    }
    // kCards counts from 0 while card() counts from 1: card 4 reads kCards[3].
    const game::ModeCard& c = game::Choosemain::kCards[static_cast<std::size_t>(i - 1)];
    auto* panel = dynamic_cast<const pf::Image*>(card->child(1));
    auto* icon = dynamic_cast<const pf::Image*>(card->child(2));
    ASSERT_TRUE(panel && icon);
    EXPECT_EQ(panel->path, "skins/bigwhitebox.png");
    EXPECT_FLOAT_EQ(panel->width(), 200);
    EXPECT_EQ(icon->path, c.icon);
    EXPECT_LT(icon->x, 0);
    EXPECT_EQ(w.cardText(i, 3)->text, c.title);
    EXPECT_FLOAT_EQ(w.cardText(i, 3)->size, 14);
    EXPECT_EQ(w.cardText(i, 4)->text, c.subtitle);
    EXPECT_FLOAT_EQ(w.cardText(i, 4)->size, 9);
    // Both texts stay on the card's panel.
    for (int t : {3, 4}) {
      pf::Bounds tb = card->child(t)->localBox();
      // localBox is measured before the text's own scale, so each edge is scaled and then moved by
      // x. The right limit of 100 is half the panel's width of 200.
      EXPECT_GE(card->child(t)->x + tb.xMin * card->child(t)->xScale, icon->x + 20);
      EXPECT_LE(card->child(t)->x + tb.xMax * card->child(t)->xScale, 100);
    }
  }
  EXPECT_EQ(game::Choosemain::kCards[3].mode, std::string("4"));
}

TEST(Choosemain, TiltsDifferFromOneShowingToTheNext) {
  ModeWorld w;
  std::set<std::vector<float>> seen;
  for (int i = 0; i < 6; ++i) {
    w.modes().show();
    std::vector<float> tilts;
    for (int c = 1; c <= 5; ++c) tilts.push_back(w.modes().card(c)->rotation);
    seen.insert(tilts);
  }
  // One differing set among six is enough, so a chance repeat between two showings does no harm.
  EXPECT_GT(seen.size(), 1u);
}

TEST(Choosemain, EntranceSwingsFromThreeTimesTheSizeToRestInAbout625ms) {
  ModeWorld w;
  w.modes().show();
  // Read right after show, this is already the resting tilt; the same value is expected once the
  // entrance is over.
  const float tilt = w.modes().card(2)->rotation;
  EXPECT_FLOAT_EQ(w.modes().card(2)->xScale, 3);
  EXPECT_FLOAT_EQ(w.modes().home()->xScale, 3);
  // The samples fall 210, 410 and 710 ms after show: the size dips below 1, overshoots it, then
  // rests. The first two are taken near the turning points, hence the tolerance.
  w.run(210);
  EXPECT_NEAR(w.modes().card(2)->xScale, 0.8f, 0.05f);
  w.run(200);
  EXPECT_NEAR(w.modes().card(2)->xScale, 1.2f, 0.05f);
  w.run(300);
  for (int c = 1; c <= 5; ++c) { EXPECT_FLOAT_EQ(w.modes().card(c)->xScale, 1); }
  EXPECT_FLOAT_EQ(w.modes().card(2)->rotation, tilt);
  EXPECT_FLOAT_EQ(w.modes().home()->rotation, 0);
  // An empty transition list proves the entrance has ended and is not merely passing through size
  // 1.
  EXPECT_EQ(w.modes().transitions().activeCount(), 0u);
}

TEST(Choosemain, EachCardOpensItsModeAtPageOneFromTheRight) {
  for (int card = 1; card <= 5; ++card) {
    SCOPED_TRACE(card);
    ModeWorld w;
    const int clicks = w.clicks();
    w.press(w.modes().card(card));
    // The touched card comes to the front and grows by 1.2.
    EXPECT_EQ(w.modes().root()->child(w.modes().root()->numChildren()), w.modes().card(card));
    EXPECT_FLOAT_EQ(w.modes().card(card)->xScale, 1.2f);
    // The same release point serves all five cards, though they lie 65 apart, so it is the pressed
    // card that decides which mode opens.
    w.release(160, 20);
    EXPECT_EQ(w.clicks(), clicks + 1);
    // Long enough for the mode choice to go, yet short enough that the level page is still to the
    // right of its place when its x is checked below.
    w.run(420);
    EXPECT_FALSE(w.modesShowing());
    ASSERT_TRUE(w.levelsShowing());
    const std::string mode = game::Choosemain::kCards[static_cast<std::size_t>(card - 1)].mode;
    EXPECT_EQ(w.levels().tile(1)->levelmode, mode);
    EXPECT_NE(w.levels().tile(20), nullptr);
    EXPECT_GT(w.levels().slidinggroup()->x, 0);  // entering from the right
  }
}

TEST(Choosemain, ATapDuringTheEntranceStillActs) {
  ModeWorld w;
  w.modes().show();
  // At 100 ms the card is still shrinking from size 3; it gets near 0.8 only at about 210 ms.
  w.run(100);
  w.tap(w.modes().card(2));
  w.run(500);
  ASSERT_TRUE(w.levelsShowing());
  EXPECT_EQ(w.levels().tile(1)->levelmode, "2");
}

TEST(Choosemain, OfTwoCardsTappedQuicklyOnlyTheFirstOpens) {
  ModeWorld w;
  w.tap(w.modes().card(4));
  // No time passes between the taps, so the mode choice is still there to receive the second one,
  // which must not replace mode 4.
  w.tap(w.modes().card(1));
  w.run(600);
  ASSERT_TRUE(w.levelsShowing());
  EXPECT_EQ(w.levels().tile(1)->levelmode, "4");
}

TEST(Choosemain, HomeAndTheBackKeyLeadToTheMainMenu) {
  struct Case {
    bool byKey;
    int clicks;
  };
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    SCOPED_TRACE(c.byKey ? "back key" : "home");
    ModeWorld w;
    const int clicks = w.clicks();
    if (c.byKey) {
      // Calling key on the screen itself shows whether it handled the event. A press going down
      // and an unrelated key are both refused.
      EXPECT_FALSE(w.modes().key({"back", "down"}));
      EXPECT_FALSE(w.modes().key({"volumeUp", "up"}));
      w.key("back");
    } else {
      w.tap(w.modes().home());
    }
    EXPECT_EQ(w.clicks(), clicks + c.clicks);
    EXPECT_FALSE(w.rt->exitRequested());
    w.run(420);
    EXPECT_FALSE(w.modesShowing());
    EXPECT_TRUE(w.menuShowing());
    EXPECT_TRUE(w.title().titleturning());
    // One listener means the mode choice has taken its own away and the menu has added its own.
    EXPECT_EQ(w.rt->keyListenerCount(), 1u);
  }
}

}  // namespace
