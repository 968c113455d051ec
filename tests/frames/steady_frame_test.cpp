// What a frame costs that holds on any machine: a steady frame allocates nothing, a frame in
// which nothing changed draws nothing new, and one with a change draws it.
//
// This program counts every allocation made on the test's thread (operator new is replaced
// here), so it stays a program of its own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/game.h"
#include "level/play/level.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "support/game_world.h"

namespace {
thread_local bool tlsCounting = false;
std::atomic<long> allocations{0};
std::atomic<long> allocatedBytes{0};
}  // namespace

// The replaced operators pair malloc with free; g++ 12's optimiser, seeing the standard
// library's new inlined next to this delete, takes them for a mismatched pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  if (tlsCounting) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The libraries below (Mesa's shader compiler) also use the forms that give nullptr on failure;
// they are freed by the delete below, so they come from the same malloc.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (tlsCounting) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testing_support::GameWorld;

// The game's frames drawn on a surface of 480 by 720 by the game's own rasterizer, as on a
// window where no graphics device draws.
struct Screen {
  GameWorld world;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 720, 32, SDL_PIXELFORMAT_XRGB8888);
  pf::ImageCache cache;
  std::unique_ptr<pf::Renderer> renderer = std::make_unique<pf::Renderer>(*world.rt, pf::surfaceRaster(surface, true), cache);
  pf::Letterbox box = pf::Letterbox::fit(480, 720);
  int drawn = 0;

  ~Screen() {
    renderer.reset();
    SDL_FreeSurface(surface);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.rt->step();
      if (renderer->draw(world.rt->stage(), box)) ++drawn;
    }
  }
  // Allocations made over n frames.
  long counted(int n) {
    long before = allocations.load();
    tlsCounting = true;
    frames(n);
    tlsCounting = false;
    return allocations.load() - before;
  }
};

TEST(SteadyFrame, TheCountSeesAnAllocation) {
  long before = allocations.load();
  tlsCounting = true;
  auto p = std::make_unique<std::string>(100, 'x');
  tlsCounting = false;
  EXPECT_GT(allocations.load() - before, 0);
}

TEST(SteadyFrame, AnIdleBoardAllocatesNothing) {
  Screen s;
  s.world.game->level().jumpstart("3", 1);
  s.frames(60 * 4);  // the board falls in and settles
  EXPECT_EQ(s.counted(120), 0);
}

TEST(SteadyFrame, TheIdleMainMenuAllocatesNothing) {
  Screen s;
  s.world.game->start();
  s.frames(60 * 10);  // the splash, then the menu's arrival
  EXPECT_EQ(s.counted(120), 0);
}

TEST(SteadyFrame, ABoardWithNothingMovingIsDrawnOnce) {
  Screen s;
  s.world.game->level().jumpstart("3", 1);
  s.frames(60 * 4);
  s.drawn = 0;
  s.frames(30);
  // Whatever still moves on the board is drawn; a still board is not drawn again.
  int moving = s.drawn;
  s.drawn = 0;
  s.renderer->invalidate();
  s.frames(1);
  EXPECT_EQ(s.drawn, 1) << "an invalidated frame is drawn";
  EXPECT_LE(moving, 30);
}

// A small tree of our own: what is drawn, and when; on SDL's software renderer, or by the
// game's own rasterizer on what a window's surface is on X (32-bit XRGB, without alpha).
struct Scene {
  testing_support::TempDir docs{"docs"};
  pf::Runtime rt{[this] {
    pf::RuntimeOptions o;
    o.documentsDir = docs.path();
    return o;
  }()};
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  pf::ImageCache cache;
  std::unique_ptr<pf::Renderer> renderer;
  pf::Letterbox box = pf::Letterbox::fit(320, 480);
  std::vector<Uint32> read;

  explicit Scene(bool raster = false) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, raster ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGBA32);
    if (raster) {
      renderer = std::make_unique<pf::Renderer>(rt, pf::surfaceRaster(surface, true), cache);
    } else {
      sdl = SDL_CreateSoftwareRenderer(surface);
      renderer = std::make_unique<pf::Renderer>(rt, sdl, cache);
    }
  }
  ~Scene() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  bool draw() { return renderer->draw(rt.stage(), box); }
  // RGBA32.
  Uint32 pixel(int x, int y) {
    renderer->backend().read(read);
    return read[static_cast<std::size_t>(y * 320 + x)];
  }
};

TEST(UnchangedFrame, IsNotDrawnAgainUntilSomethingInItChanges) {
  Scene s;
  pf::Group& g = s.rt.stage().add<pf::Group>();
  pf::Rect& r = g.add<pf::Rect>(40, 40);
  r.x = 100;
  r.y = 100;
  r.setFillColor(1, 0, 0);
  EXPECT_TRUE(s.draw());
  EXPECT_FALSE(s.draw()) << "nothing changed";
  const Uint32 red = s.pixel(100, 100);

  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a child's colour", [&] { r.setFillColor(0, 1, 0); }},
      {"the group's position", [&] { g.x += 1; }},
      {"the group's alpha", [&] { g.alpha = 0.5f; }},
      {"a new child", [&] { g.add<pf::Circle>(5).x = 200; }},
      {"a child removed", [&] { g.child(g.numChildren())->removeSelf(); }},
      {"the order of children", [&] { r.toBack(); g.add<pf::Rect>(10, 10).toBack(); }},
      {"visibility", [&] { r.isVisible = false; }},
  };
  for (auto& c : changes) {
    c.apply();
    EXPECT_TRUE(s.draw()) << c.what;
    EXPECT_FALSE(s.draw()) << c.what << ", then nothing";
  }
  s.renderer->invalidate();
  EXPECT_TRUE(s.draw()) << "asked to draw (the window was exposed)";
  EXPECT_NE(s.pixel(100, 100), red);
}

TEST(UnchangedFrame, ChangesOutsideTheWindowOrInvisibleDrawNothing) {
  Scene s;
  pf::Rect& shown = s.rt.stage().add<pf::Rect>(40, 40);
  shown.x = 160;
  shown.y = 240;
  pf::Rect& away = s.rt.stage().add<pf::Rect>(40, 40);
  away.x = -500;
  pf::Rect& clear = s.rt.stage().add<pf::Rect>(40, 40);
  clear.alpha = 0;
  EXPECT_TRUE(s.draw());
  away.y += 30;     // still wholly off the window
  clear.x += 10;    // still transparent
  EXPECT_FALSE(s.draw());
  away.x = 100;     // now inside
  EXPECT_TRUE(s.draw());
}

}  // namespace

namespace {

// A still group over a good part of the window (an opaque panel of 240 by 300 with a few
// shapes on it) and a spinner outside it that changes every frame.
struct StillScene : Scene {
  pf::Group& back = rt.stage().add<pf::Group>();
  pf::Rect& ground;
  std::vector<pf::Rect*> tiles;
  pf::Rect& spinner = rt.stage().add<pf::Rect>(10, 10);
  explicit StillScene(bool raster, float groundW = 240, float groundH = 300)
      : Scene(raster), ground(back.add<pf::Rect>(groundW, groundH)) {
    ground.x = 160;
    ground.y = 240;
    ground.setFillColor(0.2f, 0.2f, 0.6f);
    for (int i = 0; i < 10; ++i) {
      pf::Rect& t = back.add<pf::Rect>(20, 20);
      t.x = 60 + 22 * static_cast<float>(i);
      t.y = 120;
      t.setFillColor(1, 1, 0);
      tiles.push_back(&t);
    }
    spinner.x = 300;
    spinner.y = 460;
  }
  int frames(int n) {
    int cached = 0;
    for (int i = 0; i < n; ++i) {
      spinner.rotation += 10;
      draw();
      cached = renderer->cachedGroups();
    }
    return cached;
  }
};

class CachedGroup : public ::testing::TestWithParam<bool> {};

TEST_P(CachedGroup, AStillGroupIsDrawnFromItsTextureAndRedrawnWhenItChanges) {
  StillScene s(GetParam());
  EXPECT_EQ(s.frames(5), 0) << "not still for long enough yet";
  const Uint32 before = s.pixel(60, 120), ground = s.pixel(160, 300);
  EXPECT_EQ(s.frames(60), 1);
  EXPECT_EQ(s.pixel(60, 120), before) << "the texture shows what the group showed";
  EXPECT_EQ(s.pixel(160, 300), ground);

  struct Change {
    const char* what;
    std::function<void()> apply;
    int x, y;  // a pixel that shows it
  } changes[] = {
      {"a tile's colour", [&] { s.tiles[0]->setFillColor(1, 0, 0); }, 60, 120},
      {"a tile moved", [&] { s.tiles[1]->y += 40; }, 82, 160},
      {"a tile hidden", [&] { s.tiles[2]->isVisible = false; }, 104, 120},
      {"a tile added",
       [&] {
         pf::Rect& t = s.back.add<pf::Rect>(20, 20);
         t.x = 160;
         t.y = 300;
       },
       160, 300},
  };
  for (auto& c : changes) {
    const Uint32 was = s.pixel(c.x, c.y);
    c.apply();
    EXPECT_EQ(s.frames(1), 0) << c.what << ": drawn as it is now";
    EXPECT_NE(s.pixel(c.x, c.y), was) << c.what << " shows at once";
    const Uint32 now = s.pixel(c.x, c.y);
    EXPECT_EQ(s.frames(60), 1) << c.what << ": cached again once still";
    EXPECT_EQ(s.pixel(c.x, c.y), now) << c.what;
  }

  // With a tile standing out above the ground the group no longer covers its box: no longer
  // opaque, it is drawn as it is, and cached again once the tile is back.
  const Uint32 was = s.pixel(126, 120);
  s.tiles[3]->y = 76;
  EXPECT_EQ(s.frames(60), 0);
  EXPECT_NE(s.pixel(126, 120), was);
  s.tiles[3]->y = 120;
  EXPECT_EQ(s.frames(60), 1);
  EXPECT_EQ(s.pixel(126, 120), was);
}

// A still group over most of the window gets no texture of its own: the window keeps the
// frame already, and under a small change the picture of the still first triangles stands in
// for it (a second window's worth of pixels for the group would be mostly the frame again).
TEST_P(CachedGroup, AGroupOverMostOfTheWindowIsLeftToTheFrame) {
  StillScene s(GetParam(), 320, 480);
  s.frames(1);
  const Uint32 tile = s.pixel(60, 120), ground = s.pixel(160, 300);
  EXPECT_EQ(s.frames(90), 0);
  EXPECT_EQ(s.pixel(60, 120), tile);
  EXPECT_EQ(s.pixel(160, 300), ground);
  if (GetParam()) {
    EXPECT_GT(s.renderer->underTriangles(), 0u) << "the still group under the spinner, as a picture";
  }
}

TEST_P(CachedGroup, AGroupThatDoesNotCoverItsBoxIsDrawnAsItIs) {
  StillScene s(GetParam());
  s.ground.removeSelf();  // the tiles alone leave gaps in their box
  s.frames(60);
  EXPECT_EQ(s.renderer->cachedGroups(), 0);
  EXPECT_EQ(s.pixel(60, 120) & 0x00ffffffu, 0x0000ffffu) << "the tile still shows, yellow";
}

TEST(CachedGroupLetGo, TheRestOfTheFrameStaysAsItWas) {
  // A still panel of 100 by 100 in a corner, over a ground of the whole window that is not a
  // group's, and a spinner.
  Scene s(true);
  pf::Rect& ground = s.rt.stage().add<pf::Rect>(320, 480);
  ground.x = 160;
  ground.y = 240;
  ground.setFillColor(0.2f, 0.2f, 0.6f);
  pf::Group& panel = s.rt.stage().add<pf::Group>();
  pf::Rect& back = panel.add<pf::Rect>(100, 100);
  back.x = back.y = 50;
  std::vector<pf::Rect*> tiles;
  for (int i = 0; i < 12; ++i) {
    tiles.push_back(&panel.add<pf::Rect>(6, 6));
    tiles.back()->x = 10 + 7 * static_cast<float>(i);
    tiles.back()->y = 50;
    tiles.back()->setFillColor(1, 1, 0);
  }
  pf::Rect& spinner = s.rt.stage().add<pf::Rect>(10, 10);
  spinner.x = 300;
  spinner.y = 460;
  auto frame = [&] {
    spinner.rotation += 10;
    s.draw();
  };
  for (int i = 0; i < 60; ++i) frame();
  ASSERT_EQ(s.renderer->cachedGroups(), 1);
  tiles[0]->setFillColor(1, 0, 0);
  frame();
  ASSERT_EQ(s.renderer->cachedGroups(), 0);
  // Drawn again where the panel's texture was and the spinner turned, not all over.
  long area = 0;
  for (const SDL_Rect& r : s.renderer->redrawn()) area += static_cast<long>(r.w) * r.h;
  EXPECT_GT(area, 0);
  EXPECT_LT(area, 2 * 110 * 110);
}

TEST_P(CachedGroup, TheWholeFrameIsNeverMadeATexture) {
  Scene s(GetParam());
  // Everything straight on the stage, nothing moving: only the stage itself could be cached.
  pf::Rect& ground = s.rt.stage().add<pf::Rect>(320, 480);
  ground.x = 160;
  ground.y = 240;
  for (int i = 0; i < 30; ++i) s.rt.stage().add<pf::Rect>(10, 10).x = 10.0f * static_cast<float>(i);
  for (int i = 0; i < 60; ++i) s.draw();
  EXPECT_EQ(s.renderer->cachedGroups(), 0) << "the frame kept on the window is that already";
}

// The game's rasterizer, counting the textures made to draw on (group textures).
class CountingTargets : public pf::Backend {
 public:
  CountingTargets(std::unique_ptr<pf::Backend> b, int& made) : b_(std::move(b)), made_(made) {}
  pf::Texture* create(int w, int h, bool target) override {
    made_ += target ? 1 : 0;
    return b_->create(w, h, target);
  }
  pf::Texture* fromSurface(SDL_Surface* s) override { return b_->fromSurface(s); }
  void update(pf::Texture* t, const SDL_Rect& part, const void* px, int pitch) override { b_->update(t, part, px, pitch); }
  void destroy(pf::Texture* t) override { b_->destroy(t); }
  int maxTextureSize() const override { return b_->maxTextureSize(); }
  bool outputSize(int& w, int& h) override { return b_->outputSize(w, h); }
  pf::Texture* target() const override { return b_->target(); }
  bool setTarget(pf::Texture* t) override { return b_->setTarget(t); }
  void clip(const SDL_Rect* r) override { b_->clip(r); }
  void clear(SDL_Color c) override { b_->clear(c); }
  void fill(const SDL_Rect& r, SDL_Color c) override { b_->fill(r, c); }
  void geometry(pf::Texture* t, SDL_BlendMode blend, const SDL_Vertex* v, int nv, const int* idx, int n) override {
    b_->geometry(t, blend, v, nv, idx, n);
  }
  bool read(std::vector<std::uint32_t>& px) override { return b_->read(px); }
  bool opaque() override { return b_->opaque(); }
  void copy(pf::Texture* t) override { b_->copy(t); }
  bool supports(SDL_BlendMode m) override { return b_->supports(m); }
  Keeping keeping() const override { return b_->keeping(); }
  bool plainShapes() const override { return b_->plainShapes(); }
  void finish() override { b_->finish(); }
  void present(const std::vector<SDL_Rect>& boxes) override { b_->present(boxes); }

 private:
  std::unique_ptr<pf::Backend> b_;
  int& made_;
};

TEST(CachedGroupRefused, AGroupRefusedAgainAndAgainIsTriedLessAndLessOften) {
  StillScene s(true);
  int made = 0;
  s.renderer = std::make_unique<pf::Renderer>(s.rt, std::make_unique<CountingTargets>(pf::surfaceRaster(s.surface, true), made), s.cache);
  s.ground.removeSelf();  // the tiles alone never cover their box
  // A tile changes every 40 frames: each time the group is still for long enough to be tried.
  for (int round = 0; round < 10; ++round) {
    s.tiles[0]->setFillColor(round % 2 ? 1.0f : 0.5f, 1, 0);
    s.frames(40);
  }
  EXPECT_EQ(s.renderer->cachedGroups(), 0);
  EXPECT_LE(made, 2) << "tried after its first two changes, then it waits longer than it stays still";
}

INSTANTIATE_TEST_SUITE_P(Renderers, CachedGroup, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Raster" : "SdlSoftware"; });

// On the game's own rasterizer a group's texture is made and found opaque where it lies:
// the frames that make it take no second window's worth of pixels (a backdrop's texture
// covers the whole window, and the window's surface is a third).
TEST(CachedGroupMemory, ItsTextureIsMadeWithoutACopyOfIt) {
  StillScene s(true);
  s.frames(5);
  const long before = allocatedBytes.load();
  tlsCounting = true;
  const int cached = s.frames(40);
  tlsCounting = false;
  ASSERT_EQ(cached, 1);
  EXPECT_LT(allocatedBytes.load() - before, 320 * 480 * 4);
}

}  // namespace
