// The particle engine on the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/particles.h"
#include "support/headless.h"

using testing_support::Headless;
using testing_support::TempDir;

namespace {

// A type that flies out in all directions at speed 100 and lives 1000 ms. Tests set startSpeed to
// 0 where particles must stay put or move by weight alone, and they choose run times around that
// one-second life.
pf::ParticleType spark(const std::string& name, float weight = 0) {
  pf::ParticleType t;
  t.name = name;
  t.images = {"dot.png"};
  t.width = t.height = 8;
  t.startSpeed = 100;
  t.directionSpread = 360;
  t.lifeTime = 1000;
  t.weight = weight;
  t.blend = pf::BlendMode::Additive;
  return t;
}

// The system is built on the runtime, so rt is declared first: members are destroyed in reverse,
// and ps goes while its runtime still exists.
struct ParticleFixture : ::testing::Test {
  Headless rt;
  pf::ParticleSystem ps{*rt};
  // Each pass steps the runtime and then updates the particles, counting a sixtieth of a second
  // per frame: run(100) is about six frames.
  void run(double ms) {
    for (double t = 0; t < ms; t += 1000.0 / 60) {
      rt->step();
      ps.update();
    }
  }
  // Defines a type and starts a burst of it from an emitter of the same name.
  void burst(const pf::ParticleType& t, float rate, double ms) {
    // The type and the emitter are both defined before attach(), which refers to them by name. The
    // emitter does not repeat, so it emits for ms milliseconds only.
    ps.defineType(t);
    ps.makeEmitter(t.name, 160, 240, 0, false);
    ps.attach(t.name, t.name, rate, ms, 0);
    ps.start(t.name);
  }
};

TEST_F(ParticleFixture, BurstEmitsRateTimesDurationThenGoesIdle) {
  ps.defineType(spark("s"));
  ps.makeEmitter("e1", 160, 240, 0, false);
  ps.attach("e1", "s", 50, 200, 0);  // 50 a second for 200 ms: 10 particles
  EXPECT_FALSE(ps.isActive("e1"));
  ps.start("e1");
  EXPECT_TRUE(ps.isActive("e1"));
  // At 300 ms the 200 ms of emission are over, yet even the oldest particle is well short of its
  // 1000 ms, so all ten can be counted. By 1300 ms the youngest has died too.
  run(300);
  EXPECT_EQ(ps.emitter("e1")->particles.size(), 10u);
  EXPECT_TRUE(ps.isActive("e1"));  // its particles still fly
  run(1000);
  EXPECT_FALSE(ps.isActive("e1"));
  EXPECT_TRUE(ps.emitter("e1")->particles.empty());
}

TEST_F(ParticleFixture, DelayedAttachmentWaitsAndRepeatingEmitterKeepsGoing) {
  ps.defineType(spark("s"));
  ps.makeEmitter("r", 100, 100, 0, true);
  ps.attach("r", "s", 20, 500, 300);
  ps.start("r");
  run(250);
  EXPECT_TRUE(ps.emitter("r")->particles.empty());
  // Without repeating, emission would end at 300 + 500 = 800 ms and the last particle would die by
  // about 1800 ms. Being active after 3250 ms therefore shows a new round.
  run(3000);
  EXPECT_TRUE(ps.isActive("r"));
  EXPECT_FALSE(ps.emitter("r")->particles.empty());
  ps.stop("r");
  // Stopping ends the emission, but particles in flight live on; 1200 ms outlasts their 1000 ms
  // life.
  run(1200);
  EXPECT_FALSE(ps.isActive("r"));
}

TEST_F(ParticleFixture, WeightPullsParticlesDown) {
  auto t = spark("heavy", 1.5f);
  t.startSpeed = 0;
  ps.defineType(t);
  ps.makeEmitter("e", 160, 100, 0, false);
  ps.attach("e", "heavy", 100, 50, 0);
  ps.start("e");
  run(500);
  ASSERT_FALSE(ps.emitter("e")->particles.empty());
  // y grows downwards. The particles began at 100 with no speed of their own, so only the weight
  // can have taken them past 120.
  for (auto& p : ps.emitter("e")->particles) { EXPECT_GT(p.y, 120); }
}

TEST_F(ParticleFixture, MovingTheEmitterLeavesFlyingParticlesAlone) {
  auto t = spark("still");
  t.startSpeed = 0;
  ps.defineType(t);
  ps.makeEmitter("e", 50, 50, 0, false);
  ps.attach("e", "still", 100, 30, 0);
  ps.start("e");
  run(100);
  // Emission ended after 30 ms, so every particle was born at x = 50 before this move; none can
  // appear at the new place and blur the check.
  ps.move("e", 250, 250);
  run(100);
  for (auto& p : ps.emitter("e")->particles) { EXPECT_NEAR(p.x, 50, 0.01); }
}

TEST_F(ParticleFixture, TheWeightPullsAlikeWhetherOrNotTheLaunchSlows) {
  auto launch = spark("launch");
  launch.directionSpread = 0;  // straight up
  launch.speedChange = -2;
  auto thrown = launch;
  thrown.name = "thrown";
  thrown.weight = 1;
  auto dropped = spark("dropped", 1);
  dropped.startSpeed = 0;
  for (const auto& t : {launch, thrown, dropped}) burst(t, 1000, 1);  // one particle each
  run(600);
  auto y = [&](const char* e) { return ps.emitter(e)->particles.at(0).y; };
  // Launch and thrown share the same slowing flight upwards, so subtracting one from the other
  // leaves only the fall due to weight. Dropped has no launch speed, so its distance from the
  // starting y of 240 is that same fall by itself.
  EXPECT_NEAR(y("thrown") - y("launch"), y("dropped") - 240, 0.5);
}

TEST_F(ParticleFixture, ATurningParticleFacesWhereItFlies) {
  auto t = spark("arrow", 1);
  t.faceDirection = true;
  burst(t, 100, 100);
  run(300);
  ASSERT_FALSE(ps.emitter("arrow")->particles.empty());
  for (const pf::Particle& p : ps.emitter("arrow")->particles) {
    // The speed gained by falling is kept apart from vy, so the true vertical velocity is their
    // sum.
    const float vy = p.vy + p.fall;
    // Rotation is in degrees, with 0 facing up and positive angles turning clockwise: at 90 the
    // sine is 1 and the cosine 0, which means flight straight to the right.
    const float r = p.rotation * 3.14159265f / 180;
    // The particle's up points along its velocity.
    EXPECT_NEAR(std::sin(r) * std::hypot(p.vx, vy), p.vx, 0.5f);
    EXPECT_NEAR(-std::cos(r) * std::hypot(p.vx, vy), vy, 0.5f);
  }
}

TEST(ParticleSystemLife, ItsEmittersLeaveTheDisplayWithIt) {
  Headless rt;
  auto ps = std::make_unique<pf::ParticleSystem>(*rt);
  ps->defineType(spark("s"));
  ps->makeEmitter("e", 160, 240, 0, false);
  ps->attach("e", "s", 100, 100, 0);
  ps->start("e");
  rt->advance(50);
  ps->update();
  // Destroyed in the middle of its 100 ms burst, while the emitter is still on the stage. The
  // frames and the screenshot afterwards would touch freed emitters if any were left there.
  ps.reset();
  EXPECT_EQ(rt->stage().numChildren(), 0);
  rt->advance(50);
  EXPECT_TRUE(rt->screenshot(rt->options().documentsDir + "/after.png"));
}

TEST_F(ParticleFixture, UnknownNamesAreHarmless) {
  ps.start("nothing");
  ps.stop("nothing");
  ps.move("nothing", 1, 1);
  ps.attach("nothing", "nope", 1, 1, 0);
  ps.setStartColor("nope", 1, 0, 0);
  EXPECT_FALSE(ps.isActive("nothing"));
  run(50);
}

// An 8 by 8 picture of one colour in the resource folder.
void writeDot(const TempDir& res, const std::string& name, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  // ASSERT_EQ returns from the function it stands in, so it needs one that returns void, and a
  // failure here does not by itself end the calling test.
  ASSERT_EQ(IMG_SavePNG(s, res.file(name).c_str()), 0);
  SDL_FreeSurface(s);
}

// A few frames of the system, then the colour (RGBA) at the centre of a screenshot.
std::array<Uint8, 4> centreAfterFrames(pf::Runtime& rt, pf::ParticleSystem& ps, int frames, const TempDir& res) {
  for (int i = 0; i < frames; ++i) {
    rt.step();
    ps.update();
  }
  std::array<Uint8, 4> out{};
  const std::string f = res.file("shot.png");
  EXPECT_TRUE(rt.screenshot(f));
  SDL_Surface* shot = IMG_Load(f.c_str());
  // An unreadable screenshot gives four zeros, which the callers' colour checks then reject.
  if (!shot) return out;
  // Converting first fixes the byte order as red, green, blue, alpha, whatever format the loaded
  // file had.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  // Row 240, column 160, at four bytes a pixel. Rows are stepped by pitch, since a surface may pad
  // them. The drawing tests place their emitters at this same point.
  std::memcpy(out.data(), static_cast<Uint8*>(rgba->pixels) + 240 * rgba->pitch + 160 * 4, 4);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
  return out;
}

TEST(ParticleDrawing, ParticlesShowInAScreenshot) {
  TempDir res("res");
  writeDot(res, "dot.png", 255, 255, 255);
  Headless rt(res.path());
  pf::ParticleSystem ps(*rt);
  auto t = spark("s");
  // Without speed the particles stay over the pixel that is sampled.
  t.startSpeed = 0;
  t.startColor = {1, 0, 0, 1};
  ps.defineType(t);
  ps.makeEmitter("e", 160, 240, 0, false);
  ps.attach("e", "s", 100, 100, 0);
  ps.start("e");
  const auto px = centreAfterFrames(*rt, ps, 10, res);
  EXPECT_GT(px[0], 200);  // red, additive over black
  EXPECT_LT(px[1], 30);
}

// Particles of several images go down in the order of the images' names, whatever order their
// files became known in: here "b.png" is known first, and its particle still lies on top.
TEST(ParticleDrawing, KindsGoDownInTheOrderOfTheirImagesNames) {
  TempDir res("res");
  writeDot(res, "a.png", 255, 0, 0);
  writeDot(res, "b.png", 0, 0, 255);
  Headless rt(res.path());
  pf::ParticleSystem ps(*rt);
  for (const char* image : {"b.png", "a.png"}) {
    pf::ParticleType t = spark(image);
    t.images = {image};
    t.startSpeed = 0;
    t.width = t.height = 40;
    // Normal blending lets the opaque picture on top hide the one below. Additive blending would
    // show red and blue together in either order, and the test could not tell them apart.
    t.blend = pf::BlendMode::Normal;
    ps.defineType(t);
  }
  // Confirms the premise: b.png has the lower key. Drawing in key order would put a.png last, and
  // the red would cover the blue.
  EXPECT_LT(rt->imageKey("b.png", pf::BaseDir::Resource), rt->imageKey("a.png", pf::BaseDir::Resource));
  ps.makeEmitter("e", 160, 240, 0, false);
  ps.attach("e", "b.png", 60, 20, 0);
  ps.attach("e", "a.png", 60, 20, 0);
  ps.start("e");
  const auto px = centreAfterFrames(*rt, ps, 3, res);
  EXPECT_EQ(px[0], 0) << "the red of a.png is under";
  EXPECT_EQ(px[2], 255) << "the blue of b.png is on top";
}

}  // namespace
