// The options panel over a running level: what it pauses and what runs on under it, closing
// it (also over a level that ended meanwhile), the ways out of the level, the toggles and the
// links through the connectivity probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "app/promotions.h"
#include "level/play/level.h"
#include "platform/json.h"
#include "platform/system.h"
#include "screens/leveloptions.h"
#include "world.h"

using screentest::Probe;

namespace {

// A level of the middle mode running, with a clock and the two timed hazards ticking as play
// would start them, and a dim layer in its HUD root. The sound catalogue and the stored
// settings are loaded as start-up leaves them.
struct Paused : screentest::Menus {
  int clockticks = 0, bombticks = 0, pestticks = 0;
  game::CandyPiece* bomb = nullptr;
  game::CandyPiece* pest = nullptr;

  explicit Paused(int levelno = 4) {
    game->keysound().preloadDefaults();
    gc().openSettings();
    level().jumpstart("3", levelno);
    game::LevelStatus& s = status();
    s.hastimer = true;
    level().clocktimer() = rt->performWithDelay(1000, [this](const pf::TimerEvent&) { ++clockticks; }, 0);
    bomb = level().cells().at(40).candy.get();
    bomb->bombtimer =
        level().hazardtimers().add(rt->performWithDelay(1000, [this](const pf::TimerEvent&) { ++bombticks; }, 0));
    pest = level().cells().at(50).candy.get();
    pest->pesttimer =
        level().pesttimers().add(rt->performWithDelay(100, [this](const pf::TimerEvent&) { ++pestticks; }, 0));
    level().pestpiece() = pf::Ref<game::CandyPiece>(*pest);
    auto& dim = level().hudroot()->add<pf::Rect>(320, 480);
    dim.alpha = 0.6f;
    rt->audio().clearCalls();
  }

  game::Level& level() { return game->level(); }
  game::Leveloptions& options() { return game->leveloptions(); }
  pf::DisplayObject* onPanel(const std::string& what) { return find(options().root(), what); }
  // The back key opens the panel; the run lets it come down.
  void open() {
    key("back");
    run(700);
  }
  void resume() {
    tap(onPanel("resume"));
    run(350);
  }
  int ticks() const { return clockticks + bombticks + pestticks; }
};

TEST(Leveloptions, BackKeyOpensThePanelOverTheLevelAndHoldsItsClockAndHazards) {
  Paused w;
  w.run(600);  // 600 ms into the clock's and the bomb's second
  const int pests = w.pestticks;
  w.key("back");
  ASSERT_TRUE(w.options().isopen());
  EXPECT_EQ(w.status().status, "options");
  EXPECT_FLOAT_EQ(w.level().settingsgroup()->alpha, 0.5f);
  EXPECT_EQ(w.bomb->ispaused(), true);
  EXPECT_EQ(w.pest->ispaused(), true);
  pf::Group* root = w.options().root();
  EXPECT_EQ(w.stageIndex(root), w.rt->stage().numChildren());  // above the whole level
  // The backdrop fades in while the panel drops in from above.
  auto* backdrop = dynamic_cast<pf::Rect*>(root->child(1));
  ASSERT_NE(backdrop, nullptr);
  EXPECT_NEAR(backdrop->alpha, 0.01f, 0.02f);
  EXPECT_LT(root->y, 0);
  w.run(250);
  EXPECT_NEAR(backdrop->alpha, 0.4f, 0.05f);
  w.run(500);
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.8f);
  EXPECT_FLOAT_EQ(root->x, 160);
  EXPECT_FLOAT_EQ(root->y, 240);

  // Nothing of the clock or the hazards moves, however long the panel stays; the driver runs.
  w.run(3000);
  EXPECT_EQ(w.clockticks + w.bombticks, 0);
  EXPECT_EQ(w.pestticks, pests);
  EXPECT_TRUE(w.level().drivertimer().active());
  // The back key does nothing while the panel is open.
  w.key("back");
  EXPECT_EQ(w.options().root(), root);
  EXPECT_EQ(w.clicks(), 0);

  w.tap(w.onPanel("resume"));
  EXPECT_EQ(w.clicks(), 1);
  EXPECT_FALSE(backdrop->isVisible);
  w.run(150);
  EXPECT_LT(root->y, 240);
  EXPECT_EQ(w.status().status, "options");
  w.run(160);
  EXPECT_FALSE(w.options().isopen());
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_FLOAT_EQ(w.level().settingsgroup()->alpha, 1);
  // The clock and the bomb go on from where they stood: 400 ms were left of their second.
  w.run(380);
  EXPECT_EQ(w.clockticks + w.bombticks, 0);
  w.run(40);
  EXPECT_EQ(w.clockticks, 1);
  EXPECT_EQ(w.bombticks, 1);
  EXPECT_GT(w.pestticks, pests);
  // And the level opens the panel again.
  w.key("back");
  EXPECT_TRUE(w.options().isopen());
}

TEST(Leveloptions, UnderThePanelPlayRunsOnAndARefillFreesTheHazardsButNotTheClock) {
  Paused w;
  // A board animation and an armed hint, under way when the panel opens.
  bool moved = false, hinted = false;
  pf::Tween tw;
  tw.x = 200;
  tw.time = 1000;
  tw.onComplete = [&] { moved = true; };
  w.level().movetransitions() += w.rt->transitionTo(*w.bomb, tw);
  w.level().hintdelaytimer() = w.rt->performWithDelay(1000, [&](const pf::TimerEvent&) { hinted = true; });
  w.open();
  w.run(400);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(hinted);
  game::LevelStatus& s = w.status();
  s.gotmatch = s.cancascade = true;  // a match pass under way has marked its cells
  w.run(210);
  EXPECT_FALSE(s.gotmatch);  // the driver started the refill
  EXPECT_EQ(w.bomb->ispaused(), false);
  EXPECT_EQ(w.pest->ispaused(), false);
  w.run(1100);
  EXPECT_GE(w.bombticks, 1);
  EXPECT_EQ(w.clockticks, 0);
  EXPECT_EQ(s.status, "options");
  w.resume();
  w.run(1000);
  EXPECT_EQ(w.clockticks, 1);
}

TEST(Leveloptions, ClosingGivesPlayBackOnlyToALevelStillInPlay) {
  struct Case {
    const char* under;  // the status that came while the panel was open ("" : none)
    const char* after;
    bool resumes;       // the clock and the hazards run again
  };
  const Case cases[] = {
      {"", "playing", true},
      // A reshuffle started by the hint under the panel, and one that has ended there.
      {"reshuffling", "reshuffling", true},
      {"playing", "playing", true},
      // The encore, a completion or a game over keep their end.
      {"encore", "encore", false},
      {"completed", "completed", false},
      {"gameover", "gameover", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.under);
    Paused w;
    w.open();
    if (*c.under) w.status().status = c.under;
    w.resume();
    EXPECT_FALSE(w.options().isopen());
    EXPECT_EQ(w.status().status, c.after);
    EXPECT_FLOAT_EQ(w.level().settingsgroup()->alpha, 1);
    // A reshuffle holds the hazards until its own end, which plays on.
    const bool hazards = c.resumes && std::string(c.under) != "reshuffling";
    EXPECT_EQ(w.bomb->ispaused(), !hazards);
    w.run(1100);
    EXPECT_EQ(w.clockticks, c.resumes ? 1 : 0);
    EXPECT_EQ(w.bombticks, hazards ? 1 : 0);
    // Only a level in play opens the panel again.
    w.key("back");
    EXPECT_EQ(w.options().isopen(), std::string(c.after) == "playing");
  }
}

TEST(Leveloptions, LeavingSlidesTheLevelOffAndActsOnceEvenWhenTappedAgain) {
  struct Case {
    const char* id;
    const char* second;  // another closing control tapped while the panel rises
  };
  for (const Case& c : {Case{"home", "resume"}, Case{"level", "restart"}, Case{"restart", "home"}}) {
    SCOPED_TRACE(c.id);
    Paused w(7);
    w.open();
    const std::string id = c.id;
    pf::Ref<pf::Group> pieces(w.level().piecesgroup());
    pf::Ref<pf::Group> hud(w.level().hudroot());
    const float boardx = pieces->x;
    pf::DisplayObject* button = w.onPanel(id);
    w.tap(button);
    EXPECT_EQ(game::controlid(*button), "");
    w.tap(button);
    w.tap(w.onPanel(c.second));
    EXPECT_EQ(w.clicks(), 1);
    EXPECT_FALSE(w.options().root()->child(1)->isVisible);

    // Up in 300 ms; then the level's dim layer goes and everything slides off to the left.
    w.run(300);
    EXPECT_LE(w.options().root()->y, -490);
    EXPECT_FALSE(hud->child(1)->isVisible);
    w.run(150);
    EXPECT_LT(pieces->x, -100);
    EXPECT_LT(w.options().root()->x, 0);
    w.run(200);
    EXPECT_FLOAT_EQ(pieces->x, -500);
    // The leave timer is held apart from the panel's lists.
    EXPECT_TRUE(w.options().leavetimer().active());
    EXPECT_EQ(w.options().timers().activeCount(), 0u);
    EXPECT_EQ(w.status().status, "options");  // nothing has acted yet
    EXPECT_FALSE(w.menuShowing() || w.modesShowing());

    w.run(200);  // about 800 ms after the tap
    EXPECT_FALSE(w.options().isopen());
    EXPECT_FALSE(pieces);  // the level went or started again
    if (id == "home") {
      EXPECT_TRUE(w.menuShowing());
      EXPECT_EQ(w.status().status, "");
    } else if (id == "level") {
      EXPECT_TRUE(w.modesShowing());
      EXPECT_EQ(w.status().status, "");
    } else {
      EXPECT_EQ(w.status().status, "playing");
      EXPECT_EQ(w.status().levelmode, "3");
      EXPECT_EQ(w.status().levelid, 7);
      EXPECT_FLOAT_EQ(w.level().piecesgroup()->x, boardx);
      EXPECT_GT(w.level().cells().size(), 0u);
    }
    EXPECT_FALSE(w.menuShowing() && w.modesShowing());
    // Once: nothing is rebuilt later.
    const pf::Group* menuRoot = w.menu().root();
    const pf::Group* modesRoot = w.modes().root();
    pf::Ref<pf::Group> now(w.level().piecesgroup());
    w.run(2000);
    EXPECT_EQ(w.menu().root(), menuRoot);
    EXPECT_EQ(w.modes().root(), modesRoot);
    EXPECT_TRUE(now);
    EXPECT_EQ(w.clicks(), 1);
  }
}

TEST(Leveloptions, TogglesSwapTheirImagesSilentlyAndRewriteTheSettings) {
  struct Case {
    const char* id;
    std::string game::AppConfig::*state;
    const char* key;
    int channel;  // the volume it sets: 0 the master, 1 the music, -1 none
    float onvolume;
  };
  const Case cases[] = {
      {"speaker", &game::AppConfig::soundstate, "soundstate", 0, 1},
      {"ambience", &game::AppConfig::musicstate, "musicstate", 1, 0.8f},
      {"banner", &game::AppConfig::bannerstate, "bannerstate", -1, 0},
      {"hint", &game::AppConfig::hintstate, "hintstate", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Paused w;
    w.open();
    game::Leveloptions& o = w.options();
    pf::DisplayObject* on = o.toggleon(c.id);
    pf::DisplayObject* off = o.toggleoff(c.id);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(game::controlid(*on), c.id);
    EXPECT_EQ(game::controlid(*off), c.id);
    EXPECT_TRUE(on->isVisible);
    EXPECT_FALSE(off->isVisible);
    EXPECT_FLOAT_EQ(on->x, off->x);
    EXPECT_FLOAT_EQ(on->y, off->y);

    w.tap(on);
    EXPECT_EQ(w.cfg().*c.state, "off");
    EXPECT_FALSE(on->isVisible);
    EXPECT_TRUE(off->isVisible);
    EXPECT_EQ(w.clicks(), 0);
    pf::OrderedJson stored = pf::OrderedJson::parse(w.docsText("settings.json"));
    EXPECT_EQ(stored[c.key], "off");
    if (c.channel >= 0) {
      EXPECT_FLOAT_EQ(w.rt->audio().getVolume(c.channel), 0);
    }
    EXPECT_TRUE(o.isopen());
    EXPECT_EQ(w.status().status, "options");

    // Open again, the panel shows the stored state; a tap turns it back on.
    w.resume();
    w.open();
    on = o.toggleon(c.id);
    off = o.toggleoff(c.id);
    EXPECT_FALSE(on->isVisible);
    EXPECT_TRUE(off->isVisible);
    w.tap(off);
    EXPECT_EQ(w.cfg().*c.state, "on");
    EXPECT_TRUE(on->isVisible);
    EXPECT_EQ(pf::OrderedJson::parse(w.docsText("settings.json"))[c.key], "on");
    if (c.channel >= 0) {
      EXPECT_FLOAT_EQ(w.rt->audio().getVolume(c.channel), c.onvolume);
    }
    // The other toggles kept their state.
    for (const char* other : game::Leveloptions::kToggles) {
      if (std::string(other) != c.id) {
        EXPECT_TRUE(o.toggleon(other)->isVisible) << other;
      }
    }
  }
}

TEST(Leveloptions, LinksOpenOnlyWithConnectivityAndPlayNoClick) {
  struct Case {
    const char* control;
    bool online;
    bool nook;
    bool opens;  // the URL opener's answer
    std::vector<std::string> opened;
    bool popup;
    const char* alert;
  };
  game::AppConfig d;
  const Case cases[] = {
      {"otherapp", true, false, true, {d.otherappurl}, false, nullptr},
      {"otherapp", false, false, true, {}, false, "Internet connectivity is required to see Quorvane' Apps"},
      {"fb", true, false, true, {d.fbpage}, false, nullptr},
      {"fb", true, false, false, {d.fbpage, d.fbpagebrowser}, false, nullptr},
      {"fb", false, false, true, {}, false, "Internet connectivity is required to Like Quorvane' FB Page"},
      {"rate", true, false, true, {d.rateurl}, false, nullptr},
      {"rate", true, true, true, {}, true, nullptr},
      {"rate", false, true, true, {}, false, "Internet connectivity is required to Rate and Review App"},
      {"rate", false, false, true, {}, false, "Internet connectivity is required to Rate and Review App"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.online ? " online" : " offline") + (c.nook ? " nook" : "") +
                 (c.opens ? "" : " no opener"));
    Paused w;
    Probe probe;
    probe.set(*w.rt, c.online);
    w.cfg().runningasNook = c.nook ? "T" : "F";
    w.rt->system().openURLResult = c.opens;
    w.open();
    w.tap(w.onPanel(c.control));
    pf::System& sys = w.rt->system();
    EXPECT_EQ(sys.openedURLs, c.opened);
    ASSERT_EQ(sys.storePopups.size(), c.popup ? 1u : 0u);
    if (c.popup) {
      EXPECT_EQ(sys.storePopups[0].kind, "rateApp");
      EXPECT_EQ(sys.storePopups[0].options, d.options.ids());
      EXPECT_EQ(sys.storePopups[0].supportedAndroidStores, d.options.supportedAndroidStores);
    }
    if (c.alert) {
      ASSERT_EQ(sys.alerts.size(), 1u);
      EXPECT_EQ(sys.alerts[0].title, "Notification");
      EXPECT_EQ(sys.alerts[0].message, c.alert);
      EXPECT_EQ(sys.alerts[0].buttons, std::vector<std::string>{"OK"});
    } else {
      EXPECT_TRUE(sys.alerts.empty());
    }
    EXPECT_EQ(w.clicks(), 0);
    EXPECT_TRUE(w.options().isopen());
  }
}

TEST(Leveloptions, HiddenLinkTextsKeepTheirBars) {
  Paused w;
  Probe probe;
  probe.online(*w.rt);
  w.cfg().showotherapp = "F";
  w.cfg().showratelink = "F";
  w.open();
  pf::DisplayObject* otherapp = w.onPanel("otherapp");
  pf::DisplayObject* rate = w.onPanel("rate");
  EXPECT_FALSE(otherapp->isVisible);
  EXPECT_FALSE(rate->isVisible);
  EXPECT_EQ(static_cast<pf::Text*>(rate)->text, "* Review and rate " + w.cfg().title + " *");
  int bars = 0;
  for (auto& ch : w.options().root()->children())
    if (auto* img = dynamic_cast<pf::Image*>(ch.get()); img && img->path == "skins/indent.png") {
      ++bars;
      EXPECT_TRUE(img->isVisible);
      EXPECT_FLOAT_EQ(img->alpha, 0.7f);
    }
  EXPECT_EQ(bars, 2);
  w.tap(otherapp);
  w.tap(rate);
  EXPECT_TRUE(w.rt->system().openedURLs.empty());
  EXPECT_TRUE(w.rt->system().alerts.empty());
}

// Every control sits on the panel, none under another, and each takes its own touches.
TEST(Leveloptions, EveryControlLiesOnThePanelAndTakesItsOwnTouch) {
  Paused w;
  w.open();
  pf::Group* root = w.options().root();
  auto* panel = dynamic_cast<pf::Image*>(root->child(2));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->path, "skins/optionsback.png");
  EXPECT_EQ(game::controlid(*root->child(3)), "resume");
  const pf::Bounds p = panel->contentBounds();
  int controls = 0;
  for (auto& ch : root->children()) {
    pf::DisplayObject& o = *ch;
    if (!o.touch) continue;
    ++controls;
    const pf::Bounds b = o.contentBounds();
    EXPECT_TRUE(b.xMin >= p.xMin && b.xMax <= p.xMax && b.yMin >= p.yMin && b.yMax <= p.yMax) << game::controlid(o);
    if (!o.isVisible) continue;
    // A link text narrowed to its bar grows from its narrowed width and keeps it afterwards.
    const float restX = o.xScale;
    EXPECT_FLOAT_EQ(o.yScale, 1) << game::controlid(o);
    const pf::Point at = screentest::Menus::centre(o);
    w.rt->injectTouch(pf::TouchPhase::Began, at.x, at.y);
    w.rt->step();
    EXPECT_EQ(w.rt->focus(), &o) << game::controlid(o);
    EXPECT_FLOAT_EQ(o.xScale, 1.4f * restX) << game::controlid(o);
    EXPECT_FLOAT_EQ(o.yScale, 1.4f) << game::controlid(o);
    w.rt->injectTouch(pf::TouchPhase::Cancelled, at.x, at.y);
    w.rt->step();
    EXPECT_FLOAT_EQ(o.xScale, restX) << game::controlid(o);
    EXPECT_FLOAT_EQ(o.yScale, 1) << game::controlid(o);
    const pf::Bounds after = o.contentBounds();
    EXPECT_TRUE(after.xMin >= p.xMin && after.xMax <= p.xMax) << game::controlid(o);
  }
  // Close, two links, four buttons and eight toggle images.
  EXPECT_EQ(controls, 15);
}

// The promotion tile's two children act through the panel's handler, without a click.
TEST(Leveloptions, PromotionTileChildrenRunTheirOwnActionSilently) {
  Paused w;
  w.open();
  int promoted = 0, closed = 0;
  const screentest::StandInTile tile = screentest::standintile(
      *w.options().root(), 0, 160, w.options().touchhandler(), [&] { ++promoted; }, [&] { ++closed; });
  w.tap(tile.promote);
  w.tap(tile.close);
  EXPECT_EQ(promoted, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(w.clicks(), 0);
  EXPECT_TRUE(w.options().isopen());
}

}  // namespace
