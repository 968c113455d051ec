// The house ad network: its events come on the event loop after the scripted times, its card
// takes every touch and key until it is closed, its banner sits at the foot of the screen.
#include "platform/adnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "support/headless.h"

namespace {

using testing_support::Headless;

// Runs the house ad network on a headless runtime and records what it reports. A call such as load
// or show goes in through a helper, the network answers from the event loop once frames have run,
// and the callback appends the answer to a list of strings that the tests compare. The calls need
// an order: init, its 300 ms, load, its 500 ms, then show. Touches and keys are injected into the
// runtime, so they pass through the same stage and key handling as the game's own listeners.
struct Net {
  // Declared before net, which is built on the runtime and has to be destroyed before it.
  Headless h;
  pf::HouseAdNetwork net{*h, pf::HouseAdContent{"", "", "", "close.png", "", {}, "", "Play!", "Play"}};
  std::vector<std::string> heard;  // "phase type"
  // True while a call into the network is running. An event heard in that time fails the test, as
  // answers may come from the loop alone.
  bool inCall = false;

  void init(bool test = false) {
    inCall = true;
    // The callback holds this, so a Net must stay where it was made for as long as events can
    // come.
    net.init([this](const pf::AdEvent& e) {
      EXPECT_FALSE(inCall) << "an event arrived inside a call: " << e.phase;
      // The init event has no type and is kept as the bare phase, without a trailing space.
      heard.push_back(e.type.empty() ? e.phase : e.phase + " " + e.type);
    }, "app", test);
    inCall = false;
  }
  void load(const std::string& type) {
    inCall = true;
    net.load(type, "unit");
    inCall = false;
  }
  void show(const std::string& type) {
    inCall = true;
    net.show(type);
    inCall = false;
  }
  void run(double ms) { h->advance(ms); }
  void step() { h.rt->step(); }
  void ready() {
    init();
    run(300);
  }
  // A frame runs after each injection, so the two halves of a tap are handled in separate frames.
  void touch(pf::TouchPhase phase, float x, float y) {
    h->injectTouch(phase, x, y);
    h.rt->step();
  }
  void tap(float x, float y) {
    touch(pf::TouchPhase::Began, x, y);
    touch(pf::TouchPhase::Ended, x, y);
  }
  void tapClose() {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(net.closeControl(), nullptr);
    const pf::Bounds b = net.closeControl()->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  void key(const std::string& name, const std::string& phase) {
    h->injectKey(name, phase);
    h.rt->step();
  }
  void cardUp() {
    ready();
    load("interstitial");
    run(500);
    show("interstitial");
    ASSERT_NE(net.card(), nullptr);
  }
};

TEST(HouseAdNetwork, InitAndLoadsAnswerOnTheLoopAfterTheirScriptedTimes) {
  Net n;
  n.init();
  // Seventeen frames of a sixtieth of a second make about 283 ms; the single step after them
  // reaches 300.
  n.run(299);  // 17 frames
  EXPECT_TRUE(n.heard.empty());
  n.step();
  EXPECT_EQ(n.heard, (std::vector<std::string>{"init"}));
  EXPECT_TRUE(n.net.initialised());

  n.load("interstitial");
  EXPECT_EQ(n.net.pendingLoads(), 1);
  EXPECT_FALSE(n.net.isLoaded("interstitial"));
  // In the same way 29 frames make about 483 ms, and the next one reaches the 500 of the load.
  n.run(499);
  EXPECT_EQ(n.heard.size(), 1u);
  n.step();
  EXPECT_EQ(n.heard.back(), "loaded interstitial");
  EXPECT_TRUE(n.net.isLoaded("interstitial"));
  EXPECT_FALSE(n.net.isLoaded("banner"));
  EXPECT_EQ(n.net.pendingLoads(), 0);

  // The delay can be changed on a running network and holds for the load that follows.
  n.net.settings.loadDelayMs = 2000;
  n.load("banner");
  n.run(1900);
  EXPECT_FALSE(n.net.isLoaded("banner"));
  n.run(100);
  EXPECT_EQ(n.heard.back(), "loaded banner");
}

TEST(HouseAdNetwork, ScriptedFailuresAndLoadsItCannotServeEndFailed) {
  struct Case {
    const char* name;
    bool fill;
    std::vector<std::string> failing;
    bool initialised;
    std::string type;
    std::string expect;
  };
  const Case cases[] = {
      {"no fill", false, {}, true, "interstitial", "failed interstitial"},
      {"the banner fails", true, {"banner"}, true, "banner", "failed banner"},
      {"only the banner fails", true, {"banner"}, true, "interstitial", "loaded interstitial"},
      {"before the init event", true, {}, false, "interstitial", "failed interstitial"},
      {"a type it does not serve", true, {}, true, "rewardedVideo", "failed rewardedVideo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Net n;
    n.net.settings.fill = c.fill;
    n.net.settings.failing = {c.failing.begin(), c.failing.end()};
    n.init();
    // Without this wait the load is asked for before the init event has come, and must fail even
    // though that event arrives later.
    if (c.initialised) n.run(300);
    n.load(c.type);
    n.run(500);
    // Together 800 ms, enough for the init and a load whichever case it is.
    n.run(300);
    ASSERT_FALSE(n.heard.empty());
    EXPECT_NE(std::find(n.heard.begin(), n.heard.end(), c.expect), n.heard.end());
    // rfind at position 0 is a prefix test: the type must count as loaded exactly when a "loaded"
    // event is expected.
    EXPECT_EQ(n.net.isLoaded(c.type), c.expect.rfind("loaded", 0) == 0);
    EXPECT_EQ(n.net.pendingLoads(), 0);
  }
}

TEST(HouseAdNetwork, OnlyALoadedInterstitialShowsAndItShowsOnce) {
  Net n;
  n.ready();
  n.show("interstitial");
  EXPECT_EQ(n.net.card(), nullptr);
  n.load("interstitial");
  n.run(500);
  n.show("interstitial");
  ASSERT_NE(n.net.card(), nullptr);
  // Showing uses up the load, so the second show below finds nothing to put up.
  EXPECT_FALSE(n.net.isLoaded("interstitial"));
  n.tapClose();
  n.show("interstitial");
  EXPECT_EQ(n.net.card(), nullptr);
}

TEST(HouseAdNetwork, TheCardStaysAboveWhatIsDrawnLaterAndTakesEveryTouch) {
  Net n;
  n.cardUp();
  // Something of the game made after the card, with a touch listener of its own.
  int under = 0;
  // As large as the 320 by 480 screen and centred on it, so a touch that got past the card would
  // be counted wherever it fell.
  auto& button = n.h->stage().add<pf::Rect>(320, 480);
  button.x = 160;
  button.y = 240;
  button.touch = [&](const pf::TouchEvent& e) {
    under += e.phase == pf::TouchPhase::Began;
    return true;
  };
  // Gives the network a frame in which to bring its layer back above the button.
  n.run(17);
  ASSERT_EQ(n.net.card()->parent()->parent(), &n.h->stage());
  // Child indexes start at 1, so an index equal to the number of children is the topmost place.
  EXPECT_EQ(n.h->stage().indexOf(*n.net.card()->parent()), n.h->stage().numChildren());

  n.tap(160, 240);
  n.tap(5, 470);
  n.tap(-40, 240);  // in the window's bar
  EXPECT_EQ(under, 0);
  n.run(17);
  EXPECT_EQ(n.heard, (std::vector<std::string>{"init", "loaded interstitial", "clicked interstitial",
                                                "clicked interstitial", "clicked interstitial"}));
  EXPECT_NE(n.net.card(), nullptr);

  // A touch that begins on the close control and leaves it closes nothing.
  const pf::Bounds b = n.net.closeControl()->contentBounds();
  n.touch(pf::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  n.touch(pf::TouchPhase::Ended, 160, 240);
  n.run(17);
  EXPECT_NE(n.net.card(), nullptr);
  // Still five: the touch that slid off the control counted neither as a close nor as a click.
  EXPECT_EQ(n.heard.size(), 5u);

  n.tapClose();
  EXPECT_EQ(n.net.card(), nullptr);
  n.run(17);
  EXPECT_EQ(n.heard.back(), "closed interstitial");
  n.tap(160, 240);
  EXPECT_EQ(under, 1);
}

TEST(HouseAdNetwork, TheCardTakesEveryKeyAndTheBackKeyClosesIt) {
  Net n;
  int heardKeys = 0;
  // Registered before the card goes up, so a count of 0 shows that the card's grab comes ahead of
  // listeners already there.
  n.h->addKeyListener([&](const pf::KeyEvent&) {
    ++heardKeys;
    return false;
  });
  n.cardUp();
  n.key("menu", "up");
  n.key("back", "down");
  EXPECT_NE(n.net.card(), nullptr);
  n.key("back", "up");
  EXPECT_EQ(n.net.card(), nullptr);
  EXPECT_EQ(heardKeys, 0);
  // An ungrabbed back key asks the runtime to exit, as the last test shows; here the card has used
  // it up.
  EXPECT_FALSE(n.h->exitRequested());
  n.run(17);
  EXPECT_EQ(n.heard.back(), "closed interstitial");
  // Once the card has gone the game hears its keys again.
  n.key("menu", "up");
  EXPECT_EQ(heardKeys, 1);
}

// The card's words lie over the caller's pictures, which may be light and busy where they are:
// the words stand on a dark backing of their own, so that they read over any picture.
TEST(HouseAdNetwork, TheCardsWordsStandOnADarkBackingOfTheirOwn) {
  Net n;
  n.cardUp();
  const pf::Group& card = *n.net.card();
  int at = 0;
  // Later children are drawn above earlier ones, so the index found here also tells what lies
  // beneath the words.
  for (int i = 1; i <= card.numChildren(); ++i)
    if (auto* t = dynamic_cast<const pf::Text*>(card.child(i)); t && t->text == "Play!") at = i;
  ASSERT_GT(at, 0);
  const pf::Bounds words = card.child(at)->contentBounds();
  ASSERT_GT(words.height(), 0);
  // The nearest thing drawn under the words that reaches into them.
  const pf::DisplayObject* under = nullptr;
  // Walks down from just below the words and stops at the first overlap, which is what the eye
  // sees behind them. Boxes that merely touch at an edge do not count.
  for (int i = at - 1; i >= 1 && !under; --i) {
    const pf::Bounds b = card.child(i)->contentBounds();
    if (b.xMin < words.xMax && words.xMin < b.xMax && b.yMin < words.yMax && words.yMin < b.yMax) under = card.child(i);
  }
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(under->kind() == pf::DisplayObject::Kind::RoundedRect || under->kind() == pf::DisplayObject::Kind::Rect);
  const pf::Bounds back = under->contentBounds();
  EXPECT_LE(back.xMin, words.xMin);
  EXPECT_GE(back.xMax, words.xMax);
  EXPECT_LE(back.yMin, words.yMin);
  EXPECT_GE(back.yMax, words.yMax);
  EXPECT_LT(back.height(), 200) << "a backing for the words, not the card's shade";
  const pf::Color c = under->fill->color;
  // The two alphas multiply: a fill of 0.8 on an object at 0.9 gives 0.72 and would be too thin.
  EXPECT_GE(c.a * under->alpha, 0.75f);
  // The weights add up to 1, so this brightness runs from 0 for black to 1 for white.
  EXPECT_LT(0.3f * c.r + 0.59f * c.g + 0.11f * c.b, 0.3f);
}

TEST(HouseAdNetwork, TheBannerIsAStripAtTheFootUntilHidden) {
  Net n;
  n.ready();
  n.load("banner");
  n.run(500);
  n.show("banner");
  ASSERT_NE(n.net.banner(), nullptr);
  const pf::Bounds b = n.net.banner()->contentBounds();
  EXPECT_FLOAT_EQ(b.xMin, 0);
  EXPECT_FLOAT_EQ(b.xMax, 320);
  EXPECT_FLOAT_EQ(b.yMin, 430);
  EXPECT_FLOAT_EQ(b.yMax, 480);

  n.tap(160, 455);
  n.run(17);
  EXPECT_EQ(n.heard.back(), "clicked banner");
  // A tap above the strip is the game's.
  n.tap(160, 300);
  n.run(17);
  EXPECT_EQ(n.heard.back(), "clicked banner");
  // The init, the load and one click. The count is needed because a second click would leave the
  // last entry looking the same.
  EXPECT_EQ(n.heard.size(), 3u);

  n.net.hide();
  EXPECT_EQ(n.net.banner(), nullptr);
  EXPECT_EQ(n.h->stage().numChildren(), 0);
}

TEST(HouseAdNetwork, GoingAwayTakesItsLayerAndItsKeyGrabAlong) {
  Headless h;
  {
    pf::HouseAdNetwork net(*h, {});
    net.init([](const pf::AdEvent&) {}, "app", true);
    h->advance(300);
    net.load("interstitial", "unit");
    net.load("banner", "unit");
    h->advance(500);
    net.show("banner");
    net.show("interstitial");
    EXPECT_TRUE(h->keyGrabbed());
    // Banner and card share one layer, so a single child of the stage holds both.
    EXPECT_EQ(h->stage().numChildren(), 1);
    EXPECT_TRUE(net.testMode());
    // Its 500 ms end within the 1000 run after the network is gone, so an answer not called off
    // would come due there.
    net.load("banner", "unit");  // an answer still on its way
  }
  EXPECT_FALSE(h->keyGrabbed());
  EXPECT_EQ(h->stage().numChildren(), 0);
  h->advance(1000);
  // With the grab released the back key reaches the runtime again and asks for the exit.
  h->injectKey("back", "up");
  h.rt->step();
  EXPECT_TRUE(h->exitRequested());
}

}  // namespace
