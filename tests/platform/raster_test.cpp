// The game's rasterizer: coverage, colours, pictures, the blend modes against SDL's software
// renderer, and the exactness a partly redrawn frame depends on.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/raster.h"

using pf::Canvas;
using pf::Picture;
using pf::PixelLayout;
using pf::Raster;

namespace {

// The four bytes stand in memory as r, g, b, a. The raster's read() and the oracle's pixels()
// write straight into a vector of these, so the members' order and the lack of padding are part of
// the format.
struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// The defaults suit the two plain uses: white leaves a picture's texels unchanged when they are
// multiplied by the vertex colour, and the texture coordinates can stay at 0 when no picture is
// given.
SDL_Vertex vert(float x, float y, SDL_Color c = {255, 255, 255, 255}, float u = 0, float v = 0) {
  return SDL_Vertex{{x, y}, c, {u, v}};
}

// Two triangles over (x0, y0)-(x1, y1), the picture's whole area on it.
std::vector<SDL_Vertex> quad(float x0, float y0, float x1, float y1, SDL_Color c = {255, 255, 255, 255},
                             float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  // Corners go round from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
  // With kQuad this gives the upper right half (0, 1, 2) and the lower left half (0, 2, 3), which
  // share the diagonal from 0 to 2.
  return {vert(x0, y0, c, u0, v0), vert(x1, y0, c, u1, v0), vert(x1, y1, c, u1, v1), vert(x0, y1, c, u0, v1)};
}
const int kQuad[6] = {0, 1, 2, 0, 2, 3};

// The generator's sequence is fixed by its seed, so two calls with the same size and seed give the
// same bytes. Tests rely on this when they fill several canvases alike. Alpha is random too, so a
// test that needs opaque or clear texels overwrites every fourth byte itself.
std::vector<std::uint8_t> bytes(int w, int h, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> b(static_cast<std::size_t>(w) * h * 4);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

// A canvas of w x h in the raster's layout, filled from RGBA32 bytes.
struct Frame {
  // The frame owns the pixels that are drawn on. canvas() only gives a view of them, so the frame
  // must outlive the time it is the raster's target.
  Picture pic;
  Frame(const Raster& r, int w, int h, const std::vector<std::uint8_t>& rgba) : pic(r.picture(rgba.data(), w, h, w * 4)) {}
  Canvas canvas() { return Raster::canvas(pic); }
  std::vector<Rgba> read(const Raster& r) {
    std::vector<Rgba> out(pic.px.size());
    // read() turns the raster's own layout back into r, g, b, a bytes, which is why frames made in
    // different layouts can be compared with each other and with expected colours.
    r.read(canvas(), reinterpret_cast<std::uint32_t*>(out.data()));
    return out;
  }
};

std::vector<std::uint8_t> solidBytes(int w, int h, Rgba c) {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < w * h; ++i) b.insert(b.end(), {c.r, c.g, c.b, c.a});
  return b;
}

// ---------------------------------------------------------------------------------------------
// Layouts and pictures

TEST(RasterLayout, OfReadsTheChannelBytesOfEach32BitFormat) {
  // r, g, b and a are the bit positions at which each channel's byte starts in the 32-bit pixel.
  // alpha tells whether the format really has an alpha channel; for the X formats the position is
  // still given, for the unused byte.
  struct Case {
    std::uint32_t fmt;
    int r, g, b, a;
    bool alpha;
  };
  const Case cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, 16, 8, 0, 24, true}, {SDL_PIXELFORMAT_XRGB8888, 16, 8, 0, 24, false},
      {SDL_PIXELFORMAT_ABGR8888, 0, 8, 16, 24, true}, {SDL_PIXELFORMAT_RGBA8888, 24, 16, 8, 0, true},
      {SDL_PIXELFORMAT_BGRA8888, 8, 16, 24, 0, true}, {SDL_PIXELFORMAT_BGRX8888, 8, 16, 24, 0, false},
      {SDL_PIXELFORMAT_XBGR8888, 0, 8, 16, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetPixelFormatName(c.fmt));
    auto l = PixelLayout::of(c.fmt);
    // The fatal form is needed here: the lines below dereference the optional, which must not be
    // done when it is empty.
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->r, c.r);
    EXPECT_EQ(l->g, c.g);
    EXPECT_EQ(l->b, c.b);
    EXPECT_EQ(l->a, c.a);
    EXPECT_EQ(l->alpha, c.alpha);
    // Four different values show up any swapped pair of channels. For ARGB8888 the result is 1 <<
    // 16, 2 << 8, 3 and 4 << 24 together, 0x04010203.
    EXPECT_EQ(l->pack(1, 2, 3, 4), (1u << c.r) | (2u << c.g) | (3u << c.b) | (4u << c.a));
  }
  // Being 32 bits wide is not enough to be accepted: ARGB2101010 has ten-bit colours that do not
  // fill one byte each. The others are too narrow, planar or no format at all.
  for (std::uint32_t fmt : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_ARGB2101010,
                            SDL_PIXELFORMAT_YV12, SDL_PIXELFORMAT_UNKNOWN}) {
    EXPECT_FALSE(PixelLayout::of(fmt).has_value()) << SDL_GetPixelFormatName(fmt);
  }
}

TEST(RasterPicture, PictureUpdateAndReadKeepEveryByteInEveryLayout) {
  const int w = 5, h = 4;
  auto src = bytes(w, h, 1);
  auto patch = bytes(3, 3, 2);
  for (std::uint32_t fmt : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
                            SDL_PIXELFORMAT_BGRA8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(fmt));
    Raster r(*PixelLayout::of(fmt));
    // A pitch wider than the row: the padding must not be read as pixels.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(h) * (w * 4 + 8), 0xEE);
    // Each row takes 28 bytes here, 20 of pixels and 8 that keep the value 0xEE. If the pitch were
    // ignored, the second row would begin with the filler and the comparison below would fail.
    for (int y = 0; y < h; ++y) std::memcpy(&padded[y * (w * 4 + 8)], &src[y * w * 4], w * 4);
    Picture p = r.picture(padded.data(), w, h, w * 4 + 8);
    ASSERT_EQ(p.w, w);
    // The picture stores its rows packed, without the source's padding: 5 x 4 gives 20 pixels
    // whatever pitch they came in with.
    ASSERT_EQ(p.px.size(), std::size_t(w * h));
    std::vector<std::uint8_t> back(src.size());
    r.read(Raster::canvas(p), reinterpret_cast<std::uint32_t*>(back.data()));
    EXPECT_EQ(back, src);

    // A patch hanging over the right and bottom sides: only its part inside lands.
    r.update(p, 3, 2, patch.data(), 3, 3, 12);
    r.read(Raster::canvas(p), reinterpret_cast<std::uint32_t*>(back.data()));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool patched = x >= 3 && y >= 2;
        // The patch's own origin is at (3, 2), so pixel (4, 3) must hold the patch's column 1, row
        // 1, at byte (1 * 3 + 1) * 4 = 16. Of the patch's nine texels only the four in columns 3
        // to 4 and rows 2 to 3 land.
        const std::uint8_t* want = patched ? &patch[((y - 2) * 3 + (x - 3)) * 4] : &src[(y * w + x) * 4];
        EXPECT_EQ(std::memcmp(&back[(y * w + x) * 4], want, 4), 0) << x << "," << y;
      }
    }
  }
}

TEST(RasterLayout, DrawingInArgbAndAbgrGivesTheSameColours) {
  const int w = 24, h = 20;
  auto bg = bytes(w, h, 3);
  auto texBytes = bytes(6, 5, 4);
  std::vector<std::vector<Rgba>> results;
  for (std::uint32_t fmt : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_XRGB8888}) {
    Raster r(*PixelLayout::of(fmt));
    Frame f(r, w, h, bg);
    r.target(f.canvas());
    Picture tex = r.picture(texBytes.data(), 6, 5, 24);
    const SDL_Vertex tri[3] = {vert(1, 1, {255, 0, 0, 200}), vert(22, 4, {0, 255, 0, 90}), vert(6, 19, {0, 0, 255, 255})};
    const int idx[3] = {0, 1, 2};
    // The draws pile up on the same canvas, so a difference in one step is carried into the next
    // ones, and the final colours check the whole chain of modes at once.
    r.geometry(nullptr, SDL_BLENDMODE_BLEND, tri, 3, idx, 3);
    auto q = quad(2.5f, 3.25f, 21.f, 17.5f, {250, 200, 120, 230});
    r.geometry(&tex, SDL_BLENDMODE_BLEND, q.data(), 4, kQuad, 6);
    r.geometry(&tex, SDL_BLENDMODE_ADD, q.data(), 4, kQuad, 6);
    r.geometry(&tex, Raster::screen(), q.data(), 4, kQuad, 6);
    r.geometry(&tex, SDL_BLENDMODE_MOD, q.data(), 4, kQuad, 6);
    results.push_back(f.read(r));
  }
  EXPECT_EQ(results[0], results[1]);
  // Without alpha on the canvas the colours are still the same, and alpha reads opaque.
  for (std::size_t i = 0; i < results[0].size(); ++i) {
    // Only alpha may differ on the canvas without it. The four modes used above compute their
    // colours without the canvas's alpha, so losing it must leave red, green and blue as they
    // were.
    Rgba want = results[0][i];
    want.a = 255;
    if (!(results[2][i] == want)) {
      ADD_FAILURE() << "pixel " << i;
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Coverage

TEST(RasterCoverage, AxisAlignedRectsCoverThePixelsWhoseCentresAreInside) {
  struct Case {
    // A pixel's centre lies at its index plus 0.5. For the rect from 0.5 to 2.5 across, centres
    // 0.5 and 1.5 count and 2.5 does not, so columns 0 and 1 are covered. The expected ranges are
    // half open in the same way, and an equal start and end means no pixel.
    float x0, y0, x1, y1;
    int px0, py0, px1, py1;   // covered pixels [px0, px1) x [py0, py1)
  };
  const Case cases[] = {
      {1, 1, 3, 3, 1, 1, 3, 3},           // whole pixels
      {0.5f, 0.5f, 2.5f, 3.5f, 0, 0, 2, 3},   // centres on the left and top edges are in, right and bottom out
      {1.4f, 1.6f, 1.6f, 2.4f, 1, 2, 2, 2},   // too thin to reach a centre: nothing
      {-5, -5, 2, 1, 0, 0, 2, 1},         // over the canvas's corner
      {3.49f, 0, 3.51f, 6, 3, 0, 4, 6},   // a sliver over a column of centres
  };
  Raster r(PixelLayout{});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
    Frame f(r, 6, 6, solidBytes(6, 6, {0, 0, 0, 0}));
    r.target(f.canvas());
    // Red 9 serves as the mark of a covered pixel on a canvas of zeros. With NONE the colour is
    // stored as it is, so the check needs no blending arithmetic.
    auto q = quad(c.x0, c.y0, c.x1, c.y1, {9, 9, 9, 255});
    r.geometry(nullptr, SDL_BLENDMODE_NONE, q.data(), 4, kQuad, 6);
    auto px = f.read(r);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool want = x >= c.px0 && x < c.px1 && y >= c.py0 && y < c.py1;
        EXPECT_EQ(px[y * 6 + x].r == 9, want) << x << "," << y;
      }
    }
  }
}

// Shapes cut into triangles along shared edges, in BLEND at half alpha: a pixel covered twice
// would be darker, a gap would stay black.
TEST(RasterCoverage, SharedEdgesCoverEachPixelOnce) {
  const int n = 40;
  Raster r(PixelLayout{});
  // White at alpha 128 over black gives 128. A second layer would give (255 * 128 + 128 * 127) /
  // 255, about 192, so one value tells a single covering from a double one or from none.
  const SDL_Color c{255, 255, 255, 128};
  struct Shape {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
  };
  std::vector<Shape> shapes;
  shapes.push_back({quad(3, 3, 30, 25, c), {0, 1, 2, 0, 2, 3}});
  shapes.push_back({quad(2.3f, 4.7f, 37.1f, 33.9f, c), {0, 1, 2, 0, 2, 3}});
  // The diagonal runs through pixel centres.
  shapes.push_back({quad(1, 1, 21, 21, c), {0, 1, 2, 0, 2, 3}});
  {  // two quads side by side, the edge between them through a column of centres
    // The second quad reuses vertices 1 and 2 and adds 4 and 5, so the edge at x = 10.5 has
    // exactly the same end points on both sides. It passes through the centres of column 10, which
    // must go to one quad only.
    Shape s{quad(0.5f, 2.5f, 10.5f, 12.5f, c), {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2}};
    s.v.push_back(vert(20.5f, 2.5f, c));
    s.v.push_back(vert(20.5f, 12.5f, c));
    shapes.push_back(s);
  }
  {  // a rotated square
    Shape s{{}, {0, 1, 2, 0, 2, 3}};
    for (int k = 0; k < 4; ++k) {
      const double a = 0.37 + k * M_PI / 2;
      s.v.push_back(vert(float(20 + 15 * std::cos(a)), float(20 + 15 * std::sin(a)), c));
    }
    shapes.push_back(s);
  }
  {  // a fan of thin slices round a centre: many edges meeting at a point, either way round
    Shape s{{vert(19.5f, 20.25f, c)}, {}};
    // The ring has 24 points for 23 slices: the last is at a full turn and falls on the first,
    // which closes the fan without a special index.
    for (int k = 0; k <= 23; ++k) {
      const double a = k * 2 * M_PI / 23;
      s.v.push_back(vert(float(19.5 + 17 * std::cos(a)), float(20.25 + 17 * std::sin(a)), c));
    }
    // Slices alternate in winding, so two neighbours walk along their shared edge in the same
    // direction. Coverage therefore has to be independent of the order in which a triangle's
    // corners are given.
    for (int k = 1; k + 1 < int(s.v.size()); ++k) {
      if (k % 2) s.idx.insert(s.idx.end(), {0, k, k + 1});
      else s.idx.insert(s.idx.end(), {k + 1, k, 0});
    }
    shapes.push_back(s);
  }
  for (std::size_t si = 0; si < shapes.size(); ++si) {
    SCOPED_TRACE(si);
    const auto& s = shapes[si].v;
    const auto& idx = shapes[si].idx;
    Frame f(r, n, n, solidBytes(n, n, {0, 0, 0, 255}));
    r.target(f.canvas());
    r.geometry(nullptr, SDL_BLENDMODE_BLEND, s.data(), int(s.size()), idx.data(), int(idx.size()));
    // The same shape drawn as its own triangles, each on a canvas of its own, then summed: each
    // pixel must be in exactly one of them where the shape covers it.
    std::vector<int> hits(n * n, 0);
    for (std::size_t t = 0; t < idx.size(); t += 3) {
      Frame one(r, n, n, solidBytes(n, n, {0, 0, 0, 255}));
      r.target(one.canvas());
      // The whole vertex array is passed with a window of three indices, so the triangle has the
      // very same coordinates as in the full shape. NONE writes 255, which makes a hit easy to
      // count.
      r.geometry(nullptr, SDL_BLENDMODE_NONE, s.data(), int(s.size()), idx.data() + t, 3);
      auto px = one.read(r);
      for (int i = 0; i < n * n; ++i) hits[i] += px[i].r == 255;
    }
    auto px = f.read(r);
    int covered = 0;
    for (int i = 0; i < n * n; ++i) {
      EXPECT_LE(hits[i], 1) << "pixel " << i % n << "," << i / n;
      EXPECT_TRUE(px[i].r == 0 || px[i].r == 128) << "pixel " << i % n << "," << i / n << " " << int(px[i].r);
      // This ties both drawings together: a pixel is blended once in the full shape exactly when
      // one of the separate triangles covers it. Without it, a pixel lost only in the joint
      // drawing would go unnoticed.
      EXPECT_EQ(px[i].r == 128, hits[i] == 1) << "pixel " << i % n << "," << i / n;
      covered += hits[i];
    }
    // Guards against an empty result, which would pass the checks above with every count at zero.
    EXPECT_GT(covered, 150);
    // No gap inside the shape: every pixel between its leftmost and rightmost covered ones is covered.
    for (int y = 0; y < n; ++y) {
      // On a row without any covered pixel lo stays above hi and the loop below does not run.
      // Looking between the outermost pixels is valid because each shape as a whole is convex; a
      // shape with a notch would need another check.
      int lo = n, hi = -1;
      for (int x = 0; x < n; ++x) {
        if (px[y * n + x].r) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
      for (int x = lo; x <= hi; ++x) {
        EXPECT_EQ(px[y * n + x].r, 128) << "gap at " << x << "," << y;
      }
    }
  }
}

// The point and the line have no area, and the triangles with NaN or infinite corners must be
// dropped whole. The huge ones have finite corners, but the products or differences of these
// overflow float: from -3e38 to 3e38 is 6e38, past the largest float of about 3.4e38.
TEST(RasterCoverage, DegenerateNonFiniteAndHugeTrianglesAreSafe) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    SDL_Vertex v[3];
    bool fillsCanvas;
  };
  const SDL_Color c{50, 60, 70, 255};
  const Case cases[] = {
      {"a point", {vert(3, 3, c), vert(3, 3, c), vert(3, 3, c)}, false},
      {"a line", {vert(0, 0, c), vert(4, 4, c), vert(8, 8, c)}, false},
      {"NaN", {vert(nan, 0, c), vert(8, 0, c), vert(0, 8, c)}, false},
      {"infinite", {vert(-inf, -inf, c), vert(inf, 0, c), vert(0, inf, c)}, false},
      {"huge", {vert(-1e30f, -1e30f, c), vert(1e30f, -1e30f, c), vert(0, 1e30f, c)}, true},
      {"huge and thin", {vert(-1e30f, 4, c), vert(1e30f, 4.2f, c), vert(1e30f, 4.3f, c)}, false},
      {"huge far away", {vert(1e30f, 1e30f, c), vert(2e30f, 1e30f, c), vert(1e30f, 2e30f, c)}, false},
      {"huge colours apart", {vert(-3e38f, -3e38f, {0, 0, 0, 255}), vert(3e38f, -3e38f, {255, 0, 0, 255}),
                              vert(0, 3e38f, {0, 255, 0, 255})}, true},
  };
  Raster r(PixelLayout{});
  Picture tex = r.picture(solidBytes(2, 2, {50, 60, 70, 255}).data(), 2, 2, 8);
  for (const Case& k : cases) {
    for (const Picture* t : {static_cast<const Picture*>(nullptr), static_cast<const Picture*>(&tex)}) {
      SCOPED_TRACE(testing::Message() << k.name << (t ? " textured" : ""));
      // The background differs from anything the triangles leave: they are opaque, so a drawn
      // pixel has alpha 255 instead of 4. That holds even where an interpolated colour happens to
      // be near the background's.
      Frame f(r, 9, 9, solidBytes(9, 9, {1, 2, 3, 4}));
      r.target(f.canvas());
      const int idx[3] = {0, 1, 2};
      r.geometry(t, SDL_BLENDMODE_BLEND, k.v, 3, idx, 3);
      auto px = f.read(r);
      int drawn = 0;
      for (auto p : px) drawn += !(p == Rgba{1, 2, 3, 4});
      if (k.fillsCanvas) {
        // All 9 x 9 pixels must change, so a triangle that really spans the canvas may not be
        // dropped just because its corners are far away.
        EXPECT_EQ(drawn, 81);
      } else if (std::string(k.name) != "huge and thin") {
        EXPECT_EQ(drawn, 0);
      }
    }
  }
}

TEST(RasterCoverage, IndicesOutOfRangeSkipTheirTriangle) {
  Raster r(PixelLayout{});
  Frame f(r, 8, 4, solidBytes(8, 4, {0, 0, 0, 255}));
  r.target(f.canvas());
  auto q = quad(0, 0, 4, 4, {255, 0, 0, 255});
  q.push_back(vert(4, 0, {0, 255, 0, 255}));
  q.push_back(vert(8, 0, {0, 255, 0, 255}));
  q.push_back(vert(8, 4, {0, 255, 0, 255}));
  const int idx[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, -1, 1, 2};   // 7 is one past the end
  // Seven vertices make 0 to 6 the valid indices. Of the five triangles the fourth has a 7 and the
  // fifth a -1; these two are skipped while the three others are still drawn, so a bad index does
  // not end the call.
  r.geometry(nullptr, SDL_BLENDMODE_NONE, q.data(), 7, idx, 15);
  auto px = f.read(r);
  EXPECT_EQ(px[0 * 8 + 0].r, 255);
  EXPECT_EQ(px[3 * 8 + 3].r, 255);
  EXPECT_EQ(px[0 * 8 + 7].g, 255);          // above the diagonal of the second square: drawn
  EXPECT_EQ(px[3 * 8 + 4], (Rgba{0, 0, 0, 255}));   // below it: its triangle was skipped
}

// ---------------------------------------------------------------------------------------------
// Colours and pictures

TEST(RasterColour, VertexColoursInterpolateAtPixelCentres) {
  Raster r(PixelLayout{});
  Frame f(r, 16, 1, solidBytes(16, 1, {0, 0, 0, 0}));
  r.target(f.canvas());
  // Red from 0 at x = 0 to 255 at x = 16: pixel x reads (x + 0.5) * 255 / 16.
  std::vector<SDL_Vertex> q = {vert(0, 0, {0, 0, 0, 255}), vert(16, 0, {255, 0, 0, 255}),
                               vert(16, 1, {255, 0, 0, 255}), vert(0, 1, {0, 0, 0, 255})};
  r.geometry(nullptr, SDL_BLENDMODE_NONE, q.data(), 4, kQuad, 6);
  auto px = f.read(r);
  for (int x = 0; x < 16; ++x) {
    // The colour is taken at the pixel's centre: pixel 0 expects 7.97 and pixel 15 expects 247.03.
    // The tolerance allows rounding to the nearest whole value and a little float error, but not
    // sampling at the pixel's left side, which would be off by about 8.
    EXPECT_NEAR(px[x].r, (x + 0.5) * 255 / 16, 0.51) << x;
  }
}

TEST(RasterTexture, SmoothPictureOf2x2ScaledTo8x8Interpolates) {
  Raster r(PixelLayout{});
  // Red 0 on the left, 255 on the right; green 0 on top, 240 below.
  const std::vector<std::uint8_t> tb = {0, 0, 0, 255, 255, 0, 0, 255, 0, 240, 0, 255, 255, 240, 0, 255};
  Picture tex = r.picture(tb.data(), 2, 2, 8);
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    Frame f(r, 8, 8, solidBytes(8, 8, {0, 0, 0, 0}));
    r.target(f.canvas());
    r.smooth(smooth);
    auto q = quad(0, 0, 8, 8);
    r.geometry(&tex, SDL_BLENDMODE_NONE, q.data(), 4, kQuad, 6);
    auto px = f.read(r);
    for (int i = 0; i < 8; ++i) {
      // Texel position of pixel i: (i + 0.5) / 4 - 0.5, clamped at the sides.
      const double t = std::clamp((i + 0.5) / 4 - 0.5, 0.0, 1.0);
      // Smooth, pixel 0 lands at -0.375 and is clamped to 0, pixel 2 gives 0.125 and pixel 4 gives
      // 0.625. Nearest has one step instead, between pixels 3 and 4, where the first texel ends.
      const double want = smooth ? t : (i < 4 ? 0 : 1);
      // Red is read along row 3 and green down column 5, so each channel tests one axis alone. The
      // two directions would be told apart if they were swapped, since the red and green ranges
      // differ.
      EXPECT_NEAR(px[3 * 8 + i].r, 255 * want, 1.0) << i;
      EXPECT_NEAR(px[i * 8 + 5].g, 240 * want, 1.0) << i;
      EXPECT_EQ(px[i * 8 + i].a, 255);
    }
  }
  r.smooth(true);
}

// A picture put down at its own size on whole pixels reads back exactly, smooth or not,
// from any part of it, even when its texture coordinates are not exact in float.
TEST(RasterTexture, OneToOneCopiesTexelsExactlySmoothOrNot) {
  struct Case {
    int tw, th, sx, sy, sw, sh, dx, dy;   // source part of the picture and where it goes
  };
  // The cases cover a plain small copy, a picture 480 wide whose 1/480 steps are not exact in
  // float, a part starting at 5/37 and 3/29, and a picture that hangs over the top left corner.
  const Case cases[] = {{7, 5, 0, 0, 7, 5, 2, 3}, {480, 3, 0, 0, 480, 3, 0, 1}, {37, 29, 5, 3, 21, 19, 1, 0},
                        {3, 3, 0, 0, 3, 3, -1, -2}};
  for (const Case& c : cases) {
    for (bool smooth : {true, false}) {
      // All three modes come down to a copy here: NONE by itself, BLEND because the texels are
      // made opaque, and MOD because the canvas is white. One expected value thus serves them all.
      for (SDL_BlendMode mode : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_MOD}) {
        SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th << " smooth " << smooth << " mode " << mode);
        Raster r(PixelLayout{});
        r.smooth(smooth);
        auto tb = bytes(c.tw, c.th, 7);
        for (std::size_t i = 3; i < tb.size(); i += 4) tb[i] = 255;   // opaque: BLEND is a copy
        Picture tex = r.picture(tb.data(), c.tw, c.th, c.tw * 4);
        // Leaves two spare pixels to the right of the picture and below it. For the first case the
        // width is 2 + 7 + 2 = 11; with a start of -1 and a size of 3 it is 4.
        const int W = std::max(c.dx + c.sw, 1) + 2, H = std::max(c.dy + c.sh, 1) + 2;
        Frame f(r, W, H, solidBytes(W, H, {255, 255, 255, 255}));
        r.target(f.canvas());
        auto q = quad(float(c.dx), float(c.dy), float(c.dx + c.sw), float(c.dy + c.sh), {255, 255, 255, 255},
                      float(c.sx) / c.tw, float(c.sy) / c.th, float(c.sx + c.sw) / c.tw, float(c.sy + c.sh) / c.th);
        r.geometry(&tex, mode, q.data(), 4, kQuad, 6);
        auto px = f.read(r);
        int bad = 0;
        for (int y = std::max(0, c.dy); y < c.dy + c.sh; ++y) {
          for (int x = std::max(0, c.dx); x < c.dx + c.sw; ++x) {
            // Goes back from the canvas to the texel: take off the destination's start and add the
            // source part's. In the third case pixel (1, 0) must hold texel (5, 3). The loops
            // start at 0 at the least, so the part over the corner is not looked at.
            const std::uint8_t* t = &tb[((y - c.dy + c.sy) * c.tw + (x - c.dx + c.sx)) * 4];
            bad += !(px[y * W + x] == Rgba{t[0], t[1], t[2], 255});
          }
        }
        EXPECT_EQ(bad, 0);
      }
    }
  }
}

TEST(RasterTexture, TexelsAreModulatedByTheVertexColour) {
  Raster r(PixelLayout{});
  const std::vector<std::uint8_t> tb = {200, 100, 50, 255, 255, 255, 255, 128};
  Picture tex = r.picture(tb.data(), 2, 1, 8);
  Frame f(r, 2, 1, solidBytes(2, 1, {0, 0, 0, 0}));
  r.target(f.canvas());
  auto q = quad(0, 0, 2, 1, {128, 255, 0, 51});
  r.geometry(&tex, SDL_BLENDMODE_NONE, q.data(), 4, kQuad, 6);
  auto px = f.read(r);
  // Each channel, alpha included, is the product divided by 255 and rounded: 200 * 128 / 255 =
  // 100.4 gives 100, and the opaque texel takes the vertex alpha of 51.
  EXPECT_EQ(px[0], (Rgba{100, 100, 0, 51}));
  // Here the texel is translucent as well: 128 * 51 / 255 = 25.6, which rounds up to 26. Cutting
  // off the fraction would give 25.
  EXPECT_EQ(px[1], (Rgba{128, 255, 0, 26}));
}

// ---------------------------------------------------------------------------------------------
// Blend modes

int div255(int x) { return (x + 127) / 255; }   // rounded (for non-negative x; ties never occur)

TEST(RasterBlend, EachModeComposesByItsFormula) {
  const Rgba srcs[] = {{200, 100, 10, 128}, {255, 0, 90, 255}, {30, 240, 255, 0}, {77, 13, 250, 200}};
  const Rgba dsts[] = {{10, 50, 250, 255}, {255, 255, 255, 60}, {0, 0, 0, 0}, {128, 64, 32, 200}};
  struct Mode {
    const char* name;
    SDL_BlendMode m;
    // A plain function pointer is enough because the formulas capture nothing; s is the source
    // colour and d what the canvas held before.
    Rgba (*f)(Rgba s, Rgba d);
  };
  const Mode modes[] = {
      {"none", SDL_BLENDMODE_NONE, [](Rgba s, Rgba) { return s; }},
      {"blend", SDL_BLENDMODE_BLEND,
       [](Rgba s, Rgba d) {
         // Both products are added before the one division, so there is a single rounding. Source
         // 200 at alpha 128 over 10 gives (25600 + 1270) / 255 = 105.4, so 105. Rounding each part
         // alone could be one off.
         auto c = [&](int sc, int dc) { return std::uint8_t(div255(sc * s.a + dc * (255 - s.a))); };
         return Rgba{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), std::uint8_t(s.a + div255(d.a * (255 - s.a)))};
       }},
      {"add", SDL_BLENDMODE_ADD,
       [](Rgba s, Rgba d) {
         // The source is weighted by its alpha and rounded, then added to the full canvas value
         // and held at 255: 200 at alpha 128 adds 100, so 10 becomes 110 and 255 stays. The
         // canvas's alpha is kept.
         auto c = [&](int sc, int dc) { return std::uint8_t(std::min(255, div255(sc * s.a) + dc)); };
         return Rgba{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), d.a};
       }},
      {"mod", SDL_BLENDMODE_MOD,
       [](Rgba s, Rgba d) {
         auto c = [&](int sc, int dc) { return std::uint8_t(div255(sc * dc)); };
         return Rgba{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), d.a};
       }},
      {"mul", SDL_BLENDMODE_MUL,
       [](Rgba s, Rgba d) {
         // Unlike BLEND, the two products are rounded apart and then added, and the sum can pass
         // 255: 200 at alpha 128 over 255 gives 200 + 127 = 327, held at 255. Alpha goes through
         // the same formula as the colours.
         auto c = [&](int sc, int dc) { return std::uint8_t(std::min(255, div255(sc * dc) + div255(dc * (255 - s.a)))); };
         return Rgba{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), c(s.a, d.a)};
       }},
      {"screen", Raster::screen(),
       [](Rgba s, Rgba d) {
         // The canvas is reduced by the source's colour, not by its alpha. A source channel of 240
         // at alpha 0 therefore still takes 255 down to 15, so a clear texel changes nothing only
         // where its colour is black.
         auto c = [&](int sc, int dc) { return std::uint8_t(std::min(255, div255(sc * s.a) + div255(dc * (255 - sc)))); };
         return Rgba{c(s.r, d.r), c(s.g, d.g), c(s.b, d.b), d.a};
       }},
  };
  for (const Mode& m : modes) {
    EXPECT_TRUE(Raster::supports(m.m)) << m.name;
    // The same source colour comes in by two ways: as the vertex colour without a picture, or as a
    // one-texel picture under white vertices. Both must give the same bytes, as multiplying by
    // white changes nothing.
    for (bool textured : {false, true}) {
      for (const Rgba& s : srcs) {
        for (const Rgba& d : dsts) {
          SCOPED_TRACE(testing::Message() << m.name << (textured ? " textured" : "") << " src " << int(s.r) << ","
                                          << int(s.g) << "," << int(s.b) << "," << int(s.a) << " dst " << int(d.r)
                                          << "," << int(d.g) << "," << int(d.b) << "," << int(d.a));
          // A layout with alpha is chosen so that the expected canvas alpha can be checked too.
          Raster r(*PixelLayout::of(SDL_PIXELFORMAT_ARGB8888));
          Frame f(r, 2, 2, solidBytes(2, 2, d));
          r.target(f.canvas());
          Picture tex = r.picture(solidBytes(1, 1, s).data(), 1, 1, 4);
          auto q = textured ? quad(0, 0, 2, 2) : quad(0, 0, 2, 2, {s.r, s.g, s.b, s.a});
          r.geometry(textured ? &tex : nullptr, m.m, q.data(), 4, kQuad, 6);
          auto px = f.read(r);
          for (const Rgba& p : px) {
            EXPECT_EQ(p, m.f(s, d));
          }
        }
      }
    }
  }
  // A mode that cannot be drawn must be reported as such: the invalid value, and a custom mode
  // built on subtraction.
  EXPECT_FALSE(Raster::supports(SDL_BLENDMODE_INVALID));
  EXPECT_FALSE(Raster::supports(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                                           SDL_BLENDOPERATION_SUBTRACT, SDL_BLENDFACTOR_ONE,
                                                           SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD)));
}

TEST(RasterFill, FillsTheRectInsideTheClipOnly) {
  Raster r(PixelLayout{});
  Frame f(r, 6, 5, solidBytes(6, 5, {0, 0, 0, 0}));
  r.target(f.canvas());
  const SDL_Rect clip{1, 1, 4, 3};
  r.clip(&clip);
  const SDL_Rect rect{-3, 2, 20, 9};
  r.fill(&rect, {10, 20, 30, 40});
  auto px = f.read(r);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The clip allows columns 1 to 4 and rows 1 to 3, the rect reaches rows 2 to 10 and past
      // both sides, so columns 1 to 4 of rows 2 and 3 remain. The colour is stored as given, with
      // alpha 40, not blended.
      const bool in = x >= 1 && x < 5 && y >= 2 && y < 4;
      EXPECT_EQ(px[y * 6 + x], (in ? Rgba{10, 20, 30, 40} : Rgba{0, 0, 0, 0})) << x << "," << y;
    }
  }
  // A null clip lifts the limit and a null rect means the whole canvas; both are needed for every
  // pixel to change.
  r.clip(nullptr);
  r.fill(nullptr, {1, 1, 1, 1});
  for (auto p : f.read(r)) {
    EXPECT_EQ(p, (Rgba{1, 1, 1, 1}));
  }
}

// ---------------------------------------------------------------------------------------------
// Against SDL's own software renderer

struct SdlOracle {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SdlOracle(int w, int h, const std::vector<std::uint8_t>& bg) {
    // RGBA32 names the format whose bytes lie in memory as r, g, b, a on either byte order, which
    // matches Rgba and the test's byte arrays.
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
      // Copied by rows because the surface chooses its own pitch, which may be wider than w * 4.
      std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, &bg[y * w * 4], w * 4);
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SdlOracle() {
    // The renderer draws into the surface, so it goes first; the surface must still exist while
    // the renderer is taken down.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  std::vector<Rgba> pixels() {
    // SDL may hold draw calls back in a queue. Without the flush the surface could be read before
    // they have been carried out.
    SDL_RenderFlush(renderer);
    std::vector<Rgba> out(surface->w * surface->h);
    for (int y = 0; y < surface->h; ++y) {
      std::memcpy(&out[y * surface->w], static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                  surface->w * 4);
    }
    return out;
  }
};

TEST(RasterOracle, ScenesMatchSdlsSoftwareRenderer) {
  const int w = 40, h = 32;
  struct Scene {
    const char* name;
    bool textured, axisAligned;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
  };
  const SDL_Color half{200, 120, 40, 128};
  std::vector<Scene> scenes = {
      {"solid rect", false, true, quad(3, 4, 30, 20, {200, 120, 40, 255}), {0, 1, 2, 0, 2, 3}},
      {"translucent rect", false, true, quad(0, 0, 40, 12, half), {0, 1, 2, 0, 2, 3}},
      {"gradient triangle", false, false,
       {vert(2.3f, 1.7f, {255, 0, 0, 255}), vert(37.6f, 9.2f, {0, 255, 0, 180}), vert(12.1f, 30.4f, {0, 0, 255, 90})},
       {0, 1, 2}},
      {"picture 1:1", true, true, quad(5, 6, 17, 16, {255, 255, 255, 255}), {0, 1, 2, 0, 2, 3}},
      {"tinted picture 1:1", true, true, quad(20, 10, 32, 20, {180, 250, 90, 200}), {0, 1, 2, 0, 2, 3}},
  };
  // The picture: 12 x 10, random colours and alphas, some fully clear or opaque.
  auto tb = bytes(12, 10, 11);
  // The step of 16 bytes is four texels: texels 0, 4, 8 and so on become clear, and the next line
  // makes 1, 5, 9 and so on opaque. The other half keep their random alpha.
  for (std::size_t i = 3; i < tb.size(); i += 16) tb[i] = 0;
  for (std::size_t i = 7; i < tb.size(); i += 16) tb[i] = 255;
  auto bg = bytes(w, h, 12);
  const SDL_BlendMode modes[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_MOD,
                                 SDL_BLENDMODE_MUL};
  int compared = 0;
  for (const Scene& s : scenes) {
    // Coverage first: the shape in one opaque colour on black, on both.
    std::vector<bool> inSdl(w * h), inOurs(w * h);
    {
      auto marked = s.v;
      // Every vertex gets the same opaque colour on a canvas of zeros, so a red value other than 0
      // marks coverage by itself, apart from the scene's colours. The result is kept for the
      // comparison of every mode below.
      for (auto& v : marked) v.color = {255, 0, 255, 255};
      SdlOracle o(w, h, solidBytes(w, h, {0, 0, 0, 0}));
      SDL_RenderGeometry(o.renderer, nullptr, marked.data(), int(marked.size()), s.idx.data(), int(s.idx.size()));
      Raster r(PixelLayout{});
      Frame f(r, w, h, solidBytes(w, h, {0, 0, 0, 0}));
      r.target(f.canvas());
      r.geometry(nullptr, SDL_BLENDMODE_NONE, marked.data(), int(marked.size()), s.idx.data(), int(s.idx.size()));
      auto a = o.pixels(), b = f.read(r);
      int differ = 0, covered = 0;
      for (int i = 0; i < w * h; ++i) {
        inSdl[i] = a[i].r != 0;
        inOurs[i] = b[i].r != 0;
        differ += inSdl[i] != inOurs[i];
        covered += inOurs[i];
      }
      SCOPED_TRACE(s.name);
      if (s.axisAligned) {
        EXPECT_EQ(differ, 0);
      } else {
        // SDL samples its triangles' edges elsewhere in the pixel: only a rim may differ.
        EXPECT_LT(differ, covered / 8);
      }
    }
    for (SDL_BlendMode mode : modes) {
      SCOPED_TRACE(testing::Message() << s.name << " mode " << mode);
      SdlOracle o(w, h, bg);
      ASSERT_NE(o.renderer, nullptr) << SDL_GetError();
      SDL_Texture* t = nullptr;
      if (s.textured) {
        t = SDL_CreateTexture(o.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 12, 10);
        ASSERT_NE(t, nullptr);
        SDL_UpdateTexture(t, nullptr, tb.data(), 48);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        // A renderer may refuse a blend mode. That pair is then left out, and the texture is
        // destroyed here since the jump passes over the usual clean-up.
        if (SDL_SetTextureBlendMode(t, mode) != 0) {
          SDL_DestroyTexture(t);
          continue;
        }
      } else if (SDL_SetRenderDrawBlendMode(o.renderer, mode) != 0) {
        continue;
      }
      if (!s.textured && mode != SDL_BLENDMODE_BLEND) {
        // SDL's software renderer blends untextured triangles whatever the draw mode; its
        // rectangles keep the mode, so the rects are checked against those.
        if (!s.axisAligned) continue;
        // Built from the corners 0 (top left) and 2 (bottom right), which works because the scenes
        // that reach this point are axis aligned quads.
        const SDL_FRect rect{s.v[0].position.x, s.v[0].position.y, s.v[2].position.x - s.v[0].position.x,
                             s.v[2].position.y - s.v[0].position.y};
        const SDL_Color c = s.v[0].color;
        SDL_SetRenderDrawColor(o.renderer, c.r, c.g, c.b, c.a);
        ASSERT_EQ(SDL_RenderFillRectF(o.renderer, &rect), 0);
      } else {
        ASSERT_EQ(SDL_RenderGeometry(o.renderer, t, s.v.data(), int(s.v.size()), s.idx.data(), int(s.idx.size())), 0)
            << SDL_GetError();
      }
      auto want = o.pixels();
      if (t) SDL_DestroyTexture(t);

      Raster r(PixelLayout{});
      Frame f(r, w, h, bg);
      r.target(f.canvas());
      r.smooth(false);
      Picture pic = r.picture(tb.data(), 12, 10, 48);
      r.geometry(s.textured ? &pic : nullptr, mode, s.v.data(), int(s.v.size()), s.idx.data(), int(s.idx.size()));
      auto got = f.read(r);

      double sum = 0;
      int n = 0, worst = 0;
      for (int i = 0; i < w * h; ++i) {
        // Where only one side covers the pixel, the difference comes from the edge rule and says
        // nothing about colour, so the pixel is left out of the mean.
        if (inSdl[i] != inOurs[i]) continue;
        const std::uint8_t* a = &want[i].r;
        const std::uint8_t* b = &got[i].r;
        for (int k = 0; k < 4; ++k) {
          const int d = std::abs(int(a[k]) - int(b[k]));
          sum += d;
          worst = std::max(worst, d);
          ++n;
        }
      }
      // The bound is on the mean over all channels compared, not on single pixels, since the two
      // renderers may round differently. The largest difference is only printed as a help when the
      // check fails.
      EXPECT_LT(sum / n, 1.0) << "worst " << worst;
      ++compared;
    }
  }
  // Four scenes run in all five modes and the gradient triangle only in BLEND, 21 pairs at most.
  // So at most one pair may be left out before this fails, which keeps the test from passing by
  // skipping.
  EXPECT_GE(compared, 20);
}

// ---------------------------------------------------------------------------------------------
// Exactness: a frame redrawn only inside some boxes is the frame drawn whole

struct RandomScene {
  std::vector<Picture> pics;
  struct Draw {
    // An index into pics, not a pointer, so a draw does not depend on where the vector keeps its
    // pictures while it grows.
    int pic;   // -1: none
    SDL_BlendMode mode;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
  };
  std::vector<Draw> draws;

  // The pictures are converted to this raster's layout here, so the scene must be drawn by a
  // raster of the same layout. All random choices are made now; draw() then repeats the same list
  // each time.
  RandomScene(const Raster& r, std::uint32_t seed, int w, int h) {
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto colour = [&]() {
      return SDL_Color{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    };
    for (int i = 0; i < 3; ++i) {
      const int pw = 3 + int(rng() % 20), ph = 3 + int(rng() % 20);
      auto b = bytes(pw, ph, seed * 7 + i);
      // The step of 12 bytes makes every third texel clear, so the drawing has both runs it can
      // leave out and texels to blend.
      for (std::size_t k = 3; k < b.size(); k += 12) b[k] = 0;
      pics.push_back(r.picture(b.data(), pw, ph, pw * 4));
    }
    const SDL_BlendMode modes[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD, SDL_BLENDMODE_MOD,
                                   SDL_BLENDMODE_MUL, Raster::screen()};
    for (int i = 0; i < 30; ++i) {
      Draw d;
      // Gives -1 to 2: one draw in four has no picture, the others share the three pictures
      // evenly.
      d.pic = int(rng() % 4) - 1;
      d.mode = modes[rng() % 6];
      // Kinds 2 and 3 both fall to the last branch, so about half of the draws are loose
      // triangles.
      const int kind = int(rng() % 4);
      const SDL_Color c = colour();
      if (kind == 0) {   // a picture at its own size, on whole pixels
        const Picture* p = d.pic >= 0 ? &pics[d.pic] : &pics[0];
        // This kind takes its size from a picture, so a draw without one is given the first.
        d.pic = d.pic >= 0 ? d.pic : 0;
        const float x = float(int(uni(-10, w))), y = float(int(uni(-10, h)));
        d.v = quad(x, y, x + p->w, y + p->h, rng() % 2 ? SDL_Color{255, 255, 255, 255} : c);
        d.idx = {0, 1, 2, 0, 2, 3};
      } else if (kind == 1) {   // a scaled, rotated picture or rect
        const double cx = uni(0, w), cy = uni(0, h), s = uni(2, 40), a = uni(0, 6.3);
        for (int k = 0; k < 4; ++k) {
          // Corners lie a quarter turn apart on a circle of radius s. The texture coordinates
          // follow as (0, 0), (1, 0), (1, 1), (0, 1), the same way round as the corners.
          const double t = a + k * M_PI / 2;
          d.v.push_back(vert(float(cx + s * std::cos(t)), float(cy + s * std::sin(t)), c, k == 1 || k == 2, k >= 2));
        }
        d.idx = {0, 1, 2, 0, 2, 3};
      } else {   // loose triangles in interpolated colours, a few thin or far over the sides
        for (int k = 0; k < 3; ++k) {
          // With a width of 64 the corners range from -64 to 128 across, so edges often start far
          // outside the canvas. The texture coordinates run half a picture past each side.
          d.v.push_back(vert(float(uni(-w, 2 * w)), float(uni(-h, 2 * h)), colour(), float(uni(-0.5, 1.5)),
                             float(uni(-0.5, 1.5))));
        }
        d.idx = {0, 1, 2};
      }
      draws.push_back(std::move(d));
    }
  }
  // Order matters, as later draws blend over earlier ones. Target, clip and smoothing are taken
  // from the raster as the caller left them.
  void draw(Raster& r) const {
    for (const Draw& d : draws) {
      r.geometry(d.pic >= 0 ? &pics[d.pic] : nullptr, d.mode, d.v.data(), int(d.v.size()), d.idx.data(),
                 int(d.idx.size()));
    }
  }
};

TEST(RasterExactness, DrawingUnderAClipGivesTheSameBytesAsDrawingWhole) {
  const int w = 64, h = 48;
  // Besides the whole canvas there are a clip one column wide, one a single row high, one that
  // reaches the right and bottom sides, and a very small one inside.
  const SDL_Rect clips[] = {{0, 0, w, h}, {13, 7, 21, 17}, {1, 0, 1, h}, {0, 30, w, 1}, {40, 20, 24, 28}, {5, 5, 3, 2}};
  for (std::uint32_t fmt : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_XRGB8888}) {
    for (bool smooth : {true, false}) {
      for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(fmt) << " smooth " << smooth << " seed " << seed);
        Raster r(*PixelLayout::of(fmt));
        r.smooth(smooth);
        RandomScene scene(r, seed, w, h);
        auto bg = bytes(w, h, 100 + seed);
        // The untouched background in the same layout as the drawn frames, so that raw 32-bit
        // pixels can be compared without converting them.
        const Frame before(r, w, h, bg);
        Frame whole(r, w, h, bg);
        r.target(whole.canvas());
        scene.draw(r);
        for (const SDL_Rect& c : clips) {
          Frame part(r, w, h, bg);
          r.target(part.canvas());
          // Set after the target on purpose: the last clip is still in force when the smaller
          // canvas is set below, and that part expects drawing over its whole area, so the test
          // counts on target() dropping the previous clip.
          r.clip(&c);
          scene.draw(r);
          int bad = 0;
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
              // Outside the clip nothing changes.
              const std::uint32_t want = in ? whole.pic.px[y * w + x] : before.pic.px[y * w + x];
              bad += part.pic.px[y * w + x] != want;
            }
          }
          EXPECT_EQ(bad, 0) << "clip " << c.x << "," << c.y << " " << c.w << "x" << c.h;
        }
        // On a smaller canvas with a wider pitch, the pixels it has are the same too.
        std::vector<std::uint32_t> small(static_cast<std::size_t>(40) * 30);
        for (int y = 0; y < 30; ++y) {
          for (int x = 0; x < 37; ++x) small[y * 40 + x] = before.pic.px[y * w + x];
        }
        // The pitch is given in pixels, not bytes: 37 drawn columns in rows of 40. The scene keeps
        // its coordinates, so the canvas's smaller sides alone cut it off.
        r.target(Canvas{small.data(), 37, 30, 40});
        scene.draw(r);
        int bad = 0;
        for (int y = 0; y < 30; ++y) {
          for (int x = 0; x < 37; ++x) bad += small[y * 40 + x] != whole.pic.px[y * w + x];
        }
        EXPECT_EQ(bad, 0) << "smaller canvas";
      }
    }
  }
}

}  // namespace

namespace {

// Pages of the pixels that are in memory (written at least once).
std::size_t residentPages(const pf::Pixels& px) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = px.size() * sizeof(std::uint32_t);
  // mincore needs an address on a page boundary, so the start is rounded down and the length grows
  // by the part before the pixels. With 4096-byte pages, 8192 bytes starting 100 bytes into a page
  // touch three pages.
  const auto start = reinterpret_cast<std::uintptr_t>(px.data()) / page * page;
  const std::size_t pages = (reinterpret_cast<std::uintptr_t>(px.data()) + bytes - start + page - 1) / page;
  std::vector<unsigned char> in(pages);
  // If the system cannot tell, every page counts as resident. The tests check upper limits, so
  // such a failure makes them fail instead of passing unnoticed.
  if (mincore(reinterpret_cast<void*>(start), pages * page, in.data()) != 0) return pages;
  std::size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// An atlas page is made whole and filled from the top: the rows no image has reached yet
// must cost nothing.
TEST(RasterPixels, APageTakesMemoryOnlyForTheRowsWrittenOnIt) {
  const int w = 2048, h = 1024;
  Picture page;
  page.w = w;
  page.h = h;
  // Asking for zeros must not write them: the 8 MiB have to come as fresh pages that read as zero,
  // or each page would be resident at once and the first check would fail.
  page.px.assign(static_cast<std::size_t>(w) * h, 0);
  const std::size_t rowPages = static_cast<std::size_t>(w) * 4 / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_LE(residentPages(page.px), 2u) << "a new page, nothing written";

  Raster r(PixelLayout{});
  const auto image = solidBytes(100, 64, {10, 20, 30, 255});
  r.update(page, 0, 0, image.data(), 100, 64, 100 * 4);
  // With 4096-byte pages a row of 2048 pixels is two pages, so the limit is 64 * 2 + 2 = 130 out
  // of about 2048. Two pages are allowed for the ends.
  EXPECT_LE(residentPages(page.px), 64 * rowPages + 2) << "64 rows written";
  EXPECT_EQ(page.px[0], PixelLayout{}.pack(10, 20, 30, 255));
  // Read only after the pages were counted, since reading a pixel can itself bring its page into
  // memory.
  EXPECT_EQ(page.px[static_cast<std::size_t>(w) * h - 1], 0u) << "the rows below read as clear";
}

TEST(RasterPixels, KeepTheirValuesThroughAssignResizeCopyAndMove) {
  // Small pixels come from the heap, large ones are pages of their own: the same rules.
  for (std::size_t n : {std::size_t(10), std::size_t(300000)}) {
    SCOPED_TRACE(n);
    pf::Pixels px;
    EXPECT_TRUE(px.empty());
    px.assign(n, 7);
    ASSERT_EQ(px.size(), n);
    EXPECT_EQ(std::count(px.begin(), px.end(), 7u), static_cast<std::ptrdiff_t>(n));
    // Marks the last pixel with a value of its own, so that a resize which copies one too few, or
    // fills over the old end, is noticed.
    px[n - 1] = 9;

    px.resize(n + 5);
    ASSERT_EQ(px.size(), n + 5);
    EXPECT_EQ(px[0], 7u);
    EXPECT_EQ(px[n - 1], 9u);
    EXPECT_EQ(std::count(px.begin() + static_cast<std::ptrdiff_t>(n), px.end(), 0u), 5) << "grown with zeros";
    px.resize(n);
    EXPECT_EQ(px[n - 1], 9u);

    pf::Pixels copy = px;
    copy[0] = 1;
    EXPECT_EQ(px[0], 7u) << "a copy has pixels of its own";
    // Starts at 1 because pixel 0 was just changed in the copy.
    EXPECT_TRUE(std::equal(px.begin() + 1, px.end(), copy.begin() + 1));

    pf::Pixels moved = std::move(copy);
    // A pixel store that was moved from must be empty, not merely in some valid state, and this is
    // checked for the small and the large size alike.
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), n);
    EXPECT_EQ(moved[0], 1u);
    // Assigning over a store that already holds pixels must replace them: pixel 0 goes from 1 back
    // to 7. The source keeps its own pixels and is emptied separately afterwards.
    moved = px;
    EXPECT_EQ(moved[0], 7u);
    px.assign(0, 0);
    EXPECT_TRUE(px.empty());
  }
}

}  // namespace
