// The title backdrop: the tick's turns and breathing, freezing and thawing with the logo,
// the fade-in, and the picture filling windows of other shapes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "level/fx/animate.h"
#include "support/headless.h"
#include "world.h"

using screentest::Menus;

namespace {

struct TitleWorld : Menus {
  // What the start-up readies before the title: the sound catalogue.
  TitleWorld() {
    game->keysound().preloadDefaults();
    title().initialize();
  }
  float turn(int child) { return title().titlechild(child)->rotation; }
  pf::DisplayObject& logo() { return *title().titlechild(game::Scanim::kLogo); }
};

TEST(Scanim, InitializeBuildsTheBackdropAndTheTitleNearlyTransparent) {
  TitleWorld w;
  pf::Group* backdrop = w.title().backdropgroup();
  pf::Group* title = w.title().titlegroup();
  ASSERT_TRUE(backdrop && title);
  EXPECT_FLOAT_EQ(backdrop->alpha, 0.01f);
  EXPECT_FLOAT_EQ(title->alpha, 0.01f);
  EXPECT_LT(w.stageIndex(backdrop), w.stageIndex(title));
  auto* bg = dynamic_cast<pf::Image*>(backdrop->child(1));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->path, "menuscreen/bg3.jpg");
  pf::Bounds b = bg->contentBounds();
  EXPECT_LT(b.xMin, 0);
  EXPECT_GT(b.xMax, 320);
  EXPECT_LT(b.yMin, 0);
  EXPECT_GT(b.yMax, 480);

  struct Child {
    const char* image;
    float size;
  };
  const Child children[] = {{"menuscreen/jewels.png", 280}, {"menuscreen/jewels.png", 230},
                            {"menuscreen/jewels.png", 180}, {"menuscreen/pest.png", 220},
                            {"menuscreen/logo.png", 250}};
  ASSERT_EQ(title->numChildren(), 5);
  for (int i = 1; i <= 5; ++i) {
    auto* img = dynamic_cast<pf::Image*>(title->child(i));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->path, children[i - 1].image);
    EXPECT_FLOAT_EQ(img->width(), children[i - 1].size);
    EXPECT_FLOAT_EQ(img->x, 160);
    EXPECT_LT(img->y, 240);  // the upper half
  }
  EXPECT_LT(w.logo().y, title->child(1)->y);  // a little above the rings' centre
  EXPECT_TRUE(w.title().titleturning());
}

TEST(Scanim, EachTickTurnsTheRingsAgainstThePestAndBreathesTheLogo) {
  TitleWorld w;
  for (int ticks : {1, 10, 47}) {
    SCOPED_TRACE(ticks);
    const float before[] = {w.turn(1), w.turn(2), w.turn(3), w.turn(4)};
    w.run(ticks * game::Scanim::kTickMs);
    EXPECT_FLOAT_EQ(w.turn(1) - before[0], -1.0f * ticks);
    EXPECT_FLOAT_EQ(w.turn(2) - before[1], -2.0f * ticks);
    EXPECT_FLOAT_EQ(w.turn(3) - before[2], -3.0f * ticks);
    EXPECT_FLOAT_EQ(w.turn(4) - before[3], 1.0f * ticks);
  }
  // Turns add up past a whole circle.
  w.run(100 * game::Scanim::kTickMs);
  EXPECT_LT(w.turn(3), -360.0f);

  // The logo's two axes swing about 0.9 at their own rates, read from the clock at the tick.
  const double t = w.rt->now() / 1000.0;
  EXPECT_NEAR(w.logo().xScale, 0.9 + 0.03 * std::sin(4 * t), 1e-4);
  EXPECT_NEAR(w.logo().yScale, 0.9 + 0.05 * std::cos(4.2 * t), 1e-4);
  float lowX = 1, highX = 0, lowY = 1, highY = 0;
  for (int i = 0; i < 40; ++i) {
    w.run(game::Scanim::kTickMs);
    lowX = std::min(lowX, w.logo().xScale.get()), highX = std::max(highX, w.logo().xScale.get());
    lowY = std::min(lowY, w.logo().yScale.get()), highY = std::max(highY, w.logo().yScale.get());
  }
  EXPECT_GE(lowX, 0.87f - 1e-4f);
  EXPECT_LE(highX, 0.93f + 1e-4f);
  EXPECT_GE(lowY, 0.85f - 1e-4f);
  EXPECT_LE(highY, 0.95f + 1e-4f);
  EXPECT_GT(highY - lowY, highX - lowX);
}

TEST(Scanim, LogoUpFreezesTheTitleAndDownTurnsOnFromTheSameAngles) {
  TitleWorld w;
  w.run(1000);
  w.title().popTitleLogo("up");
  w.title().popTitleLogo("up");  // twice in a row: still paused
  const float frozen[] = {w.turn(1), w.turn(2), w.turn(3), w.turn(4)};
  w.run(2000);
  EXPECT_FALSE(w.title().titleturning());
  EXPECT_NEAR(w.logo().alpha, 0.01f, 1e-4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(w.turn(i), frozen[i - 1]);
    EXPECT_FLOAT_EQ(w.title().titlechild(i)->alpha, 1);  // only the logo fades
  }
  // `pause` and `resume` leave the title timer alone: nothing in the title idles on its own.
  w.title().resume();
  w.run(500);
  EXPECT_FLOAT_EQ(w.turn(1), frozen[0]);

  const int scrapes = w.plays("scrapeturn");
  w.title().popTitleLogo("down");
  w.run(250);
  EXPECT_NEAR(w.logo().alpha, 0.505f, 0.04);
  w.run(250 + 1000 - 500);
  EXPECT_EQ(w.plays("scrapeturn"), scrapes + 1);
  EXPECT_NEAR(w.logo().alpha, 1.0f, 1e-4);
  EXPECT_TRUE(w.title().titleturning());
  EXPECT_FLOAT_EQ(w.turn(1), frozen[0] - 10);
  EXPECT_FLOAT_EQ(w.turn(4), frozen[3] + 10);

  w.title().pause();
  w.run(1000);
  EXPECT_FLOAT_EQ(w.turn(1), frozen[0] - 20);
}

// An idle motion that a child of the title holds stops with `pause` and goes on with `resume`.
TEST(Scanim, PauseHoldsTheIdleMotionOfATitleChildAndResumeFreesIt) {
  TitleWorld w;
  pf::Image& gem = w.title().titlegroup()->add<pf::Image>("menuscreen/jewels.png", 20, 20);
  w.game->animate().spin(gem, gem, 5, 200);
  w.run(450);
  EXPECT_FLOAT_EQ(gem.rotation, 10);
  w.title().pause();
  w.run(1000);
  EXPECT_FLOAT_EQ(gem.rotation, 10);
  w.title().resume();
  w.run(1000);
  EXPECT_GE(gem.rotation, 30);
}

TEST(Scanim, FirstLogoDownWhileTurningJustGoesOn) {
  TitleWorld w;
  w.run(500);
  w.title().popTitleLogo("down");
  w.run(500);
  EXPECT_FLOAT_EQ(w.turn(1), -10);
}

TEST(Scanim, FadeInBringsBothGroupsUpInOneSecondIntoTheCallersList) {
  TitleWorld w;
  pf::TransitionList list;
  w.title().fadein(list);
  EXPECT_EQ(list.activeCount(), 2u);
  w.run(500);
  EXPECT_NEAR(w.title().backdropgroup()->alpha, 0.505f, 0.03);
  w.run(520);
  EXPECT_FLOAT_EQ(w.title().backdropgroup()->alpha, 1);
  EXPECT_FLOAT_EQ(w.title().titlegroup()->alpha, 1);
  EXPECT_EQ(list.activeCount(), 0u);
}

// The picture overhangs the content area, so the screens of phones and tablets of other
// shapes (3:4, 9:19.5) show it in their bars.
TEST(Scanim, BackdropFillsWindowsOfOtherShapes) {
  TitleWorld w;
  pf::TransitionList list;
  w.title().fadein(list);
  w.run(1100);
  testing_support::TempDir dir("shot");
  struct Window {
    int w, h;
  };
  for (Window win : {Window{320, 480}, Window{360, 480}, Window{270, 585}}) {
    SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
    const std::string file = dir.file("bg.png");
    ASSERT_TRUE(w.rt->screenshot(file, win.w, win.h));
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int unlit = 0;
    for (int y = 0; y < s->h; y += 4)
      for (int x = 0; x < s->w; x += 4) {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        if (p[3] < 250 || p[0] + p[1] + p[2] < 30) ++unlit;
      }
    EXPECT_EQ(unlit, 0);
    SDL_FreeSurface(s);
  }
}

}  // namespace
