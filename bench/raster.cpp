// The game's rasterizer drawing a 480 x 720 frame: the kept backdrop alone, a full board over
// it, and a burst of particles.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster.h"

namespace {

constexpr int kW = 480, kH = 720;
// Two triangles that share the diagonal from corner 0 to corner 2. They cover the rectangle only
// if the four vertices go round its edge in order, as quad() and the particle loop list them.
const int kQuad[6] = {0, 1, 2, 0, 2, 3};

// A canvas and the rasterizer that draws on it. The canvas gets its size and pixels before it
// becomes the target, and it is not cleared between passes, so each pass draws over the last one's
// result.
struct Frame {
  pf::Raster raster{*pf::PixelLayout::of(SDL_PIXELFORMAT_ARGB8888)};
  pf::Picture canvas;
  Frame() {
    canvas.w = kW;
    canvas.h = kH;
    canvas.px.assign(static_cast<std::size_t>(kW) * kH, 0);
    raster.target(pf::Raster::canvas(canvas));
  }
  // A picture from fn(x, y) giving R, G, B, A.
  template <class F>
  pf::Picture picture(int w, int h, F fn) {
    std::vector<std::uint8_t> b(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) fn(x, y, &b[(y * w + x) * 4]);
    }
    return raster.picture(b.data(), w, h, w * 4);
  }
};

std::vector<SDL_Vertex> quad(float x0, float y0, float x1, float y1, SDL_Color c = {255, 255, 255, 255}) {
  return {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
}

// Opaque everywhere, with colours that wrap at 256: the pixel at x = 300, y = 700 gets red 44,
// green 188 and blue 232.
pf::Picture backdrop(Frame& f) {
  return f.picture(kW, kH, [](int x, int y, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(x);
    p[1] = static_cast<std::uint8_t>(y);
    p[2] = static_cast<std::uint8_t>(x + y);
    p[3] = 255;
  });
}

void drawBackdrop(Frame& f, const pf::Picture& pic) {
  auto q = quad(0, 0, kW, kH);
  f.raster.geometry(&pic, SDL_BLENDMODE_BLEND, q.data(), 4, kQuad, 6);
}

void BM_Backdrop(benchmark::State& state) {
  Frame f;
  pf::Picture pic = backdrop(f);
  for (auto _ : state) {
    drawBackdrop(f, pic);
    benchmark::DoNotOptimize(f.canvas.px.data());
  }
}
BENCHMARK(BM_Backdrop)->Unit(benchmark::kMillisecond);

// 8 x 8 cells of 60 pixels from y = 120: an opaque tile in each, and a piece of 54 x 54 with
// clear corners drawn half as big again over it, smooth.
void BM_Board(benchmark::State& state) {
  Frame f;
  pf::Picture back = backdrop(f);
  pf::Picture tile = f.picture(54, 54, [](int x, int y, std::uint8_t* p) {
    p[0] = 40;
    p[1] = static_cast<std::uint8_t>(60 + x);
    p[2] = static_cast<std::uint8_t>(90 + y);
    p[3] = 255;
  });
  pf::Picture piece = f.picture(54, 54, [](int x, int y, std::uint8_t* p) {
    const double dx = x + 0.5 - 27, dy = y + 0.5 - 27, d = std::sqrt(dx * dx + dy * dy);
    p[0] = static_cast<std::uint8_t>(200 - x);
    p[1] = static_cast<std::uint8_t>(100 + y);
    p[2] = 50;
    // Clear beyond 27 pixels from the centre, solid within 25, and a ramp between them that stays
    // below 255: a distance of 26 gives 127.
    p[3] = d > 27 ? 0 : (d > 25 ? static_cast<std::uint8_t>((27 - d) * 127) : 255);
  });
  std::vector<std::vector<SDL_Vertex>> tiles, pieces;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const float x = c * 60.f, y = 120 + r * 60.f;
      tiles.push_back(quad(x + 3, y + 3, x + 57, y + 57));
      // 81 pixels wide, so a piece reaches 10.5 past its cell on each side. In the first column it
      // starts at x = -10.5 and in the last it ends at 490.5, both outside the canvas.
      pieces.push_back(quad(x + 30 - 40.5f, y + 30 - 40.5f, x + 30 + 40.5f, y + 30 + 40.5f));
    }
  }
  f.raster.smooth(true);
  for (auto _ : state) {
    drawBackdrop(f, back);
    // All tiles go down before the first piece, because a tile drawn later would cover the edge of
    // a piece reaching in from the next cell.
    for (const auto& q : tiles) f.raster.geometry(&tile, SDL_BLENDMODE_BLEND, q.data(), 4, kQuad, 6);
    for (const auto& q : pieces) f.raster.geometry(&piece, SDL_BLENDMODE_BLEND, q.data(), 4, kQuad, 6);
    benchmark::DoNotOptimize(f.canvas.px.data());
  }
}
BENCHMARK(BM_Board)->Unit(benchmark::kMillisecond);

// 200 soft round particles of 24 x 24, each turned and tinted, half added and half blended.
void BM_Particles(benchmark::State& state) {
  Frame f;
  pf::Picture spark = f.picture(24, 24, [](int x, int y, std::uint8_t* p) {
    const double dx = x + 0.5 - 12, dy = y + 0.5 - 12, d = std::sqrt(dx * dx + dy * dy);
    p[0] = p[1] = p[2] = 255;
    // Fades evenly from the centre to nothing at 12 pixels: a distance of 6 gives 127.
    p[3] = d >= 12 ? 0 : static_cast<std::uint8_t>(255 * (1 - d / 12));
  });
  // The fixed seed gives the smooth and the plain run the same particles, so their times can be
  // compared.
  std::mt19937 rng(5);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<std::vector<SDL_Vertex>> sparks;
  for (int i = 0; i < 200; ++i) {
    // Centres keep 20 pixels from the canvas edge and corners reach about 17, so no particle is
    // cut off at any angle.
    const double cx = uni(20, kW - 20), cy = uni(20, kH - 20), a = uni(0, 6.28);
    const SDL_Color c{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 255,
                      static_cast<std::uint8_t>(uni(100, 255))};
    std::vector<SDL_Vertex> q;
    for (int k = 0; k < 4; ++k) {
      // Corners lie a quarter turn apart at half the diagonal, 12 times the root of 2, which keeps
      // the sides at 24. With a = 0 the first corner is at (+12, +12) from the centre.
      const double t = a + k * M_PI / 2 + M_PI / 4;
      q.push_back({{static_cast<float>(cx + 12 * std::sqrt(2.0) * std::cos(t)),
                    static_cast<float>(cy + 12 * std::sqrt(2.0) * std::sin(t))},
                   c,
                   {k == 1 || k == 2 ? 1.f : 0.f, k >= 2 ? 1.f : 0.f}});
    }
    sparks.push_back(std::move(q));
  }
  f.raster.smooth(state.range(0) != 0);
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      f.raster.geometry(&spark, i % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, sparks[i].data(), 4, kQuad, 6);
    }
    benchmark::DoNotOptimize(f.canvas.px.data());
  }
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
