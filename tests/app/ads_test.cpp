// The ad layer: the provider switch, the level-start and menu policies, and every move of
// AdKeys from the calls and the network's events, on the virtual clock.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/adlib.h"
#include "app/game.h"
#include "app/world.h"
#include "app/xad.h"
#include "level/play/level_table.h"
#include "platform/adnet.h"
#include "platform/system.h"

namespace {

// A world with shorthands for the ad layer. net() dereferences the network, so it may be used only
// once init has made one; with the provider off none exists.
struct Ads : apptest::World {
  game::Xad& xad() { return game->xad(); }
  game::AdKeys& keys() { return cfg().adkeys; }
  pf::HouseAdNetwork& net() { return *xad().network(); }

  // Sets the layer up as start-up does and waits for the network's "init".
  void ready(std::function<void(game::AppConfig&)> adjust = {}, std::function<void(pf::HouseAdSettings&)> script = {}) {
    // Both hooks run before init, so the settings are in place when the network gets its first
    // request. The 300 ms that follow are enough for its event, after which state is active.
    if (adjust) adjust(cfg());
    if (script) script(xad().networkSettings());
    xad().init();
    run(300);
  }
  int calls(const std::string& op, const std::string& type) {
    if (!xad().network()) return 0;
    const auto& c = net().calls();
    return static_cast<int>(
        std::count_if(c.begin(), c.end(), [&](const pf::AdCall& a) { return a.op == op && a.type == type; }));
  }
  int loads(const std::string& type) { return calls("load", type); }
  // Taps the middle of the close control, with a step after each touch so that it is delivered. A
  // failed ASSERT here ends only this helper, not the test that called it.
  void closeCard() {
    ASSERT_NE(net().closeControl(), nullptr);
    const pf::Bounds b = net().closeControl()->contentBounds();
    const float x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    rt->injectTouch(pf::TouchPhase::Began, x, y);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, x, y);
    rt->step();
    rt->step();
  }
};

TEST(Ads, WithTheProviderOffNothingIsMadeAndNothingHappens) {
  Ads w;
  w.ready([](game::AppConfig& c) { c.adprovider = game::adprovider::off; });
  w.xad().Show();
  w.xad().Prepare();
  w.xad().LoadAndShow("interstitial");
  // Three seconds reach past both the network's event and the 2.5 s check that would show an ad,
  // so a delayed reaction would be caught too.
  w.run(3000);
  EXPECT_EQ(w.xad().network(), nullptr);
  EXPECT_EQ(w.xad().ReturnAdProviderClient(), nullptr);
  EXPECT_EQ(w.keys().state, "not-active");
  EXPECT_EQ(w.keys().interstitial_state, "closed");
  EXPECT_EQ(w.keys().banner_state, "closed");
}

TEST(Ads, WithoutAnAppIdTheNetworkHearsNoRequest) {
  Ads w;
  w.ready([](game::AppConfig& c) {
    c.adkeys.appid = "";
    c.adkeys.adtoshow = "all";
  });
  w.xad().Prepare();
  w.xad().Show();
  w.run(3000);
  w.xad().ShowAd("interstitial");
  w.xad().HideBanner();
  // Here the network object does exist, unlike with the provider off, yet its record holds not
  // even an init. Both ad types were enabled, so a stray banner request would show up as well.
  ASSERT_NE(w.xad().network(), nullptr);
  EXPECT_TRUE(w.net().calls().empty());
  EXPECT_EQ(w.keys().state, "not-active");
  EXPECT_EQ(w.keys().interstitial_state, "closed");
}

TEST(Ads, TheDefaultRoundPreparesOnTheMenuShowsAtTheLevelStartAndClosesOnTheCloseControl) {
  Ads w;
  w.xad().init();
  EXPECT_EQ(w.keys().state, "not-active");
  ASSERT_EQ(w.net().calls().size(), 1u);
  EXPECT_EQ(w.net().calls()[0].op, "init");
  EXPECT_EQ(w.net().calls()[0].type, w.keys().appid);
  w.run(300);
  EXPECT_EQ(w.keys().state, "active");

  w.xad().Prepare();  // the main menu
  EXPECT_EQ(w.keys().interstitial_state, "closed");  // a plain load waits for the event
  EXPECT_EQ(w.loads("interstitial"), 1);
  w.run(500);
  EXPECT_EQ(w.keys().interstitial_state, "loaded");

  // The ad is already loaded, so Show puts it up at once, without the 2.5 s wait and without a
  // second load.
  w.xad().Show();  // a level start
  EXPECT_EQ(w.keys().interstitial_state, "visible");
  ASSERT_NE(w.net().card(), nullptr);
  EXPECT_EQ(w.loads("interstitial"), 1);
  w.closeCard();
  EXPECT_EQ(w.net().card(), nullptr);
  EXPECT_EQ(w.keys().interstitial_state, "closed");

  w.xad().Prepare();  // the level's end readies the next one
  w.run(500);
  EXPECT_EQ(w.keys().interstitial_state, "loaded");
  EXPECT_EQ(w.calls("load", "banner") + w.calls("show", "banner"), 0);  // "interstitial" never asks for a banner
}

// The house card about this game: it names the number of levels there are, and its main
// picture, inside the title's ring, is filled (an empty ring reads as a picture that failed).
TEST(Ads, TheHouseCardNamesTheLevelCountAndFillsItsRing) {
  Ads w;
  w.ready();
  w.xad().Prepare();
  w.run(500);
  w.xad().Show();
  const pf::Group* card = w.net().card();
  ASSERT_NE(card, nullptr);
  const std::string levels = std::to_string(w.game->levels().count()) + " levels";
  const pf::Image* art = nullptr;
  int said = 0;
  // Just one text may mention levels and it must carry the table's count, so a number written into
  // the card by hand fails here once the table changes.
  for (const auto& child : card->children()) {
    if (auto* t = dynamic_cast<const pf::Text*>(child.get()); t && t->text->find("levels") != std::string::npos) {
      EXPECT_NE(t->text->find(levels), std::string::npos) << t->text;
      EXPECT_EQ(t->text->find("over"), std::string::npos) << t->text;
      ++said;
    }
    // The main picture: a square one in the middle of the card.
    if (auto* i = dynamic_cast<const pf::Image*>(child.get()); i && i->width() == i->height() && i->width() > 100)
      art = i;
  }
  EXPECT_EQ(said, 1);
  ASSERT_NE(art, nullptr);
  SDL_Surface* loaded = IMG_Load((std::string(PIRROWEN_ASSET_DIR) + "/" + art->path).c_str());
  ASSERT_NE(loaded, nullptr) << art->path;
  // The file may hold another pixel format; after the conversion each pixel is four bytes in the
  // order R, G, B, A, which makes px[3] the alpha below.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(s, nullptr);
  // The middle of the picture, a square of half its side, is painted nearly all over.
  int painted = 0, seen = 0;
  for (int y = s->h / 4; y < s->h * 3 / 4; ++y)
    for (int x = s->w / 4; x < s->w * 3 / 4; ++x) {
      const auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      painted += px[3] > 200;
      ++seen;
    }
  SDL_FreeSurface(s);
  // For a picture of 200 by 200 the loops visit rows and columns 50 to 149, 10000 pixels, and more
  // than 9000 must have an alpha above 200.
  EXPECT_GT(painted, seen * 9 / 10) << art->path;
}

// Counted from the first Show, its check falls at 2.5 s and its load answers at 3 s; the second
// Show at 1 s has its own check at 3.5 s. The first check therefore finds nothing to show and the
// second one does.
TEST(Ads, ShowWhileLoadingStartsASecondCheck) {
  Ads w;
  w.ready({}, [](pf::HouseAdSettings& s) { s.loadDelayMs = 3000; });
  w.xad().Show();
  EXPECT_EQ(w.keys().interstitial_state, "loading");
  w.run(1000);
  w.xad().Show();
  EXPECT_EQ(w.keys().interstitial_state, "loading");
  EXPECT_EQ(w.loads("interstitial"), 2);
  w.run(1500);  // the first check: still loading
  EXPECT_EQ(w.net().card(), nullptr);
  w.run(500);  // the first load answers at 3 s
  EXPECT_EQ(w.keys().interstitial_state, "loaded");
  EXPECT_EQ(w.net().card(), nullptr);
  w.run(500);  // the second check finds it loaded
  EXPECT_NE(w.net().card(), nullptr);
  EXPECT_EQ(w.keys().interstitial_state, "visible");
}

// The check at 2.5 s finds the ad still loading and gives up; the load that ends at 3 s only marks
// it loaded. The ad is kept, so the next Show can put it up at once.
TEST(Ads, ALoadThatAnswersAfterTheCheckWaitsForTheNextLevelStart) {
  Ads w;
  w.ready({}, [](pf::HouseAdSettings& s) { s.loadDelayMs = 3000; });
  w.xad().Show();
  w.run(2500);
  EXPECT_EQ(w.net().card(), nullptr);
  EXPECT_EQ(w.keys().interstitial_state, "loading");
  w.run(500);
  EXPECT_EQ(w.keys().interstitial_state, "loaded");
  w.run(5000);  // no retry
  EXPECT_EQ(w.net().card(), nullptr);
  EXPECT_EQ(w.loads("interstitial"), 1);
  w.xad().Show();
  EXPECT_NE(w.net().card(), nullptr);
  EXPECT_EQ(w.keys().interstitial_state, "visible");
}

TEST(Ads, AllAsksForTheBannerOnceAndNotAgainWhileItShows) {
  Ads w;
  w.ready([](game::AppConfig& c) { c.adkeys.adtoshow = "all"; });
  w.xad().Prepare();
  EXPECT_EQ(w.loads("interstitial"), 1);
  EXPECT_EQ(w.loads("banner"), 1);
  EXPECT_EQ(w.keys().banner_state, "loading");
  // This stops one frame short of the delayed check, so the single step below is what turns loaded
  // into visible.
  w.run(2484);  // 2483 ms: loaded, not shown yet
  EXPECT_EQ(w.keys().banner_state, "loaded");
  EXPECT_EQ(w.net().banner(), nullptr);
  w.rt->step();
  EXPECT_EQ(w.keys().banner_state, "visible");
  EXPECT_NE(w.net().banner(), nullptr);
  w.xad().Prepare();
  w.xad().Show();
  w.xad().Prepare();
  w.run(3000);
  EXPECT_EQ(w.loads("banner"), 1);
  EXPECT_EQ(w.keys().banner_state, "visible");
  // The interstitial that Prepare loaded shows at the level start, over the banner.
  EXPECT_NE(w.net().card(), nullptr);
}

// A failed state does not block a new request: the loads go 1, 2, 3. The failing list is cleared
// long after init, and the third load succeeds, so the network works with the current settings,
// not a copy taken at the start.
TEST(Ads, AFailedLoadIsAskedAgainByTheNextPrepareOrShow) {
  Ads w;
  w.ready({}, [](pf::HouseAdSettings& s) { s.failing = {"interstitial"}; });
  w.xad().Prepare();
  w.run(500);
  EXPECT_EQ(w.keys().interstitial_state, "failed");
  w.xad().Prepare();
  EXPECT_EQ(w.loads("interstitial"), 2);
  w.run(500);
  w.xad().networkSettings().failing.clear();
  w.xad().Show();
  EXPECT_EQ(w.keys().interstitial_state, "loading");
  EXPECT_EQ(w.loads("interstitial"), 3);
  w.run(2500);
  EXPECT_NE(w.net().card(), nullptr);
}

TEST(Ads, LoadAndShowBeforeTheInitEventDoesNothingAndIsNotRepeated) {
  Ads w;
  w.xad().init();
  w.xad().Show();
  EXPECT_EQ(w.keys().interstitial_state, "closed");
  // Long enough for the init event and a 2.5 s check after it, so a request that had been queued
  // would show up as a load.
  w.run(4000);
  EXPECT_EQ(w.keys().state, "active");
  EXPECT_EQ(w.loads("interstitial"), 0);
  EXPECT_EQ(w.net().card(), nullptr);
}

TEST(Ads, EventsMoveOnlyTheirOwnTypesStateAndClicksMoveNothing) {
  Ads w;
  w.ready();
  game::Adlib& lib = w.game->adlib();
  game::AdKeys& k = w.keys();
  struct Step {
    pf::AdEvent event;
    const char* interstitial;
    const char* banner;
  };
  // The rows build on each other: each expectation is the state left by all events so far. After
  // the third row the banner stays failed until its own loaded event in the last row; the coupon
  // type and the opened event move nothing.
  const Step steps[] = {
      {{"loaded", "interstitial"}, "loaded", "closed"},
      {{"clicked", "interstitial"}, "loaded", "closed"},
      {{"failed", "banner"}, "loaded", "failed"},
      {{"loaded", "coupon"}, "loaded", "failed"},
      {{"opened", "interstitial"}, "loaded", "failed"},
      {{"closed", "interstitial"}, "closed", "failed"},
      {{"loaded", "banner"}, "closed", "loaded"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.event.phase + " " + s.event.type);
    lib.adListener(s.event);
    EXPECT_EQ(k.interstitial_state, s.interstitial);
    EXPECT_EQ(k.banner_state, s.banner);
    EXPECT_EQ(k.rewardedVideo_state, "closed");
    EXPECT_EQ(k.state, "active");
  }
  // ShowAd moves only a loaded type; HideBanner only a visible banner.
  lib.ShowAd("interstitial");
  // The table ends with the interstitial closed and the banner only loaded, so both calls meet a
  // state they must leave alone.
  EXPECT_EQ(k.interstitial_state, "closed");
  lib.HideBanner();
  EXPECT_EQ(k.banner_state, "loaded");
  EXPECT_EQ(w.calls("hide", "banner"), 0);
}

TEST(Ads, HideBannerTakesAVisibleBannerDown) {
  Ads w;
  w.ready([](game::AppConfig& c) { c.adkeys.adtoshow = "banner"; });
  w.xad().Show();
  w.run(2500);
  ASSERT_EQ(w.keys().banner_state, "visible");
  EXPECT_EQ(w.loads("interstitial"), 0);
  w.xad().HideBanner();
  EXPECT_EQ(w.keys().banner_state, "closed");
  EXPECT_EQ(w.net().banner(), nullptr);
  EXPECT_EQ(w.calls("hide", "banner"), 1);
}

TEST(Ads, TheDebugSwitchIsOffAndWhenOnReportsEachStepInAnImportantAlert) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    Ads w;
    w.game->adlib().debug = debug;
    w.ready();
    w.xad().Prepare();
    w.run(500);
    const auto& alerts = w.rt->system().alerts;
    if (!debug) {
      EXPECT_TRUE(alerts.empty());
      continue;
    }
    ASSERT_GE(alerts.size(), 3u);  // the init, its event, the load and its event
    for (const pf::AlertRecord& a : alerts) {
      EXPECT_EQ(a.title, "Important");
      EXPECT_EQ(a.buttons, std::vector<std::string>{"ok"});
    }
  }
  // The loop sets the switch both ways, so the default is checked on a fresh world.
  EXPECT_FALSE(Ads().game->adlib().debug);
}

}  // namespace
