// The game's rasterizer as a backend: a group's texture is drawn in bands on several threads,
// as a large change of the frame is, and tells whether it came out opaque.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/backend.h"

namespace {

struct Surface {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  ~Surface() { SDL_FreeSurface(s); }
};

// Random triangles, some translucent, over a box of w by h (with some past its sides).
void scatter(std::vector<SDL_Vertex>& verts, std::vector<int>& idx, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(-20, static_cast<float>(w) + 20), y(-20, static_cast<float>(h) + 20);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 300; ++i) {
    SDL_Vertex v{};
    v.position = {x(rng), y(rng)};
    v.color = {static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
               static_cast<Uint8>(byte(rng))};
    verts.push_back(v);
    idx.push_back(i);
  }
}

TEST(RasterBackend, AGroupsTextureDrawnInBandsIsTheOneDrawnOnOneThread) {
  Surface surface;
  std::unique_ptr<pf::Backend> b = pf::surfaceRaster(surface.s, true);
  ASSERT_TRUE(b);
  constexpr int kW = 500, kH = 400;  // far more than a band's worth of cleared pixels
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  scatter(verts, idx, kW, kH, 7);
  std::vector<std::uint32_t> banded, whole;
  for (bool cleared : {true, false}) {
    pf::Texture* t = b->create(kW, kH, true);
    ASSERT_TRUE(b->setTarget(t));
    // A new texture is transparent black already: cleared, its draws go out in bands; not
    // cleared, they are too little work to share.
    if (cleared) b->clear({0, 0, 0, 0});
    b->geometry(nullptr, SDL_BLENDMODE_BLEND, verts.data(), static_cast<int>(verts.size()), idx.data(),
                static_cast<int>(idx.size()));
    ASSERT_TRUE(b->read(cleared ? banded : whole));
    b->setTarget(nullptr);
    b->destroy(t);
  }
  EXPECT_EQ(banded, whole);
}

TEST(RasterBackend, ATextureIsOpaqueOnlyWhenEveryPixelIs) {
  Surface surface;
  std::unique_ptr<pf::Backend> b = pf::surfaceRaster(surface.s, true);
  ASSERT_TRUE(b);
  pf::Texture* t = b->create(300, 300, true);
  ASSERT_TRUE(b->setTarget(t));
  EXPECT_FALSE(b->opaque()) << "a new texture is transparent";
  b->clear({10, 20, 30, 255});
  EXPECT_TRUE(b->opaque());
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  scatter(verts, idx, 300, 300, 3);
  b->geometry(nullptr, SDL_BLENDMODE_BLEND, verts.data(), static_cast<int>(verts.size()), idx.data(),
              static_cast<int>(idx.size()));
  EXPECT_TRUE(b->opaque()) << "what is blended over an opaque picture leaves it opaque";
  b->clip(nullptr);
  b->fill({299, 299, 1, 1}, {0, 0, 0, 254});
  EXPECT_FALSE(b->opaque()) << "its last pixel is not";
  b->setTarget(nullptr);
  b->destroy(t);
}

}  // namespace
