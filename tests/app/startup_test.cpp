// Start-up: the engine configuration, the splash timeline, its key guard and the warm-up group.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "app/keysound.h"
#include "app/main.h"
#include "app/preloadassets.h"
#include "platform/audio.h"
#include "platform/system.h"
#include "screens/exitdialog.h"
#include "screens/mainscreen.h"
#include "tools/playtest/driver.h"
#include "world.h"

using apptest::World;

namespace {

struct StartWorld : World {
  using World::World;
  explicit StartWorld(const std::string& model) : World([&](pf::RuntimeOptions& o) { o.model = model; }) {}
  game::Main& main() { return game->main(); }
  // The main menu's controls are built.
  bool menuShowing() { return game->mainscreen().play() != nullptr; }
  // The quit confirmation is open: modal, and its box is on the stage.
  bool quitBoxOpen() {
    return cfg().modaled && cfg().modaledwindow == game::modalwindow::exitbox && game->exitdialog().isopen();
  }
  // Runs frames until the clock reads ms since start.
  void until(double ms) { rt->advance(ms - rt->now()); }
  const pf::Text* splashText(int i) {
    auto g = main().splash();
    return g ? dynamic_cast<const pf::Text*>(g->child(i)) : nullptr;
  }
};

TEST(Startup, SplashTimeline) {
  StartWorld w("");
  w.game->start();
  ASSERT_TRUE(w.main().splash());
  const pf::Text* address = w.splashText(1);
  const pf::Text* motto = w.splashText(2);
  ASSERT_TRUE(address && motto);
  EXPECT_EQ(address->text, "QUORVANE.COM MMXXIV");
  EXPECT_EQ(motto->text, "\"Orrinwake in his secret laboratory.\"");
  EXPECT_EQ(address->font, w.gc().getfont()[3]);
  EXPECT_EQ(motto->font, w.gc().getfont()[3]);
  EXPECT_FLOAT_EQ(address->size, 20);
  EXPECT_FLOAT_EQ(motto->size, 13);
  EXPECT_FLOAT_EQ(address->x, 160);
  EXPECT_FLOAT_EQ(motto->x, 160);
  EXPECT_FLOAT_EQ(motto->y, 240);
  EXPECT_LT(address->y, motto->y);

  struct Step {
    double at;
    float splashAlpha;  // < 0: the splash is gone
    bool guard;
    bool menu;
    bool settingsFile;
  };
  const Step steps[] = {
      {1400, 1.0f, true, false, false},  {2000, 0.505f, true, false, false}, {2600, 0.01f, true, false, false},
      {4980, 0.01f, true, false, false}, {5000, -1, false, true, true},      {9000, -1, false, true, true},
  };
  for (const Step& s : steps) {
    w.until(s.at);
    SCOPED_TRACE(s.at);
    if (s.splashAlpha < 0) {
      EXPECT_FALSE(w.main().splash());
    } else {
      ASSERT_TRUE(w.main().splash());
      EXPECT_NEAR(w.main().splash()->alpha, s.splashAlpha, 0.02);
    }
    EXPECT_EQ(w.main().keyGuardInstalled(), s.guard);
    EXPECT_EQ(w.menuShowing(), s.menu);
    EXPECT_EQ(w.docsHas("settings.json"), s.settingsFile);
  }
  // Nothing of the splash is left running: the one key listener is the main menu's.
  EXPECT_EQ(w.rt->keyListenerCount(), 1u);
  EXPECT_TRUE(w.game->mainscreen().haskeyhandler());
}

TEST(Startup, FirstStartCopiesTheSettingsTemplateAndStartsTheMusic) {
  StartWorld w("");
  w.game->start();
  w.until(5000);
  EXPECT_EQ(w.docsText("settings.json"), w.files().read("settings.json", pf::BaseDir::Resource).value());
  EXPECT_TRUE(w.rt->audio().isChannelPlaying(game::Keysound::kAmbienceChannel));
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(game::Keysound::kAmbienceChannel), 0.8f);
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(0), 1.0f);
}

TEST(Startup, StoredTogglesApplyAtTheEndOfTheSplash) {
  struct Case {
    const char* soundstate;
    const char* musicstate;
    float master;
  };
  for (const Case& c : {Case{"on", "off", 1.0f}, Case{"off", "on", 0.0f}, Case{"off", "off", 0.0f}}) {
    SCOPED_TRACE(std::string(c.soundstate) + "/" + c.musicstate);
    StartWorld w("");
    w.writeDocs("settings.json", std::string("{\"soundstate\":\"") + c.soundstate + "\",\"musicstate\":\"" +
                                     c.musicstate + "\",\"bannerstate\":\"off\",\"hintstate\":\"on\"}");
    w.game->start();
    w.until(4990);
    EXPECT_EQ(w.cfg().bannerstate, "on");  // not read before the end
    w.until(5000);
    EXPECT_EQ(w.cfg().soundstate, c.soundstate);
    EXPECT_EQ(w.cfg().musicstate, c.musicstate);
    EXPECT_EQ(w.cfg().bannerstate, "off");
    // The menus always have music; the master volume follows the sound toggle.
    EXPECT_TRUE(w.rt->audio().isChannelPlaying(1));
    EXPECT_FLOAT_EQ(w.rt->audio().getVolume(1), 0.8f);
    EXPECT_FLOAT_EQ(w.rt->audio().getVolume(0), c.master);
  }
}

TEST(Startup, KeyGuardDuringTheSplash) {
  StartWorld w("");
  w.game->start();
  w.until(1000);

  // A press's "down" phase does nothing and is not consumed.
  EXPECT_FALSE(w.main().onKey({"back", "down"}));
  EXPECT_FALSE(w.main().onKey({"menu", "down"}));
  EXPECT_FALSE(w.main().onKey({"volumeUp", "up"}));
  EXPECT_FALSE(w.quitBoxOpen());

  w.rt->injectKey("back", "up");
  w.rt->step();
  EXPECT_TRUE(w.quitBoxOpen());
  EXPECT_FALSE(w.rt->exitRequested());  // consumed: the platform does not end the app

  // A second press closes it.
  w.rt->injectKey("back", "up");
  w.rt->step();
  EXPECT_FALSE(w.quitBoxOpen());
  EXPECT_FALSE(w.cfg().modaled);
  EXPECT_EQ(w.cfg().modaledwindow, "");

  // The menu key does the same.
  w.rt->injectKey("menu", "up");
  w.rt->step();
  EXPECT_TRUE(w.quitBoxOpen());
  w.rt->injectKey("menu", "up");
  w.rt->step();
  EXPECT_FALSE(w.quitBoxOpen());

  // Another modal dialog open: nothing, but still consumed.
  w.cfg().modaled = true;
  EXPECT_TRUE(w.main().onKey({"back", "up"}));
  EXPECT_FALSE(w.game->exitdialog().isopen());
  w.cfg().modaled = false;

  // After the splash the guard is gone and the main menu's own handler answers the key.
  w.until(5000);
  EXPECT_FALSE(w.main().keyGuardInstalled());
  w.rt->injectKey("back", "up");
  w.rt->step();
  EXPECT_TRUE(w.quitBoxOpen());
  EXPECT_FALSE(w.rt->exitRequested());
}

TEST(Startup, LimitedDeviceByExactModel) {
  struct Case {
    const char* model;
    int fps;
    bool antialias;
    int maxchannels;
    const char* ambience;
    bool pitch;
  };
  const Case cases[] = {
      {"BNRV200", 30, false, 5, "sndfx/ambience2.mp3", false},
      {"bnrv200", 60, true, 20, "sndfx/ambience1.mp3", true},
      {"BNRV2000", 60, true, 20, "sndfx/ambience1.mp3", true},
      {"Pixel 7", 60, true, 20, "sndfx/ambience1.mp3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    StartWorld w(c.model);
    EXPECT_FALSE(w.gc().nosfx());  // the model is not stored before start-up
    w.game->start();
    EXPECT_EQ(w.cfg().device, c.model);
    EXPECT_EQ(w.rt->fps(), c.fps);
    EXPECT_EQ(w.rt->options().antialias, c.antialias);
    EXPECT_EQ(w.cfg().maxchannels, c.maxchannels);
    EXPECT_EQ(w.game->keysound().pitchRule(), c.pitch);
    const auto& calls = w.rt->audio().calls();
    auto firstLoad = std::find_if(calls.begin(), calls.end(), [](auto& a) { return a.op == "load"; });
    ASSERT_NE(firstLoad, calls.end());
    EXPECT_EQ(firstLoad->clip, c.ambience);
    // The splash keeps its timing at either frame rate.
    w.until(4990);
    EXPECT_FALSE(w.menuShowing());
    w.until(5000);
    EXPECT_TRUE(w.menuShowing());
  }
}

TEST(Startup, WarmupGroupHoldsEveryBoardImageUnderTheSplash) {
  StartWorld w("");
  w.game->start();
  auto warm = w.game->preloadassets().group();
  ASSERT_TRUE(warm);
  ASSERT_EQ(warm->numChildren(), 54);
  auto path = [&](int i) { return static_cast<const pf::Image*>(warm->child(i))->path; };
  EXPECT_EQ(path(1), "movingimg/boneframe.png");
  EXPECT_EQ(path(2), "movingimg/candya.png");
  EXPECT_EQ(path(4), "movingimg/candya2.png");
  EXPECT_EQ(path(19), "movingimg/candyf2.png");
  EXPECT_EQ(path(20), "movingimg/candyam.png");
  EXPECT_EQ(path(26), "movingimg/jelly2.png");
  EXPECT_EQ(path(52), "movingimg/jelly.png");
  EXPECT_EQ(path(54), "effects/rays.png");
  std::set<std::string> distinct;
  for (int i = 1; i <= 54; ++i) {
    distinct.insert(path(i));
    EXPECT_TRUE(w.files().exists(path(i), pf::BaseDir::Resource)) << path(i);
    EXPECT_FLOAT_EQ(warm->child(i)->width(), 1);
  }
  EXPECT_EQ(distinct.size(), 53u);
  EXPECT_FLOAT_EQ(warm->alpha, 0.01f);
  EXPECT_LT(w.rt->stage().indexOf(*warm), w.rt->stage().indexOf(*w.main().splash()));
  w.until(6000);
  EXPECT_TRUE(warm);  // stays for the whole run
}

TEST(Startup, FontsOfTheFontListAreRegistered) {
  StartWorld w("");
  w.game->start();
  for (const std::string& name : w.gc().getfont()) {
    const std::string file = w.rt->fontFile(name);
    EXPECT_NE(file.find(w.files().resourceDir()), std::string::npos) << name << " -> " << file;
  }
}

TEST(Startup, MissingFontFilesFallBackToThePlatformFont) {
  testing_support::TempDir res("res");
  StartWorld w([&](pf::RuntimeOptions& o) { o.resourceDir = res.path(); });
  w.game->start();
  EXPECT_EQ(w.rt->fontFile("Rockwell").find(res.path()), std::string::npos);
  w.until(6000);  // and the start-up runs to its end without templates, clips or images
  EXPECT_TRUE(w.menuShowing());
}

// The playtest driver as a player sees it: the splash's two lines at 1 s.
TEST(Startup, PlaytestShowsTheSplashLines) {
  testing_support::TempDir dir("shot");
  playtest::Driver d({dir.path(), "", 1});
  EXPECT_EQ(d.run("start")["ok"], true);
  d.run("advance 1000");
  const std::string file = dir.file("splash.png");
  ASSERT_EQ(d.run("shot " + file)["ok"], true);

  SDL_Surface* raw = IMG_Load(file.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  // Lit pixels per row: the two lines sit around y 218 and 240, nothing else is drawn.
  auto litInRows = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        if (p[0] > 60 || p[1] > 60 || p[2] > 60) ++n;
      }
    return n;
  };
  EXPECT_GT(litInRows(208, 229), 200);  // the web address
  EXPECT_GT(litInRows(233, 248), 100);  // the motto
  EXPECT_EQ(litInRows(20, 190), 0);
  EXPECT_EQ(litInRows(260, 470), 0);
  SDL_FreeSurface(s);

  // The main menu's turn comes at 5 s.
  d.run("advance 5000");
  EXPECT_NE(d.game().mainscreen().play(), nullptr);
}

TEST(Startup, ShowFpsDrawsItsBarOnTop) {
  StartWorld w("");
  w.game->start();
  w.main().showFps();
  w.rt->advance(100);
  auto* top = dynamic_cast<pf::Text*>(w.rt->stage().child(w.rt->stage().numChildren()));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text->rfind("FPS: 60 - Memory: ", 0), 0u) << top->text;
  auto* bar = dynamic_cast<pf::RoundedRect*>(w.rt->stage().child(w.rt->stage().numChildren() - 1));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->width(), 300);
  EXPECT_FLOAT_EQ(bar->height(), 20);
  EXPECT_FLOAT_EQ(bar->radius, 12);
}

}  // namespace
