// The rasterizer's exact bytes: every source (solid, gradient, nearest and bilinear pictures,
// plain, in one colour or in interpolated colours) under every blend mode, in four pixel
// layouts, over pictures stretched, shrunk, turned and read past their sides. The sums were
// taken from the one-pixel-at-a-time drawing; a faster drawing must give the same bytes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster.h"

using pf::Canvas;
using pf::Picture;
using pf::PixelLayout;
using pf::Raster;

namespace {

constexpr int kW = 61, kH = 47;   // odd sizes: spans start and end at every offset of a step
const int kQuad[6] = {0, 1, 2, 0, 2, 3};

enum class Kind { Solid, Gradient, Nearest, NearestTint, NearestShade, Bilinear, BilinearTint, BilinearShade };

// A picture with clear runs, opaque runs and translucent texels, some fully clear rows.
std::vector<std::uint8_t> texels(int w, int h, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> b(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &b[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(rng());
      const int band = (x / 3 + y / 4) % 4;
      p[3] = y == 2 ? 0 : band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint8_t>(rng());
    }
  }
  return b;
}

SDL_Vertex vert(double x, double y, SDL_Color c, double u, double v) {
  return SDL_Vertex{{float(x), float(y)}, c, {float(u), float(v)}};
}

// A quad centred on (cx, cy), half sizes hw x hh, turned by `turn`, reading u0..u1 x v0..v1.
std::vector<SDL_Vertex> quad(double cx, double cy, double hw, double hh, double turn, const SDL_Color c[4],
                             double u0 = 0, double v0 = 0, double u1 = 1, double v1 = 1) {
  const double cs = std::cos(turn), sn = std::sin(turn);
  const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  std::vector<SDL_Vertex> q;
  for (int k = 0; k < 4; ++k) q.push_back(vert(cx + dx[k] * cs - dy[k] * sn, cy + dx[k] * sn + dy[k] * cs, c[k], us[k], vs[k]));
  return q;
}

std::uint64_t fnv(std::uint64_t h, const std::vector<std::uint32_t>& px) {
  for (std::uint32_t p : px) {
    for (int k = 0; k < 4; ++k) {
      h ^= (p >> (8 * k)) & 255;
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

// Draws the scene of one kind in one mode on a canvas of random bytes; its pixels after each
// colour's pass, one after the other (a black pass under MOD would hide what came before).
std::vector<std::uint32_t> drawScene(std::uint32_t fmt, Kind kind, SDL_BlendMode mode, const SDL_Rect* clip) {
  Raster r(*PixelLayout::of(fmt));
  std::mt19937 rng(7);
  std::vector<std::uint8_t> bg(static_cast<std::size_t>(kW) * kH * 4);
  for (auto& b : bg) b = static_cast<std::uint8_t>(rng());
  Picture canvas = r.picture(bg.data(), kW, kH, kW * 4);
  const Picture tex = r.picture(texels(17, 13, 3).data(), 17, 13, 17 * 4);
  const Picture wide = r.picture(texels(40, 9, 5).data(), 40, 9, 40 * 4);
  r.target(Raster::canvas(canvas));
  r.clip(clip);

  const bool picture = kind != Kind::Solid && kind != Kind::Gradient;
  r.smooth(kind >= Kind::Bilinear);
  // The colours each quad is drawn in: plain white, one colour (translucent, opaque, clear,
  // the veil's 60% black) or a colour per corner.
  std::vector<std::vector<SDL_Color>> colours;
  const bool shade = kind == Kind::Gradient || kind == Kind::NearestShade || kind == Kind::BilinearShade;
  if (shade) {
    colours = {{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 200}},
               {{10, 200, 30, 90}, {250, 100, 5, 255}, {120, 120, 120, 33}, {0, 0, 0, 255}}};
  } else if (kind == Kind::Nearest || kind == Kind::Bilinear) {
    colours = {{{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
  } else {
    for (SDL_Color c : {SDL_Color{200, 120, 60, 170}, SDL_Color{90, 200, 255, 255}, SDL_Color{0, 0, 0, 153},
                        SDL_Color{255, 255, 255, 1}, SDL_Color{33, 66, 99, 0}}) {
      colours.push_back({c, c, c, c});
    }
  }
  struct Shape {
    double cx, cy, hw, hh, turn, u0, v0, u1, v1;
    bool wide;
  };
  const Shape shapes[] = {
      {20.25, 15.5, 12.75, 9.75, 0, 0, 0, 1, 1, false},             // 1.5 times the picture
      {30.5, 23.5, 8.5, 6.5, 0, 0, 0, 1, 1, false},                 // one texel a pixel, on whole pixels
      {40.1, 30.3, 14.0, 11.0, 0.5, 0, 0, 1, 1, false},             // turned and stretched
      {28.0, 20.0, 26.0, 18.0, 0.0, -0.4, -0.3, 1.5, 1.35, false},  // read well past every side
      {45.3, 12.7, 5.1, 3.9, -1.1, 0.1, 0.2, 0.9, 0.7, false},      // shrunk and turned
      {30.0, 38.0, 30.0, 6.75, 0.0, 0, 0, 1, 1, true},              // a wide strip, 0.75 of a texel a pixel
      {-3.0, 20.0, 12.0, 30.0, 0.2, 0, 0, 1, 1, false},             // over the canvas's left side
  };
  std::vector<std::uint32_t> passes;
  for (const auto& cs : colours) {
    for (const Shape& s : shapes) {
      auto q = quad(s.cx, s.cy, s.hw, s.hh, s.turn, cs.data(), s.u0, s.v0, s.u1, s.v1);
      r.geometry(picture ? (s.wide ? &wide : &tex) : nullptr, mode, q.data(), 4, kQuad, 6);
    }
    // A lone sliver and a triangle of three colours over most of the canvas.
    SDL_Vertex tri[3] = {vert(0.3, 0.7, cs[0], 0.0, 0.0), vert(60.2, 9.9, cs[1], 1.2, 0.1),
                         vert(17.7, 46.1, cs[2], 0.3, 1.1)};
    const int idx[3] = {0, 1, 2};
    r.geometry(picture ? &tex : nullptr, mode, tri, 3, idx, 3);
    SDL_Vertex sliver[3] = {vert(2.0, 44.0, cs[3], 0, 0), vert(59.0, 43.2, cs[3], 1, 0), vert(59.0, 44.4, cs[3], 1, 1)};
    r.geometry(picture ? &tex : nullptr, mode, sliver, 3, idx, 3);
    passes.insert(passes.end(), canvas.px.begin(), canvas.px.end());
  }
  return passes;
}

const char* kindName(Kind k) {
  static const char* names[] = {"solid", "gradient", "nearest", "nearest tinted", "nearest shaded",
                                "bilinear", "bilinear tinted", "bilinear shaded"};
  return names[static_cast<int>(k)];
}

TEST(RasterBytes, EverySourceAndModeGivesTheRecordedBytes) {
  const SDL_BlendMode modes[6] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD,
                                  SDL_BLENDMODE_MOD,  SDL_BLENDMODE_MUL,   Raster::screen()};
  const char* modeNames[6] = {"none", "blend", "add", "mod", "mul", "screen"};
  // Sums over the four layouts, by kind (rows) and mode (columns, in the order above).
  const std::uint64_t want[8][6] = {
      {0xdad6949fa5b872dull, 0x587759755f41303ull, 0x400099c21c9b8c1bull, 0x8888d8df0c59d805ull, 0xe789229906d195c5ull, 0x370b0f5db9a2b125ull},   // solid
      {0x16238fe17ad47e5dull, 0xb5e9d62d67fa6fcbull, 0x4625b555c51590e7ull, 0xbf47ec564003755ull, 0x8af750dfadcfc2c5ull, 0x5ef51f2206a2bd61ull},   // gradient
      {0x14ed359f540fd83dull, 0xfbfdaeab9b471035ull, 0xc9a6edd22436449ull, 0x6307510f7285569full, 0xb2b65dd69bd96067ull, 0x6998a9c84a30f021ull},   // nearest
      {0xbac61e9cc775897dull, 0x77587af1d6490807ull, 0x9fd5f252e81defe9ull, 0xf43aaff0e196dfdbull, 0x2cabc5cc2f348b27ull, 0x19e6f3dcf51fdefdull},   // nearest tinted
      {0x3c38805709d37a13ull, 0x16803442aa8368cdull, 0x405572749d470b65ull, 0x7006b321877ce343ull, 0xc356df8ba084a1ebull, 0x2cfc4446818ff1dbull},   // nearest shaded
      {0xb9248424c3cd4793ull, 0xc4dfe88715fb2275ull, 0x91fd4619807d0d3bull, 0x72c89e46969f8721ull, 0x1647f1036aa668bfull, 0xb09fb2cbd5f7740dull},   // bilinear
      {0x1e42d8c6384b2483ull, 0x771751568005fe85ull, 0x3bef4e8e94e5a80full, 0x9d32ff3632613fdfull, 0xcb308b3404b351a5ull, 0x4b2617a73a3ff34full},   // bilinear tinted
      {0x631a8747b8302ec1ull, 0x719601ae225df2f5ull, 0xf279dbdc94df3a53ull, 0xdca134c984b49165ull, 0x5888d50487ea0a77ull, 0xcc4e7b63ad70a095ull},   // bilinear shaded
  };
  for (int k = 0; k < 8; ++k) {
    for (int m = 0; m < 6; ++m) {
      std::uint64_t h = 0xCBF29CE484222325ull;
      for (std::uint32_t fmt : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_XRGB8888,
                                SDL_PIXELFORMAT_RGBA8888}) {
        h = fnv(h, drawScene(fmt, static_cast<Kind>(k), modes[m], nullptr));
      }
      EXPECT_EQ(h, want[k][m]) << kindName(static_cast<Kind>(k)) << " " << modeNames[m] << ": 0x" << std::hex << h;
    }
  }
}

// Spans cut by a clip at each offset within a step of pixels: the pixels inside are the
// frame's own.
TEST(RasterBytes, ClippedSpansStartingAnywhereGiveTheWholeFramesBytes) {
  const SDL_BlendMode modes[3] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_NONE};
  for (Kind kind : {Kind::Solid, Kind::Gradient, Kind::NearestTint, Kind::Bilinear, Kind::BilinearTint,
                    Kind::BilinearShade}) {
    for (SDL_BlendMode mode : modes) {
      SCOPED_TRACE(testing::Message() << kindName(kind) << " mode " << mode);
      const auto whole = drawScene(SDL_PIXELFORMAT_ARGB8888, kind, mode, nullptr);
      const SDL_Rect none{0, 0, 0, 0};
      const auto bg = drawScene(SDL_PIXELFORMAT_ARGB8888, kind, mode, &none);   // nothing drawn
      for (int x0 = 0; x0 < 9; ++x0) {
        const SDL_Rect c{x0, 3, 2 + 5 * x0, 40};
        const auto part = drawScene(SDL_PIXELFORMAT_ARGB8888, kind, mode, &c);
        int bad = 0;
        for (std::size_t i = 0; i < part.size(); ++i) {
          const int x = static_cast<int>(i % kW), y = static_cast<int>(i / kW % kH);
          const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
          bad += part[i] != (in ? whole[i] : bg[i]);
        }
        EXPECT_EQ(bad, 0) << "clip from x " << x0;
      }
    }
  }
}

}  // namespace
