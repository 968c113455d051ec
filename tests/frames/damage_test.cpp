// A frame that differs from the last is drawn again only where it differs. Whatever is drawn
// that way must leave the window exactly as a frame drawn whole would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "app/game.h"
#include "level/play/level.h"
#include "level/rules/move_finder.h"
#include "platform/backend.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "support/game_world.h"
#include "support/headless.h"
#include "support/image_files.h"

namespace {

// What a frame is drawn with: SDL's software renderer on a surface (drawing only what
// changed, as it is asked to here), the game's own rasterizer on a surface, or the OpenGL
// renderer on an offscreen window.
enum class Kind { SdlSoftware, Raster, Gl };

struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  pf::ImageCache cache;
  std::unique_ptr<pf::Renderer> renderer;
  pf::Letterbox box;
  int w, h;
  bool drew = false;  // what the last compared frame drew
  long area = 0;

  Target(pf::Runtime& rt, int width, int height, Kind kind) : box(pf::Letterbox::fit(width, height)), w(width), h(height) {
    if (kind == Kind::Gl) {
      window = SDL_CreateWindow("frames", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
      if (window) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      SDL_RendererInfo info;
      if (sdl && (SDL_GetRendererInfo(sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
        SDL_DestroyRenderer(sdl);
        sdl = nullptr;
      }
    } else {
      // The rasterizer draws on what a window's surface is on X: 32-bit XRGB, without alpha.
      surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kind == Kind::Raster ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGBA32);
      if (kind == Kind::SdlSoftware) sdl = SDL_CreateSoftwareRenderer(surface);
    }
    if (kind == Kind::Raster) renderer = std::make_unique<pf::Renderer>(rt, pf::surfaceRaster(surface, true), cache);
    else if (sdl) renderer = std::make_unique<pf::Renderer>(rt, sdl, cache, true);
  }
  ~Target() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
  }
  bool draw(pf::Runtime& rt) { return renderer->draw(rt.stage(), box); }
  std::vector<Uint32> pixels() const {
    std::vector<Uint32> out;
    renderer->backend().read(out);
    return out;
  }
  long redrawnArea() const {
    long a = 0;
    for (const SDL_Rect& r : renderer->redrawn()) a += static_cast<long>(r.w) * r.h;
    return a;
  }
  // Draws the frame (only where it changed), then the same frame whole, and tells how many
  // pixels differ between the two. (Frames that change all over, drawn straight to the
  // window, may differ from those drawn through the kept frame at the edges of shapes, by the
  // way OpenGL fills a texture; only frames drawn in part are compared.)
  long drawAndCompare(pf::Runtime& rt) {
    drew = draw(rt);
    area = redrawnArea();
    std::vector<Uint32> part = pixels();
    renderer->invalidate();
    draw(rt);
    std::vector<Uint32> whole = pixels();
    long differ = 0;
    for (std::size_t i = 0; i < part.size(); ++i) differ += part[i] != whole[i];
    return differ;
  }
};

struct Small {
  testing_support::TempDir docs{"docs"};
  pf::Runtime rt{[this] {
    pf::RuntimeOptions o;
    o.documentsDir = docs.path();
    return o;
  }()};
  // A box of w by h centred at (x, y), in one colour.
  pf::Rect& rect(float w, float h, float x, float y, float r, float g, float b) {
    pf::Rect& out = rt.stage().add<pf::Rect>(w, h);
    out.x = x;
    out.y = y;
    out.setFillColor(r, g, b);
    return out;
  }
};

class EachSurface : public ::testing::TestWithParam<Kind> {};

TEST_P(EachSurface, OnlyTheBoxesOfWhatChangedAreDrawnAgain) {
  Small s;
  Target t(s.rt, 320, 480, GetParam());
  pf::Rect& ground = s.rect(320, 480, 160, 240, 0.1f, 0.3f, 0.2f);
  pf::Rect& a = s.rect(20, 20, 50, 50, 1, 1, 1);
  pf::Circle& b = s.rt.stage().add<pf::Circle>(10);
  b.x = 250;
  b.y = 400;
  b.alpha = 0.5f;
  ASSERT_TRUE(t.draw(s.rt));
  EXPECT_EQ(t.redrawnArea(), 320L * 480) << "the first frame is drawn whole";

  struct Step {
    const char* what;
    std::function<void()> apply;
    long most;  // the area drawn again, at most
  } steps[] = {
      {"a square moved a little", [&] { a.x += 3; }, 30L * 30},
      {"a half-clear circle recoloured", [&] { b.setFillColor(1, 0, 0); }, 26L * 26},
      {"both changed, far apart", [&] { a.y += 2; b.y -= 2; }, 30L * 30 + 28L * 28},
      {"a square added", [&] { s.rt.stage().add<pf::Rect>(8, 8).x = 100; }, 12L * 12},
      {"the square removed", [&] { s.rt.stage().child(s.rt.stage().numChildren())->removeSelf(); }, 12L * 12},
      {"one drawn under the others", [&] { s.rt.stage().add<pf::Rect>(8, 8).toBack(); }, 12L * 12},
      // A position that is not a number gives no box to trust: the window is drawn again.
      {"a square at no position", [&] { a.x = std::nanf(""); }, 320L * 480},
      {"the square back in place", [&] { a.x = 60; }, 320L * 480},
  };
  for (auto& st : steps) {
    st.apply();
    EXPECT_EQ(t.drawAndCompare(s.rt), 0) << st.what << ": the same as drawn whole";
    EXPECT_TRUE(t.drew) << st.what;
    EXPECT_GT(t.area, 0) << st.what;
    EXPECT_LE(t.area, st.most) << st.what;
  }
  a.x = 200;  // half the window and more changes: drawn whole
  ground.setFillColor(0.5f, 0.5f, 0.5f);
  ASSERT_TRUE(t.draw(s.rt));
  EXPECT_EQ(t.redrawnArea(), 320L * 480);
}

// Frames drawn by two renderers: one only where they change (and what has not changed from its
// records), the other whole each time from the whole tree (its records only checked).
struct Twins {
  Target part, whole;
  Twins(pf::Runtime& rt, int w, int h) : part(rt, w, h, Kind::Raster), whole(rt, w, h, Kind::Raster) {
    whole.renderer->checkRecords(true);
  }
  // Pixels that differ between the two for this frame (-1: the one drawn in part drew nothing).
  long frame(pf::Runtime& rt) {
    const bool drew = part.draw(rt);
    whole.renderer->invalidate();
    whole.draw(rt);
    if (!drew) return -1;
    const std::vector<Uint32> a = part.pixels(), b = whole.pixels();
    long differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
  }
};

// Where the first triangles of the frame stay the same while a piece on top pulses, a picture of
// them round the pulse stands in for them, and the frames still come out as drawn whole: also
// once one of them changes and the picture is made again, and when something moves elsewhere.
TEST(PartialRedraw, APictureOfTheStillUnderlayerStandsInForItExactly) {
  Small s;
  Twins t(s.rt, 480, 720);
  s.rect(320, 480, 160, 240, 0.1f, 0.3f, 0.2f);
  std::vector<pf::Rect*> tiles;
  for (int i = 0; i < 40; ++i) {
    tiles.push_back(&s.rect(20, 20, 20 + 7.0f * static_cast<float>(i), 200 + 3.0f * static_cast<float>(i % 5), 0.9f, 0.8f, 0.1f));
    tiles.back()->alpha = 0.4f + 0.01f * static_cast<float>(i);
    tiles.back()->rotation = 10.0f * static_cast<float>(i);
  }
  pf::Circle& pulse = s.rt.stage().add<pf::Circle>(30);
  pulse.x = 150;
  pulse.y = 210;
  pulse.setFillColor(1, 0, 0, 0.7f);
  pf::Rect& far = s.rect(10, 10, 40, 420, 1, 1, 1);
  // Every shape is a fan of four triangles: the ground and the tiles make 164 of them.
  std::vector<std::size_t> under;
  for (int i = 0; i < 90; ++i) {
    if (i == 30) tiles[20]->y += 5;  // under the pulse: the picture goes, and is made again
    if (i == 70) far.x += 3;         // far from the pulse: drawn from black beside the picture
    pulse.xScale = pulse.yScale = 1 + 0.02f * static_cast<float>(i % 25);
    const long differ = t.frame(s.rt);
    EXPECT_EQ(differ, 0) << "frame " << i;
    if (differ) break;
    under.push_back(t.part.renderer->underTriangles());
  }
  ASSERT_EQ(under.size(), 90u);
  EXPECT_EQ(under[29], 164u) << "the ground and the tiles, still under the pulse";
  EXPECT_LE(under[30], 84u) << "at most what lies before the tile that moved";
  EXPECT_EQ(under[59], 164u) << "made again once all were still";
  const SDL_Rect area = t.part.renderer->underArea();
  EXPECT_LT(static_cast<long>(area.w) * area.h, 480L * 720 / 8) << "only round the pulse";
  // Once nothing has moved for a second, the picture is let go.
  EXPECT_EQ(t.frame(s.rt), -1) << "nothing changed";
  EXPECT_GT(t.part.renderer->underTriangles(), 0u);
  s.rt.advance(1100);
  EXPECT_EQ(t.frame(s.rt), -1);
  EXPECT_EQ(t.part.renderer->underTriangles(), 0u) << "a screen at rest keeps no second copy of its underlayer";
}

// A group that has not changed is drawn again from the record of its last drawing, without
// visiting what is under it, and a frame in which nothing changed is known without drawing any
// of it; the frames are still the ones drawn from the whole tree. A change that marks nothing
// (particles moved by hand, not by their system) is what the check finds.
TEST(PartialRedraw, WhatHasNotChangedIsDrawnFromItsRecordExactly) {
  Small s;
  Twins t(s.rt, 480, 720);
  pf::Group& still = s.rt.stage().add<pf::Group>();
  for (int i = 0; i < 30; ++i) {
    pf::Rect& r = still.add<pf::Rect>(12, 12);
    r.x = 20 + 9.0f * static_cast<float>(i);
    r.y = 100 + 5.0f * static_cast<float>(i % 4);
    r.rotation = 7.0f * static_cast<float>(i);
    r.setFillColor(0.2f, 0.5f, 0.9f, 0.8f);
  }
  pf::Group& moving = s.rt.stage().add<pf::Group>();
  pf::Circle& dot = moving.add<pf::Circle>(10);
  dot.y = 300;
  for (int i = 0; i < 20; ++i) {
    dot.x = 40 + 5.0f * static_cast<float>(i);
    if (i == 10) still.child(3)->y += 4;  // the still group changes once, and is drawn again
    const long differ = t.frame(s.rt);
    EXPECT_EQ(differ, 0) << "frame " << i;
    if (differ) break;
  }
  EXPECT_EQ(t.part.renderer->replayedGroups(), 18) << "the still group from its second frame on, but for its change";
  EXPECT_EQ(t.whole.renderer->recordsWrong(), 0);
  EXPECT_GT(t.whole.renderer->replayedGroups(), 0) << "records checked";
  const long unchanged = t.part.renderer->unchangedFrames();
  EXPECT_FALSE(t.part.draw(s.rt)) << "nothing changed";
  EXPECT_EQ(t.part.renderer->unchangedFrames(), unchanged + 1);

  testing_support::TempDir res("res");
  std::ofstream(res.file("spark.png"), std::ios::binary) << testsupport::imageFile(8, 8, testsupport::ImageKind::png);
  pf::ParticleSystem ps(s.rt);
  pf::ParticleType spark;
  spark.name = "spark";
  spark.images = {res.file("spark.png")};
  spark.lifeTime = 100000;
  ps.defineType(spark);
  ps.makeEmitter("e", 200, 400, 0, false, &moving);
  ps.attach("e", "spark", 100, 50, 0);
  ps.start("e");
  for (int i = 0; i < 5; ++i) {
    s.rt.step();
    ps.update();
    EXPECT_LE(t.frame(s.rt), 0) << "particles flying, frame " << i;
  }
  ASSERT_FALSE(ps.emitter("e")->particles.empty());
  EXPECT_EQ(t.whole.renderer->recordsWrong(), 0) << "the system's moves mark the emitter";
  ps.emitter("e")->particles.front().x += 30;
  t.frame(s.rt);
  EXPECT_GT(t.whole.renderer->recordsWrong(), 0);
}

INSTANTIATE_TEST_SUITE_P(PartialRedraw, EachSurface, ::testing::Values(Kind::SdlSoftware, Kind::Raster),
                         [](const auto& info) { return info.param == Kind::Raster ? "Raster" : "SdlSoftware"; });

// A game played through a level on the real art at the window's usual size: every frame drawn
// only where it changed matches the same frame drawn whole.
// The window's own renderer is OpenGL; offscreen, it needs no display (Mesa draws it).
struct OffscreenVideo {
  bool ok = SDL_VideoInit("offscreen") == 0;
  ~OffscreenVideo() {
    if (ok) SDL_VideoQuit();
  }
};

class EachWindow : public ::testing::TestWithParam<Kind> {};

TEST_P(EachWindow, APlayedLevelLooksAsIfEveryFrameWereDrawnWhole) {
  testing_support::GameWorld world;
  OffscreenVideo video;
  if (!video.ok) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  Target t(*world.rt, 480, 720, GetParam());
  if (!t.renderer) GTEST_SKIP() << "no OpenGL renderer offscreen: " << SDL_GetError();
  // Every group that would be drawn from its record is drawn from the tree as well, and the two
  // compared: the game's every change on the way marks what it changes.
  t.renderer->checkRecords(true);
  game::Level& level = world.game->level();
  level.jumpstart("3", 1);
  int compared = 0;
  auto frames = [&](int n, int every, const char* stage) {
    for (int i = 0; i < n; ++i) {
      world.rt->step();
      if (i % every != 0) {
        t.draw(*world.rt);
        continue;
      }
      long differ = t.drawAndCompare(*world.rt);
      if (!t.drew || t.area >= 480L * 720) continue;
      ++compared;
      EXPECT_EQ(differ, 0) << stage << ", frame " << i;
      if (differ) return;
    }
  };
  frames(60 * 3, 7, "the board falling in");
  // The objective panel's button, then the board alone.
  world.rt->injectTouch(pf::TouchPhase::Began, 160, 425);
  world.rt->step();
  world.rt->injectTouch(pf::TouchPhase::Ended, 160, 425);
  frames(60 * 2, 5, "the objective panel going");
  // Idle long enough for the hint to pulse: each frame's change is small.
  long redrawn = 0;
  int drawn = 0;
  for (int i = 0; i < 60 * 8; ++i) {
    world.rt->step();
    if (t.draw(*world.rt)) {
      ++drawn;
      redrawn += t.redrawnArea();
    }
  }
  ASSERT_GT(drawn, 0) << "the hint pulses";
  EXPECT_LT(redrawn / drawn, 480L * 720 / 10) << "an idle frame draws a tenth of the window at most";
  if (GetParam() == Kind::Raster) {
    EXPECT_GT(t.renderer->underTriangles(), 0u) << "under the pulsing pieces the board stays still";
    // The pulsing board, frame by frame, beside one drawn whole each time.
    Twins twins(*world.rt, 480, 720);
    for (int i = 0; i < 60 * 3; ++i) {
      world.rt->step();
      const long differ = twins.frame(*world.rt);
      EXPECT_LE(differ, 0) << "the hint pulsing, frame " << i;
      if (differ > 0) break;
    }
    EXPECT_GT(twins.part.renderer->underTriangles(), 0u);
    EXPECT_EQ(twins.whole.renderer->recordsWrong(), 0);
    EXPECT_GT(twins.part.renderer->replayedGroups(), 60 * 3 * 30) << "the board's still pieces drawn from their records";
  }
  frames(60, 3, "the hint pulsing");
  for (int move = 0; move < 3; ++move) {
    game::FoundMove m = game::findmove(level.cells(), level.boardsize());
    ASSERT_FALSE(m.hint.empty());
    const game::CandyPiece* piece = level.cells().at(m.cell).candy.get();
    ASSERT_NE(piece, nullptr);
    const pf::Point at = piece->localToContent(0, 0);
    const float step = static_cast<float>(level.returnboardconfig().xindent);
    const float dx = m.way == game::Way::right ? step : m.way == game::Way::left ? -step : 0;
    const float dy = m.way == game::Way::down ? step : m.way == game::Way::up ? -step : 0;
    world.rt->injectTouch(pf::TouchPhase::Began, at.x, at.y);
    world.rt->step();
    for (int i = 1; i <= 6; ++i)
      world.rt->injectTouch(pf::TouchPhase::Moved, at.x + dx * static_cast<float>(i) / 6, at.y + dy * static_cast<float>(i) / 6);
    world.rt->injectTouch(pf::TouchPhase::Ended, at.x + dx, at.y + dy);
    frames(60 * 3, 2, "a move and the board settling");
  }
  EXPECT_GT(compared, 50) << "frames drawn in part";
  EXPECT_GT(t.renderer->replayedGroups(), 10000) << "records checked";
  EXPECT_EQ(t.renderer->recordsWrong(), 0);
}

// The main menu at rest: its title turns over the still backdrop, and frames change over most
// of the window. The backdrop's picture stands in for it under the whole frame, and each frame
// is still the one drawn whole from nothing.
TEST(PartialRedraw, TheMenusTurningTitleIsDrawnOverAPictureOfTheBackdropExactly) {
  testing_support::GameWorld world;
  world.game->start();
  Twins twins(*world.rt, 480, 720);
  for (int i = 0; i < 60 * 9; ++i) {
    world.rt->step();
    if (i % 30 == 0) twins.frame(*world.rt);  // the splash and the menu's arrival
  }
  int drawn = 0;
  std::size_t under = 0;
  for (int i = 0; i < 60 * 3; ++i) {
    world.rt->step();
    const long differ = twins.frame(*world.rt);
    if (differ < 0) continue;
    ++drawn;
    EXPECT_EQ(differ, 0) << "frame " << i;
    if (differ) break;
    under = std::max(under, twins.part.renderer->underTriangles());
  }
  EXPECT_GE(drawn, 25) << "the title turns ten times a second";
  EXPECT_EQ(twins.whole.renderer->recordsWrong(), 0);
  EXPECT_GT(under, 0u) << "the backdrop's picture stood in for it";
  const SDL_Rect area = twins.part.renderer->underArea();
  EXPECT_EQ(static_cast<long>(area.w) * area.h, 480L * 720) << "under the whole frame";
}

// On a window's surface: each frame shown where it was drawn, and a window made larger gets a
// new surface, drawn whole at once.
TEST(Raster, AWindowsSurfaceIsDrawnAndDrawnWholeAgainWhenResized) {
  Small s;
  OffscreenVideo video;
  if (!video.ok) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("raster", 0, 0, 320, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr);
  std::unique_ptr<pf::Backend> backend = pf::windowRaster(window, true);
  if (!backend) {
    SDL_DestroyWindow(window);
    GTEST_SKIP() << "the offscreen window's surface is not 32-bit";
  }
  {
    pf::ImageCache cache;
    pf::Renderer r(s.rt, std::move(backend), cache);
    s.rect(320, 480, 160, 240, 1, 0, 0);
    pf::Rect& spot = s.rect(10, 10, 50, 50, 0, 1, 0);
    auto at = [&](int x, int y) {
      std::vector<Uint32> px;
      EXPECT_TRUE(r.backend().read(px));
      int w = 0, h = 0;
      r.backend().outputSize(w, h);
      return px.at(static_cast<std::size_t>(y * w + x)) & 0x00ffffffu;
    };
    for (const auto& [w, h, moved] : {std::tuple{320, 480, false}, std::tuple{320, 480, true}, std::tuple{640, 480, false}}) {
      if (moved) spot.x += 100;
      if (w != 320) SDL_SetWindowSize(window, w, h);
      int ow = 0, oh = 0;
      ASSERT_TRUE(r.backend().outputSize(ow, oh));
      EXPECT_EQ(ow, w);
      ASSERT_TRUE(r.draw(s.rt.stage(), pf::Letterbox::fit(ow, oh)));
      r.backend().present(r.redrawn());
      const pf::Letterbox box = pf::Letterbox::fit(ow, oh);
      const int sx = static_cast<int>(box.offsetX + spot.x * box.scale), sy = static_cast<int>(box.offsetY + spot.y * box.scale);
      EXPECT_EQ(at(sx, sy), 0x0000ff00u) << w << "x" << h << (moved ? ", moved" : "");
      EXPECT_EQ(at(static_cast<int>(box.offsetX) + 5, 400), 0x000000ffu) << w << "x" << h;
      long area = 0;
      for (const SDL_Rect& b : r.redrawn()) area += static_cast<long>(b.w) * b.h;
      if (moved) {
        EXPECT_LT(area, 40L * 40) << "only round the spot";
      } else {
        EXPECT_EQ(area, static_cast<long>(w) * h) << "drawn whole";
      }
    }
  }
  SDL_DestroyWindow(window);
}

// The game's own rasterizer draws a level as OpenGL does, to within the rounding of its
// filtering and of shapes' edges: its still layers (the translucent tiles) from their cached
// textures too.
TEST(Raster, ALevelLooksAsOnOpenGl) {
  testing_support::GameWorld world;
  OffscreenVideo video;
  if (!video.ok) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Target gl(*world.rt, 480, 720, Kind::Gl);
  if (!gl.renderer) GTEST_SKIP() << "no OpenGL renderer offscreen: " << SDL_GetError();
  Target own(*world.rt, 480, 720, Kind::Raster);
  world.game->level().jumpstart("3", 1);
  for (int i = 0; i < 60 * 3; ++i) world.rt->step();
  world.rt->injectTouch(pf::TouchPhase::Began, 160, 425);
  world.rt->step();
  world.rt->injectTouch(pf::TouchPhase::Ended, 160, 425);
  for (int i = 0; i < 60 * 2; ++i) {
    world.rt->step();
    gl.draw(*world.rt);
    own.draw(*world.rt);
  }
  gl.renderer->invalidate();
  own.renderer->invalidate();
  ASSERT_TRUE(gl.draw(*world.rt));
  ASSERT_TRUE(own.draw(*world.rt));
  const std::vector<Uint32> a = gl.pixels(), b = own.pixels();
  ASSERT_EQ(a.size(), b.size());
  long long total = 0;
  long far = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 24; c += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> c) & 255) - static_cast<int>((b[i] >> c) & 255));
      total += d;
      far += d > 64;
    }
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(a.size() * 3), 2.0);
  EXPECT_LT(far, static_cast<long>(a.size() / 200)) << "under half a percent of pixels differ much";
}

// The window's two renderers: OpenGL where a graphics device draws, the game's own elsewhere.
INSTANTIATE_TEST_SUITE_P(PartialRedraw, EachWindow, ::testing::Values(Kind::Gl, Kind::Raster),
                         [](const auto& info) { return info.param == Kind::Raster ? "Raster" : "OpenGL"; });

}  // namespace
