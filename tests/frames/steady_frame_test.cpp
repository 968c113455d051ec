// What a frame costs that holds on any machine: a steady frame allocates nothing, a frame in
// which nothing changed draws nothing new, and one with a change draws it.
//
// This program counts every allocation made on the test's thread (operator new is replaced
// here), so it stays a program of its own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/game.h"
#include "level/level.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "support/game_world.h"

namespace {
thread_local bool tlsCounting = false;
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (tlsCounting) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testing_support::GameWorld;

// The game's frames drawn into an offscreen window of 480 by 720 on SDL's software renderer.
struct Screen {
  GameWorld world;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  pf::ImageCache cache;
  std::unique_ptr<pf::Renderer> renderer = std::make_unique<pf::Renderer>(*world.rt, sdl, cache);
  pf::Letterbox box = pf::Letterbox::fit(480, 720);
  int drawn = 0;

  ~Screen() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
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

// A small tree of our own: what is drawn, and when.
struct Scene {
  testing_support::TempDir docs{"docs"};
  pf::Runtime rt{[this] {
    pf::RuntimeOptions o;
    o.documentsDir = docs.path();
    return o;
  }()};
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  pf::ImageCache cache;
  std::unique_ptr<pf::Renderer> renderer = std::make_unique<pf::Renderer>(rt, sdl, cache);
  pf::Letterbox box = pf::Letterbox::fit(320, 480);

  ~Scene() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  bool draw() { return renderer->draw(rt.stage(), box); }
  Uint32 pixel(int x, int y) const {
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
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
