// Drawing: a fixed scene against a committed reference, and the letterbox.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/backend.h"
#include "platform/render.h"
#include "support/headless.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes an image of w x h whose pixels come from fn(x, y) as 0xRRGGBBAA.
template <class F>
void writePng(const std::string& path, int w, int h, F fn) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      Uint32 c = fn(x, y);
      row[x * 4 + 0] = static_cast<Uint8>(c >> 24);
      row[x * 4 + 1] = static_cast<Uint8>(c >> 16);
      row[x * 4 + 2] = static_cast<Uint8>(c >> 8);
      row[x * 4 + 3] = static_cast<Uint8>(c);
    }
  }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// The fixture images the test scene names: a four-colour tile and a four-frame sheet.
void writeSceneImages(const TempDir& res) {
  writePng(res.file("movingimg/candya.png"), 32, 32, [](int x, int y) -> Uint32 {
    if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 225) return 0;
    return x < 16 ? (y < 16 ? 0xff3030ffu : 0x30ff30ffu) : (y < 16 ? 0x3030ffffu : 0xffffffffu);
  });
  const Uint32 frames[4] = {0xff0000ffu, 0x00ff00ffu, 0xffff00ffu, 0x00ffffffu};
  writePng(res.file("movingimg/parrotsheet.png"), 240, 60, [&](int x, int y) -> Uint32 {
    int f = x / 60, lx = x % 60;
    return (lx > 8 && lx < 52 && y > 8 && y < 52) ? frames[f] : 0x00000000u;
  });
}

// A fixed scene that exercises every kind of display object: a rotated, scaled, tinted image
// in a nested group, a gradient rectangle, a rounded rectangle, a circle, a thick line, text
// and a sprite frame, drawn from the images that writeSceneImages makes.
void buildTestScene(pf::Group& into) {
  auto& bg = into.add<pf::Rect>(420, 620);
  bg.x = 160;
  bg.y = 240;
  bg.setFillGradient({0.15f, 0.1f, 0.35f, 1}, {0.45f, 0.15f, 0.4f, 1});

  auto& outer = into.add<pf::Group>();
  outer.x = 90;
  outer.y = 110;
  outer.rotation = 15;
  auto& inner = outer.add<pf::Group>();
  inner.xScale = 1.5f;
  inner.yScale = 1.5f;
  auto& img = inner.add<pf::Image>("movingimg/candya.png", 32, 32);
  img.rotation = 30;
  img.setFillColor(1, 0.8f, 0.6f);

  auto& grad = into.add<pf::Rect>(120, 60);
  grad.x = 230;
  grad.y = 110;
  grad.setFillGradient({1, 0.9f, 0.2f, 1}, {0.9f, 0.3f, 0.1f, 1});
  grad.strokeWidth = 3;
  grad.setStrokeColor(1, 1, 1);

  auto& rr = into.add<pf::RoundedRect>(140, 70, 14);
  rr.x = 90;
  rr.y = 240;
  rr.setFillColor(0.2f, 0.7f, 0.4f, 0.9f);
  rr.strokeWidth = 2;
  rr.setStrokeColor(0.05f, 0.3f, 0.1f);

  auto& c = into.add<pf::Circle>(36);
  c.x = 240;
  c.y = 240;
  c.setFillColor(0.3f, 0.6f, 1);

  auto& ln = into.add<pf::Line>(30, 330, 150, 380);
  ln.append(290, 320);
  ln.strokeWidth = 6;
  ln.setStrokeColor(1, 0.4f, 0.7f);

  auto& t = into.add<pf::Text>("PIRROWEN 2", "Rockwell", 28);
  t.x = 160;
  t.y = 420;
  t.setFillColor(1, 1, 0.85f);
  t.embossed = true;

  pf::ImageSheet sheet{"movingimg/parrotsheet.png", 60, 60, 4};
  auto& sp = into.add<pf::Sprite>(sheet, std::vector<pf::SpriteSequence>{{"fly", 1, 4, 400, 0}}, 60, 60);
  sp.x = 270;
  sp.y = 420;
  sp.setFrame(2);
}

struct Pixels {
  SDL_Surface* s = nullptr;
  explicit Pixels(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Pixels() {
    if (s) SDL_FreeSurface(s);
  }
  const Uint8* at(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4; }
};

// How far two pictures of w by h lie apart: the mean difference of a colour channel, and the
// number of channels that differ by over a quarter of their range. a(x, y, c) and b(x, y, c)
// give channel c (red, green, blue) of a pixel.
struct Difference {
  double mean = 0;
  int far = 0;
};
template <class A, class B>
Difference differ(int w, int h, A a, B b) {
  long long total = 0;
  Difference out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(static_cast<int>(a(x, y, c)) - static_cast<int>(b(x, y, c)));
        total += d;
        out.far += d > 64;
      }
  out.mean = static_cast<double>(total) / (static_cast<double>(w) * h * 3);
  return out;
}

// Draws the test scene headless into a PNG in `res`; gives its path, or "" when it fails.
std::string drawScene(const TempDir& res) {
  writeSceneImages(res);
  Headless rt(res.path());
  rt->registerFont("Rockwell", kFont);
  buildTestScene(rt->stage());
  std::string out = res.file("scene.png");
  return rt->screenshot(out, 320, 480) ? out : "";
}

TEST(Render, FixedSceneMatchesTheReference) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font";
  TempDir res("res");
  std::string out = drawScene(res);
  ASSERT_FALSE(out.empty());

  std::string ref = std::string(PIRROWEN_TEST_DATA) + "/render_scene.png";
  if (std::getenv("PIRROWEN_UPDATE_REFERENCE")) std::filesystem::copy_file(out, ref, std::filesystem::copy_options::overwrite_existing);
  Pixels got(out), want(ref);
  ASSERT_NE(got.s, nullptr);
  ASSERT_NE(want.s, nullptr) << "missing reference " << ref;
  ASSERT_EQ(got.s->w, want.s->w);
  ASSERT_EQ(got.s->h, want.s->h);
  const Difference d = differ(
      got.s->w, got.s->h, [&](int x, int y, int c) { return got.at(x, y)[c]; }, [&](int x, int y, int c) { return want.at(x, y)[c]; });
  EXPECT_LT(d.mean, 1.5);
  EXPECT_LT(d.far, got.s->w * got.s->h / 200);  // under half a percent of pixels differ much
}

// The screenshot (the game's own rasterizer) and OpenGL, the window's renderer where a
// graphics device draws, show the scene alike: its gradients, strokes, rounded corners, line,
// text and a turned, scaled image.
TEST(Render, SceneLooksAsOnOpenGl) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font";
  TempDir res("res");
  std::string out = drawScene(res);
  ASSERT_FALSE(out.empty());
  Pixels own(out);
  ASSERT_NE(own.s, nullptr);

  struct Offscreen {
    bool ok = SDL_VideoInit("offscreen") == 0;
    SDL_Window* window = ok ? SDL_CreateWindow("scene", 0, 0, 320, 480, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL) : nullptr;
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    ~Offscreen() {
      if (sdl) SDL_DestroyRenderer(sdl);
      if (window) SDL_DestroyWindow(window);
      if (ok) SDL_VideoQuit();
    }
  } gl;
  SDL_RendererInfo info;
  if (!gl.sdl || SDL_GetRendererInfo(gl.sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0)
    GTEST_SKIP() << "no OpenGL renderer offscreen: " << SDL_GetError();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Headless rt(res.path());
  rt->registerFont("Rockwell", kFont);
  buildTestScene(rt->stage());
  std::vector<Uint32> want;
  {
    pf::ImageCache cache;
    pf::Renderer r(*rt.rt, gl.sdl, cache);
    ASSERT_TRUE(r.draw(rt->stage(), pf::Letterbox::fit(320, 480)));
    ASSERT_TRUE(r.backend().read(want));
  }
  ASSERT_EQ(want.size(), 320u * 480u);
  const Difference d = differ(
      320, 480, [&](int x, int y, int c) { return own.at(x, y)[c]; },
      [&](int x, int y, int c) { return (want[static_cast<std::size_t>(y * 320 + x)] >> (8 * c)) & 255; });
  EXPECT_LT(d.mean, 0.5);
  EXPECT_LT(d.far, 320 * 480 / 1000) << "under a thousandth of the pixels differ much";
}

TEST(Render, SceneActuallyDrawsEachPiece) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font";
  TempDir res("res");
  std::string out = drawScene(res);
  ASSERT_FALSE(out.empty());
  Pixels px(out);
  ASSERT_NE(px.s, nullptr);
  // The circle's centre is its blue; the sprite shows its second frame (green).
  const Uint8* c = px.at(240, 240);
  EXPECT_GT(c[2], 200);
  EXPECT_LT(c[0], 120);
  const Uint8* sp = px.at(270, 420);
  EXPECT_GT(sp[1], 200);
  EXPECT_LT(sp[0], 60);
}

TEST(Letterbox, FitsTheLargestScaleAndCentres) {
  struct Case {
    int w, h;
    float scale, ox, oy;
  } cases[] = {
      {320, 480, 1, 0, 0}, {640, 480, 1, 160, 0}, {320, 960, 1, 0, 240}, {960, 960, 2, 160, 0}, {1080, 1920, 3.375f, 0, 150},
  };
  for (auto& c : cases) {
    pf::Letterbox l = pf::Letterbox::fit(c.w, c.h);
    EXPECT_FLOAT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.offsetX, c.ox) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(l.offsetY, c.oy) << c.w << "x" << c.h;
  }
}

// A window asked larger than the screen's free area opens at the largest size of the asked
// shape inside it; one that fits keeps its size.
TEST(WindowFit, TooLargeShrinksToTheAreaKeepingItsShape) {
  struct Case {
    pf::WindowSize asked, area, opened;
  } cases[] = {
      {{480, 720}, {1024, 768}, {480, 720}},       // fits: as asked
      {{1024, 768}, {1024, 768}, {1024, 768}},     // exactly the area
      {{720, 1080}, {1024, 768}, {512, 768}},      // too tall: the height sets the scale
      {{2000, 1000}, {1024, 768}, {1024, 512}},    // too wide: the width does
      {{4000, 6000}, {1920, 1080}, {720, 1080}},   // both too large: the tighter one does
      {{1200, 900}, {1024, 740}, {986, 740}},      // both, the height the tighter one
      {{1025, 100}, {1024, 768}, {1024, 99}},      // rounded down, never past the area
      {{16384, 1}, {1024, 768}, {1024, 1}},        // never thinner than a pixel
      {{1, 16384}, {1024, 768}, {1, 768}},
      {{16384, 16384}, {1024, 768}, {768, 768}},
  };
  for (const Case& c : cases) {
    const pf::WindowSize got = pf::fitwindow(c.asked, c.area);
    EXPECT_EQ(got.width, c.opened.width) << c.asked.width << "x" << c.asked.height;
    EXPECT_EQ(got.height, c.opened.height) << c.asked.width << "x" << c.asked.height;
  }
}

TEST(Letterbox, BarsShowTheOverhangAndBlackBeyondIt) {
  TempDir tmp("lb");
  Headless rt;
  auto& back = rt->stage().add<pf::Rect>(420, 620);  // larger than the content area
  back.x = 160;
  back.y = 240;
  back.setFillColor(1, 0, 0);
  struct Case {
    int w, h;
    int overX, overY;    // a pixel in a bar that the backdrop covers
    int blackX, blackY;  // a pixel in a bar beyond it
  } cases[] = {{640, 480, 130, 240, 50, 240}, {320, 960, 160, 200, 160, 100}};
  for (auto& c : cases) {
    std::string f = tmp.file("lb.png");
    ASSERT_TRUE(rt->screenshot(f, c.w, c.h));
    Pixels px(f);
    ASSERT_NE(px.s, nullptr);
    EXPECT_EQ(px.s->w, c.w);
    EXPECT_GT(px.at(c.overX, c.overY)[0], 240) << c.w << "x" << c.h;
    EXPECT_LT(px.at(c.blackX, c.blackY)[0], 10) << c.w << "x" << c.h;
  }
}

TEST(Render, TranslucentShapesAndLinesBlendOverWhatLiesBelow) {
  TempDir tmp("blend");
  Headless rt;
  auto& back = rt->stage().add<pf::Rect>(320, 480);
  back.x = 160;
  back.y = 240;
  back.setFillColor(0, 0, 1);
  auto& veil = rt->stage().add<pf::Rect>(100, 100);
  veil.x = 60;
  veil.y = 60;
  veil.setFillColor(1, 0, 0);
  veil.alpha = 0.25f;
  auto& glow = rt->stage().add<pf::Line>(0, 300, 320, 300);
  glow.strokeWidth = 20;
  glow.setStrokeColor(1, 0, 0);
  glow.alpha = 0.05f;
  std::string f = tmp.file("blend.png");
  ASSERT_TRUE(rt->screenshot(f));
  Pixels px(f);
  ASSERT_NE(px.s, nullptr);
  for (auto [x, y, alpha] : {std::tuple{60, 60, 0.25f}, std::tuple{160, 300, 0.05f}}) {
    EXPECT_NEAR(px.at(x, y)[0], 255 * alpha, 4) << x << "," << y;
    EXPECT_NEAR(px.at(x, y)[2], 255 * (1 - alpha), 4) << x << "," << y;
  }
}

// Drawing finds an image's picture and size by the key its file got when the image joined the
// runtime's tree, so one file has one key, and an image outside any tree has none yet.
TEST(Images, EachFileIsKnownByOneKeyFromWhenItJoinsTheTree) {
  TempDir res("res");
  writePng(res.file("pic.png"), 10, 6, [](int, int) { return 0xff0000ffu; });
  Headless rt(res.path());
  auto loose = std::make_shared<pf::Group>();
  auto& a = loose->add<pf::Image>("pic.png");
  EXPECT_EQ(a.imageKey(), -1);
  EXPECT_FLOAT_EQ(a.width(), 0) << "outside a runtime's tree its file is not read";
  rt->stage().insert(*loose);
  const int key = a.imageKey();
  ASSERT_GE(key, 0);
  EXPECT_EQ(key, rt->imageKey("pic.png", pf::BaseDir::Resource));
  EXPECT_EQ(rt->imagePath(key), "pic.png");
  EXPECT_EQ(rt->stage().add<pf::Image>("pic.png", 5, 5).imageKey(), key);
  EXPECT_NE(rt->stage().add<pf::Image>("pic.png", 5, 5, pf::BaseDir::Documents).imageKey(), key);
  pf::ImageSheet sheet{"pic.png", 5, 6, 2};
  EXPECT_EQ(rt->stage().add<pf::Sprite>(sheet, std::vector<pf::SpriteSequence>{}).imageKey(), key);
  loose->toFront();
  EXPECT_EQ(a.imageKey(), key) << "moving within the tree keeps it";
  EXPECT_FLOAT_EQ(a.width(), 10);
  EXPECT_FLOAT_EQ(a.height(), 6);
  EXPECT_FLOAT_EQ(rt->imageSize(key).x, 10);
}

TEST(Images, KeysKnowWhereTheirNamesComeInNameOrder) {
  Headless rt;
  const int c = rt->imageKey("c.png", pf::BaseDir::Resource), a = rt->imageKey("a.png", pf::BaseDir::Resource);
  EXPECT_LT(rt->imageOrder(a), rt->imageOrder(c));
  const int b = rt->imageKey("b.png", pf::BaseDir::Resource);
  EXPECT_LT(rt->imageOrder(a), rt->imageOrder(b));
  EXPECT_LT(rt->imageOrder(b), rt->imageOrder(c));
}

TEST(Images, TwoXVariantIsUsedAtScaleTwoAndPlainOtherwise) {
  TempDir res("res");
  writePng(res.file("pic.png"), 10, 10, [](int, int) { return 0xff0000ffu; });
  writePng(res.file("pic@2x.png"), 20, 20, [](int, int) { return 0x0000ffffu; });
  writePng(res.file("only.png"), 10, 10, [](int, int) { return 0x00ff00ffu; });
  Headless rt(res.path());
  auto& a = rt->stage().add<pf::Image>("pic.png", 40, 40);
  a.x = 60;
  a.y = 240;
  auto& b = rt->stage().add<pf::Image>("only.png", 40, 40);
  b.x = 260;
  b.y = 240;
  std::string f = res.file("s.png");
  ASSERT_TRUE(rt->screenshot(f, 320, 480));
  Pixels one(f);
  EXPECT_GT(one.at(60, 240)[0], 240);   // plain: red
  ASSERT_TRUE(rt->screenshot(f, 640, 960));
  Pixels two(f);
  EXPECT_GT(two.at(120, 480)[2], 240);  // @2x: blue
  EXPECT_GT(two.at(520, 480)[1], 240);  // no @2x file: the plain one
  // Natural size when none is given.
  auto& n = rt->stage().add<pf::Image>("pic.png");
  EXPECT_FLOAT_EQ(n.width(), 10);
}

}  // namespace

namespace {

// Images of every size share pages of the atlas; the largest that go on a page are as tall as a
// page at one content unit a pixel, and an image too large for a page gets a texture of its own.
TEST(Images, SmallTallAndOversizedImagesAllDrawTheirOwnPixels) {
  TempDir res("res");
  struct Case {
    const char* name;
    int w, h;
    Uint32 colour;
  } cases[] = {{"small.png", 10, 10, 0xff0000ffu}, {"tall.png", 40, 512, 0x00ff00ffu}, {"huge.png", 40, 600, 0x0000ffffu}};
  for (const Case& c : cases) writePng(res.file(c.name), c.w, c.h, [&](int, int) { return c.colour; });
  Headless rt(res.path());
  float x = 40;
  for (const Case& c : cases) {
    auto& im = rt->stage().add<pf::Image>(c.name, 40, 400);
    im.x = x;
    im.y = 240;
    x += 100;
  }
  std::string f = res.file("s.png");
  ASSERT_TRUE(rt->screenshot(f, 320, 480));
  Pixels px(f);
  x = 40;
  for (const Case& c : cases) {
    for (int y : {60, 240, 420}) {
      const Uint8* p = px.at(static_cast<int>(x), y);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], static_cast<Uint8>(c.colour >> (24 - 8 * k))) << c.name << " at " << y;
    }
    x += 100;
  }
}

}  // namespace

namespace {

// The game's own rasterizer, keeping a list of the textures a renderer holds on it.
class CountingBackend : public pf::Backend {
 public:
  CountingBackend(std::unique_ptr<pf::Backend> inner, std::set<pf::Texture*>& live) : live(live), in_(std::move(inner)) {}
  std::set<pf::Texture*>& live;

  pf::Texture* create(int w, int h, bool target) override { return note(in_->create(w, h, target)); }
  pf::Texture* fromSurface(SDL_Surface* s) override { return note(in_->fromSurface(s)); }
  void update(pf::Texture* t, const SDL_Rect& part, const void* px, int pitch) override { in_->update(t, part, px, pitch); }
  void destroy(pf::Texture* t) override {
    live.erase(t);
    in_->destroy(t);
  }
  int maxTextureSize() const override { return in_->maxTextureSize(); }
  bool outputSize(int& w, int& h) override { return in_->outputSize(w, h); }
  pf::Texture* target() const override { return in_->target(); }
  bool setTarget(pf::Texture* t) override { return in_->setTarget(t); }
  void clip(const SDL_Rect* r) override { in_->clip(r); }
  void clear(SDL_Color c) override { in_->clear(c); }
  void fill(const SDL_Rect& r, SDL_Color c) override { in_->fill(r, c); }
  void geometry(pf::Texture* t, SDL_BlendMode b, const SDL_Vertex* v, int nv, const int* idx, int n) override {
    in_->geometry(t, b, v, nv, idx, n);
  }
  bool read(std::vector<std::uint32_t>& px) override { return in_->read(px); }
  bool opaque() override { return in_->opaque(); }
  void copy(pf::Texture* t) override { in_->copy(t); }
  bool supports(SDL_BlendMode m) override { return in_->supports(m); }
  Keeping keeping() const override { return in_->keeping(); }
  bool plainShapes() const override { return in_->plainShapes(); }
  void finish() override { in_->finish(); }
  void present(const std::vector<SDL_Rect>& boxes) override { in_->present(boxes); }

 private:
  pf::Texture* note(pf::Texture* t) {
    if (t) live.insert(t);
    return t;
  }
  std::unique_ptr<pf::Backend> in_;
};

// A screen that has gone keeps nothing of its own: a text and an image too large for an atlas
// page are let go a second after the last frame that drew them, and made again, the same,
// when they are drawn again. Those drawn every frame stay.
TEST(Images, TextsAndLargeImagesNoFrameDrawsAreLetGo) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font";
  TempDir res("res");
  writePng(res.file("big.png"), 40, 600, [](int, int y) { return y < 300 ? 0xff8000ffu : 0x0080ffffu; });
  writePng(res.file("dot.png"), 8, 8, [](int, int) { return 0x00ff00ffu; });
  Headless rt(res.path());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, SDL_PIXELFORMAT_XRGB8888);
  std::set<pf::Texture*> live;
  pf::ImageCache cache;
  auto renderer =
      std::make_unique<pf::Renderer>(*rt, std::make_unique<CountingBackend>(pf::surfaceRaster(surface, true), live), cache);
  const pf::Letterbox box = pf::Letterbox::fit(320, 480);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) renderer->draw(rt->stage(), box);
  };
  auto shown = [&] {
    std::vector<std::uint32_t> px;
    renderer->backend().read(px);
    return px;
  };

  pf::Group& screen = rt->stage().add<pf::Group>();
  auto& dot = rt->stage().add<pf::Image>("dot.png", 8, 8);  // stays on screen throughout
  dot.x = dot.y = 300;
  auto build = [&] {
    auto& big = screen.add<pf::Image>("big.png", 40, 400);
    big.x = 60;
    big.y = 240;
    auto& label = screen.add<pf::Text>("Level 7", "", 24);
    label.x = 200;
    label.y = 100;
  };
  build();
  frames(1);
  const std::size_t withScreen = live.size();
  const std::vector<std::uint32_t> before = shown();
  frames(200);
  EXPECT_EQ(live.size(), withScreen) << "what is drawn every frame stays";

  screen.clear();
  frames(200);
  EXPECT_EQ(live.size(), withScreen - 2) << "the text and the large image are let go";

  build();
  frames(1);
  EXPECT_EQ(live.size(), withScreen);
  EXPECT_EQ(shown(), before) << "made again, they draw the same";

  // A screen at rest draws few frames: what it no longer shows goes a second after all the same.
  screen.clear();
  frames(2);
  EXPECT_EQ(live.size(), withScreen) << "drawn two frames ago";
  rt->advance(1100);
  frames(2);
  EXPECT_EQ(live.size(), withScreen - 2) << "a second later, with hardly a frame drawn";

  renderer.reset();
  EXPECT_TRUE(live.empty());
  SDL_FreeSurface(surface);
}

}  // namespace

namespace {

// The rasterizer with a small atlas page, noting where each image is put on it.
class PlacingBackend : public CountingBackend {
 public:
  PlacingBackend(std::unique_ptr<pf::Backend> inner, std::set<pf::Texture*>& live, std::vector<SDL_Rect>& placed,
                 std::set<pf::Texture*>& pages)
      : CountingBackend(std::move(inner), live), placed_(placed), pages_(pages) {}
  void update(pf::Texture* t, const SDL_Rect& part, const void* px, int pitch) override {
    placed_.push_back(part);
    pages_.insert(t);
    CountingBackend::update(t, part, px, pitch);
  }
  int maxTextureSize() const override { return 516; }  // room for one image of 512 and its edges

 private:
  std::vector<SDL_Rect>& placed_;
  std::set<pf::Texture*>& pages_;
};

// Rows of an atlas page that no image reaches cost no memory, so images fill a page from the
// top: short ones go beside a tall one, not in a row below it, and none overlaps another.
TEST(Images, ShortImagesGoBesideATallOneOnTheAtlasPage) {
  TempDir res("res");
  auto colour = [](int i) { return 0x10000000u * static_cast<Uint32>(i + 1) | 0x0080ffu; };  // 0xRRGGBBAA
  writePng(res.file("tall.png"), 100, 300, [&](int, int) { return colour(10); });
  for (int i = 0; i < 10; ++i) writePng(res.file("short" + std::to_string(i) + ".png"), 100, 50, [&](int, int) { return colour(i); });
  Headless rt(res.path());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 480, 32, SDL_PIXELFORMAT_XRGB8888);
  std::set<pf::Texture*> live;
  std::vector<SDL_Rect> placed;
  std::set<pf::Texture*> pages;
  pf::ImageCache cache;
  auto renderer = std::make_unique<pf::Renderer>(
      *rt, std::make_unique<PlacingBackend>(pf::surfaceRaster(surface, true), live, placed, pages), cache);
  struct Shown {
    float x, y;
    Uint32 colour;
  };
  std::vector<Shown> shown;
  auto& tall = rt->stage().add<pf::Image>("tall.png", 20, 60);
  tall.x = 20;
  tall.y = 40;
  shown.push_back({20, 40, colour(10)});
  for (int i = 0; i < 10; ++i) {
    auto& im = rt->stage().add<pf::Image>("short" + std::to_string(i) + ".png", 20, 10);
    im.x = 60 + 30 * static_cast<float>(i % 5);
    im.y = 40 + 20 * static_cast<float>(i / 5);
    shown.push_back({im.x, im.y, colour(i)});
  }
  renderer->draw(rt->stage(), pf::Letterbox::fit(320, 480));

  ASSERT_EQ(placed.size(), 11u);
  EXPECT_EQ(pages.size(), 1u) << "a page as tall as the tall image holds them all";
  int bottom = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const SDL_Rect& a = placed[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 516) << "image " << i << " on the page";
    bottom = std::max(bottom, a.y + a.h);
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(SDL_HasIntersection(&a, &placed[j])) << "images " << j << " and " << i;
  }
  EXPECT_EQ(bottom, 304) << "the ten short ones (54 rows each with their edges) stand beside the tall one";

  std::vector<std::uint32_t> px;
  ASSERT_TRUE(renderer->backend().read(px));
  for (const Shown& s : shown) {
    const auto* p = reinterpret_cast<const Uint8*>(&px[static_cast<std::size_t>(s.y) * 320 + static_cast<std::size_t>(s.x)]);
    EXPECT_EQ(p[0], static_cast<Uint8>(s.colour >> 24)) << "at " << s.x << "," << s.y;
    EXPECT_EQ(p[1], static_cast<Uint8>(s.colour >> 16));
    EXPECT_EQ(p[2], static_cast<Uint8>(s.colour >> 8));
  }
  renderer.reset();
  SDL_FreeSurface(surface);
}

}  // namespace
