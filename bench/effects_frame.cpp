// One frame of a busy board: every burst pool running all three of its emitters, two bolts
// and a line piece's beam over a level, updated and drawn by the game's own rasterizer (the
// window's where no graphics device draws), by the OpenGL renderer (the window's where one does;
// on an offscreen window, each frame waiting for the drawing to finish), or by SDL's software
// renderer, for comparison.
//
// The effects restart every half second (the bursts' emission and early flight, when the
// most particles fly), so each frame measured is one of that busy stretch; the frame that
// restarts them also makes the bolts' 320 lines and the beam.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game.h"
#include "level/play/level.h"
#include "level/fx/particles.h"
#include "level/fx/sp_effects.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/runtime.h"

namespace {

constexpr int kCycleFrames = 30;

struct Scene {
  std::string docs;
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;
  SDL_Surface* surface = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<pf::ImageCache> cache;
  std::unique_ptr<pf::Renderer> renderer;
  pf::Letterbox box;
  int frame = 0;
  bool effects = true;
  bool redraw = false;  // draw every frame, even one the same as the last

  Scene(int width, int height, bool effects, bool redraw, int with) : effects(effects), redraw(redraw) {
    docs = (std::filesystem::temp_directory_path() / ("pirrowen-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(docs);
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs;
    o.seed = 5;
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
    game->level().jumpstart("3", 5);
    // The objective panel's button once it is in, then the board falls in and settles.
    rt->advance(3000);
    rt->injectTouch(pf::TouchPhase::Began, 160, 425);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, 160, 425);
    rt->advance(4000);
    cache = std::make_unique<pf::ImageCache>();
    if (with == 1) {
      static const bool video = SDL_VideoInit("offscreen") == 0;
      if (video) window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
      if (window) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    } else {
      // The window's surface on X is 32-bit XRGB.
      surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, with == 0 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGBA32);
      if (with == 2) sdl = SDL_CreateSoftwareRenderer(surface);
    }
    if (with == 0 && surface) renderer = std::make_unique<pf::Renderer>(*rt, pf::surfaceRaster(surface, true), *cache);
    else if (sdl) renderer = std::make_unique<pf::Renderer>(*rt, sdl, *cache);
    if (!renderer) return;
    box = pf::Letterbox::fit(width, height);
  }
  ~Scene() {
    renderer.reset();
    cache.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    game.reset();
    rt.reset();
    std::filesystem::remove_all(docs);
  }

  pf::Point at(int cell) {
    game::CandyPiece* p = game->level().cells().at(cell).candy.get();
    return p ? p->localToContent(0, 0) : pf::Point{160, 240};
  }

  // Every pool's three emitters, two bolts across the board and a row's beam.
  void trigger() {
    game::Particles& fx = game->particles();
    for (pf::Emitter* e : fx.system().emitters()) {
      e->particles.clear();
      e->emitting = false;
    }
    int cell = 12;
    for (const char* pool : game::Particles::kPools)
      for (int i = 0; i < game::Particles::kPoolSize; ++i, cell += 7) {
        const pf::Point p = at(cell);
        fx.spawnparticle(pool, 0, p.x, p.y);
      }
    game::Level& level = game->level();
    pf::Group* bolts = level.lightninggroup();
    bolts->clear();
    game::SpEffects& sp = game->spEffects();
    const pf::Point a = at(20), b = at(75), c = at(30), d = at(58);
    sp.drawLightning(a.x, a.y, b.x, b.y, 20, 1, 1, 1, 1, false, *bolts);
    sp.drawLightning(c.x, c.y, d.x, d.y, 20, 1, 1, 1, 2, false, *bolts);
    sp.dolightninglines(40, "lineh", level.lightningtimers(), level.returnboardconfig(), level.tilesgroup(),
                        level.piecesgroup());
  }

  int drawn = 0;
  void step() {
    if (effects && frame++ % kCycleFrames == 0) trigger();
    rt->step();
    if (redraw) renderer->invalidate();
    drawn += renderer->draw(rt->stage(), box);
    if (window) {
      // Waits for the GL driver to finish the frame.
      Uint32 px = 0;
      SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    }
  }

  std::size_t particles() {
    std::size_t n = 0;
    for (pf::Emitter* e : game->particles().system().emitters()) n += e->particles.size();
    return n;
  }
};

void BM_BusyBoardFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0,
              state.range(3) != 0, static_cast<int>(state.range(4)));
  if (!scene.renderer) {
    state.SkipWithError("no renderer (OpenGL offscreen needs Mesa's EGL)");
    return;
  }
  // One warm-up cycle loads every texture.
  for (int i = 0; i < kCycleFrames; ++i) scene.step();
  std::size_t particles = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    scene.step();
    particles += scene.particles();
    ++frames;
  }
  state.counters["drawn"] = benchmark::Counter(static_cast<double>(scene.drawn) / static_cast<double>(frames + kCycleFrames));
  state.counters["particles"] = benchmark::Counter(static_cast<double>(particles) / static_cast<double>(frames));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.SetLabel(scene.effects ? "busy board: update and draw per frame" : "the same board without effects");
}

// Window width, height, whether the effects run (0: the bare board, for comparison), whether
// every frame is drawn whole (1), or only where it differs from the last (0, as the window
// does), and what draws (0: the game's rasterizer, 1: OpenGL, 2: SDL's software renderer).
BENCHMARK(BM_BusyBoardFrame)
    ->ArgNames({"w", "h", "effects", "redraw", "with"})
    ->Args({320, 480, 1, 0, 0})
    ->Args({320, 480, 0, 0, 0})
    ->Args({480, 720, 1, 0, 0})
    ->Args({480, 720, 0, 0, 0})
    ->Args({480, 720, 1, 1, 0})
    ->Args({480, 720, 0, 1, 0})
    ->Args({480, 720, 1, 0, 1})
    ->Args({480, 720, 0, 0, 1})
    ->Args({480, 720, 1, 1, 1})
    ->Args({480, 720, 1, 0, 2})
    ->Args({480, 720, 1, 1, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
