// Particle bursts: the types and pools made on first use, the first idle emitter taking each
// request, requests dropped while a pool is busy, the rose with a ball burst, the cauldron
// hooks, and bursts that run on the frames alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/keysound.h"
#include "level/fx/particles.h"
#include "platform/audio.h"
#include "world.h"

namespace {

using leveltest::World;

// Checks particle bursts by reading types and emitters back from the particle system by name. An
// emitter is named after its pool and number, such as "ball2"; a request moves the first idle one
// of its pool to the given point and starts it, and running the frames lets the burst end so that
// the emitter is idle again. The sound test relies on the audio call log, which has to be cleared
// after the preload so that only the plays of the test itself are counted.
struct Bursts : World {
  game::Particles& fx() { return game->particles(); }
  pf::ParticleSystem& ps() { return fx().system(); }
  pf::Emitter& emitter(const std::string& name) {
    pf::Emitter* e = ps().emitter(name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }
  // Exact comparison works here because the tests use coordinates that floats hold exactly.
  bool at(const std::string& name, float x, float y) {
    const pf::Emitter& e = emitter(name);
    return e.x == x && e.y == y;
  }
  int roses() {
    const auto& calls = rt->audio().calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const pf::AudioCall& c) {
      // Matches part of the clip's name, so a play counts whatever folder or ending the path has.
      return c.op == "play" && c.clip.find("rose") != std::string::npos;
    }));
  }
};

TEST(ParticleTypes, TheBurstsCarryTheGamesValues) {
  // The table holds only what differs between the bursts; values they share are written as
  // constants in the loop.
  struct Case {
    const char* name;
    const char* image;
    float size, fadedelay;
    bool face;
    float weight;
    bool kill;
    pf::BlendMode blend;
    pf::Color start, change;
  };
  // As a colour change, none means the colour stays as it started, not that it is transparent. In
  // dim the alpha change is 0, so the darkening leaves the fade to the fade-out settings.
  const pf::Color white{1, 1, 1, 1}, none{0, 0, 0, 0}, dim{-0.29f, -0.29f, -0.29f, 0};
  const std::vector<Case> cases = {
      {"sparks", "effects/colored_stars.png", 40, 600, true, 0, true, pf::BlendMode::Additive, {0.45f, 0.65f, 0.11f, 1}, dim},
      {"sparksred", "effects/colored_stars.png", 40, 600, true, 0, true, pf::BlendMode::Additive, {0.8f, 0, 0, 1}, dim},
      {"ball", "effects/ball.png", 15, 1000, true, 1.5f, true, pf::BlendMode::Normal, white, none},
      {"berry", "effects/berry.png", 8, 1000, true, 1.5f, true, pf::BlendMode::Normal, white, none},
      {"angeldust", "effects/berry.png", 8, 1000, false, 0.2f, false, pf::BlendMode::Additive, {1, 1, 0.11f, 1},
       {-0.19f, -0.9f, -0.9f, 0}},
  };
  Bursts w;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const pf::ParticleType* t = w.ps().type(k.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->images, std::vector<std::string>{k.image});
    EXPECT_EQ(t->width, k.size);
    EXPECT_EQ(t->height, k.size);
    EXPECT_EQ(t->startSpeed, 350);
    EXPECT_EQ(t->speedChange, -2);
    EXPECT_EQ(t->directionSpread, 360);
    EXPECT_EQ(t->startAlpha, 1.5f);
    EXPECT_EQ(t->fadeOutSpeed, -1);
    EXPECT_EQ(t->fadeOutDelay, k.fadedelay);
    EXPECT_EQ(t->faceDirection, k.face);
    EXPECT_EQ(t->weight, k.weight);
    EXPECT_EQ(t->killOutsideScreen, k.kill);
    EXPECT_EQ(t->lifeTime, 2000);
    EXPECT_EQ(t->blend, k.blend);
    EXPECT_EQ(t->startColor, k.start);
    EXPECT_EQ(t->colorChange, k.change);
  }
  const pf::ParticleType& ball = *w.ps().type("ball");
  // The balls start at a small, varied scale and grow from there, unlike a burst that appears at
  // full size.
  EXPECT_EQ(ball.startScale, 0.1f);
  EXPECT_EQ(ball.scaleSpread, 0.2f);
  EXPECT_EQ(ball.scaleInSpeed, 1.5f);
  const pf::ParticleType& dust = *w.ps().type("angeldust");
  // The dust does not face its direction of flight, so it gets a random starting angle and a turn
  // of its own.
  EXPECT_EQ(dust.rotationSpread, 360);
  EXPECT_EQ(dust.rotationChange, 100);

  // The cauldron's types, which nothing shows.
  struct Unused {
    const char* name;
    std::vector<std::string> images;
    float size, life;
    pf::BlendMode blend;
  };
  const std::vector<Unused> unused = {
      {"Fire", {"effects/flame1.png", "effects/flame2.png", "effects/flame3.png", "effects/flame4.png"}, 32, 500,
       pf::BlendMode::Additive},
      {"SmokeX", {"effects/smoke4.png"}, 32, 6000, pf::BlendMode::Screen},
      {"Sparks", {"effects/flame_sparks.png"}, 16, 2000, pf::BlendMode::Additive},
      {"Smoke", {"effects/smoke.png"}, 256, 4000, pf::BlendMode::Normal},
  };
  for (const Unused& k : unused) {
    SCOPED_TRACE(k.name);
    const pf::ParticleType* t = w.ps().type(k.name);
    ASSERT_NE(t, nullptr);
    // Vector equality covers the order as well, so the four flame images must be listed in this
    // sequence.
    EXPECT_EQ(t->images, k.images);
    EXPECT_EQ(t->width, k.size);
    EXPECT_EQ(t->lifeTime, k.life);
    EXPECT_EQ(t->blend, k.blend);
  }
  EXPECT_LT(w.ps().type("Fire")->weight, 0);  // the flames rise
}

TEST(ParticlePools, ThreeIdleEmittersForEachBurstAndAnUnlitCauldron) {
  struct Attached {
    std::string type;
    float rate;
    double duration, delay;
    // Lets whole lists of attachments be compared at once, including their number and order.
    bool operator==(const Attached&) const = default;
  };
  const std::vector<std::pair<std::string, std::vector<Attached>>> pools = {
      {"powerup", {{"sparks", 75, 200, 0}, {"sparksred", 75, 200, 0}}},
      {"berry", {{"berry", 100, 300, 0}}},
      {"ball", {{"ball", 50, 200, 0}}},
      {"angeldust", {{"angeldust", 50, 200, 0}}},
  };
  // Copies just the four fields under test, so other attachment settings do not affect the
  // comparison.
  auto attached = [](const pf::Emitter& e) {
    std::vector<Attached> out;
    for (const pf::Attachment& a : e.attachments) out.push_back({a.type, a.rate, a.duration, a.delay});
    return out;
  };
  Bursts w;
  // Must be read before anything touches the particles, because the first use creates the emitters
  // and would already be in the count.
  const int before = w.rt->stage().numChildren();
  w.fx().letitsnow();  // the main menu's first showing is the first use
  EXPECT_EQ(w.rt->stage().numChildren(), before + 13);  // twelve for the board, one cauldron
  for (const auto& [pool, types] : pools)
    for (int i = 1; i <= 3; ++i) {
      // Four pools with numbers 1 to 3 give the twelve board emitters.
      const pf::Emitter& e = w.emitter(pool + std::to_string(i));
      EXPECT_TRUE(w.at(e.name, 160, 240)) << e.name;
      EXPECT_EQ(e.rotation, 0);
      EXPECT_FALSE(e.repeat);
      EXPECT_FALSE(e.active());
      EXPECT_EQ(attached(e), types) << e.name;
    }
  // A missing number 4 shows that each pool stops at three.
  for (const auto& [pool, types] : pools) { EXPECT_EQ(w.ps().emitter(pool + "4"), nullptr); }
  const pf::Emitter& cauldron = w.emitter("couldronfire2");
  EXPECT_TRUE(w.at("couldronfire2", 160, 230));
  EXPECT_TRUE(cauldron.repeat);
  // The fire is set to repeat with a very long duration, yet it stays unlit until resumemainscreen
  // starts it.
  EXPECT_FALSE(cauldron.active());
  EXPECT_EQ(attached(cauldron), (std::vector<Attached>{{"Fire", 16, 99999, 0}}));
}

TEST(ParticlePools, RequestsTakeTheFirstIdleEmitterAndAFourthIsDropped) {
  // Takes the names from the module's own list, so a pool added there is tested too.
  for (const char* pool : game::Particles::kPools) {
    SCOPED_TRACE(pool);
    Bursts w;
    const std::string p = pool;
    // Each request has its own place: the third goes to (30, 60). Finding that on emitter 3 proves
    // the pool is filled in order.
    for (int i = 1; i <= 3; ++i) w.fx().spawnparticle(p, 0, 10.0f * i, 20.0f * i);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(w.at(p + std::to_string(i), 10.0f * i, 20.0f * i));
      EXPECT_TRUE(w.ps().isActive(p + std::to_string(i)));
    }
    // 100 ms is shorter than the shortest emission of 200 ms, so all three are still busy for the
    // fourth request.
    w.run(100);
    std::vector<std::size_t> flying;
    for (int i = 1; i <= 3; ++i) flying.push_back(w.emitter(p + std::to_string(i)).particles.size());

    // All three busy: the fourth shows nothing and leaves the running bursts alone.
    w.fx().spawnparticle(p, 0, 300, 400);
    // No frame runs between the fourth request and these checks, so the particle counts must match
    // exactly; a restarted burst would show in its place or its count.
    for (int i = 1; i <= 3; ++i) {
      const pf::Emitter& e = w.emitter(p + std::to_string(i));
      EXPECT_TRUE(w.at(e.name, 10.0f * i, 20.0f * i)) << e.name;
      EXPECT_TRUE(e.active());
      EXPECT_EQ(e.particles.size(), flying[static_cast<std::size_t>(i - 1)]);
    }

    // Once the bursts are over, the pool starts again from its first emitter.
    w.run(2500);
    for (int i = 1; i <= 3; ++i) { EXPECT_FALSE(w.ps().isActive(p + std::to_string(i))); }
    w.fx().spawnparticle(p, 0, 50, 60);
    EXPECT_TRUE(w.at(p + "1", 50, 60));
    EXPECT_TRUE(w.ps().isActive(p + "1"));
    // Only the first emitter runs: the search begins at number 1 again instead of going on from
    // the last one used.
    EXPECT_FALSE(w.ps().isActive(p + "2"));
  }
}

TEST(ParticlePools, ABallBurstPlaysTheRoseOnlyWhenItStarts) {
  Bursts w;
  // The clips are loaded before the log is cleared, so an empty log afterwards means that no sound
  // was asked for since.
  w.game->keysound().preloadDefaults();
  w.rt->audio().clearCalls();
  w.fx().spawnparticle("powerup", 0, 100, 100);
  EXPECT_EQ(w.roses(), 0);
  for (int i = 1; i <= 3; ++i) {
    w.fx().spawnparticle("ball", 0, 100, 100);
    EXPECT_EQ(w.roses(), i);
  }
  w.fx().spawnparticle("ball", 0, 100, 100);  // all three busy
  // The dropped request must stay silent, so the sound has to depend on an emitter being found,
  // not on the request.
  EXPECT_EQ(w.roses(), 3);
  w.run(2500);
  w.fx().spawnparticle("ball", 0, 100, 100);
  EXPECT_EQ(w.roses(), 4);
}

TEST(ParticlePools, APoolWithoutEmittersIsIgnored) {
  Bursts w;
  w.game->keysound().preloadDefaults();
  w.rt->audio().clearCalls();
  // Three entry points get names that have no emitters. None may start another pool's emitter or
  // play a sound.
  w.fx().spawnparticle("popa", 3, 100, 100);
  w.fx().spawnemit("balloon", 3, 100, 100);
  w.fx().poop("Explosion", 100, 100);
  for (pf::Emitter* e : w.ps().emitters()) { EXPECT_FALSE(e->active()) << e->name; }
  EXPECT_TRUE(w.rt->audio().calls().empty());
  // Runs some frames to show that the ignored requests left nothing that disturbs the loop.
  w.run(50);
}

TEST(ParticlePools, BurstsRunOnTheFramesAlone) {
  Bursts w;
  w.fx().spawnparticle("powerup", 0, 160, 200);
  // Nothing but the frame loop moves the particles here; the test makes no update call of its own.
  w.run(100);
  const pf::Emitter& e = w.emitter("powerup1");
  ASSERT_FALSE(e.particles.empty());
  float farthest = 0;
  // Measures from the burst's own point, so particles that were made but did not move would give
  // 0.
  for (const pf::Particle& p : e.particles) farthest = std::max(farthest, std::hypot(p.x - 160, p.y - 200));
  EXPECT_GT(farthest, 10);
  w.run(2500);
  EXPECT_FALSE(e.active());
}

TEST(ParticlePools, WeightedBurstsFallAndTheDustDriftsOut) {
  Bursts w;
  w.fx().spawnparticle("berry", 0, 160, 100);
  w.fx().spawnparticle("angeldust", 0, 160, 100);
  // 900 ms is well inside the 2000 ms lifetime, so there are still particles to measure.
  w.run(900);
  // Screen y grows downwards, so the lowest particle has the largest y and the highest the
  // smallest.
  auto lowest = [&](const std::string& name) {
    float y = -1e9f;
    for (const pf::Particle& p : w.emitter(name).particles) y = std::max(y, p.y);
    return y;
  };
  auto highest = [&](const std::string& name) {
    float y = 1e9f;
    for (const pf::Particle& p : w.emitter(name).particles) y = std::min(y, p.y);
    return y;
  };
  // Needed for the comparison below: with no berries left, highest would return 1e9 and pass
  // without proof.
  ASSERT_FALSE(w.emitter("berry1").particles.empty());
  ASSERT_FALSE(w.emitter("angeldust1").particles.empty());
  // Every berry is pulled down below its start by now; the light dust still spreads both ways.
  EXPECT_GT(highest("berry1"), highest("angeldust1"));
  EXPECT_GT(lowest("berry1"), 100);
  // The dust weighs 0.2 against the berry's 1.5, so some of it is still above the starting height
  // of 100.
  EXPECT_LT(highest("angeldust1"), 100);
}

TEST(ParticleCauldron, TheMenuHooksShowNothingAndPauseStopsABurningFire) {
  Bursts w;
  w.fx().letitsnow();
  w.fx().stopsnow();
  w.fx().pausemainscreen();
  w.run(200);
  // None of the three calls before may light the fire, so even after 200 ms no emitter has a
  // particle.
  for (pf::Emitter* e : w.ps().emitters()) { EXPECT_TRUE(e->particles.empty()) << e->name; }

  w.fx().resumemainscreen();
  w.run(500);
  const pf::Emitter& fire = w.emitter("couldronfire2");
  EXPECT_TRUE(fire.emitting);
  EXPECT_FALSE(fire.particles.empty());
  w.fx().pausemainscreen();
  // Pausing ends the emission at once, but the emitter counts as active while flames are in the
  // air. They live 500 ms, which the 600 ms run covers.
  EXPECT_FALSE(fire.emitting);
  w.run(600);  // the last flames burn out
  EXPECT_FALSE(fire.active());
}

TEST(ParticleCauldron, TheFireMovesIntoAGroupAndATiedEmitterBurstsAtItsObject) {
  Bursts w;
  pf::Group& g = w.rt->stage().add<pf::Group>();
  w.fx().setCouldronGroup(g);
  EXPECT_EQ(w.emitter("couldronfire2").parent(), &g);

  pf::Group& holder = w.rt->stage().add<pf::Group>();
  holder.x = 40;
  holder.y = 50;
  pf::Rect& r = holder.add<pf::Rect>(10, 10);
  r.x = 5;
  // Names one emitter directly, so the burst comes from berry2 even though berry1 is idle.
  game::EmitterControls c = w.fx().attach("berry2", r);
  c.start();
  // The emitter goes to the object's place on the screen: 40 + 5 across and 50 + 0 down.
  EXPECT_TRUE(w.at("berry2", 45, 50));
  EXPECT_TRUE(w.ps().isActive("berry2"));
  c.stop();
  EXPECT_FALSE(w.emitter("berry2").emitting);
  r.removeSelf();
  // Lets the first burst die out, otherwise the last check could not tell it from a new start.
  w.run(2500);
  c.start();  // its object is gone: nothing starts
  EXPECT_FALSE(w.ps().isActive("berry2"));
}

TEST(ParticleLifetime, ARunningBurstOutlivesNothingWhenTheGameGoes) {
  Bursts w;
  w.fx().spawnparticle("powerup", 0, 160, 240);
  w.run(50);
  const int withbursts = w.rt->stage().numChildren();
  w.game.reset();
  // At least the 13 emitters must leave the stage; the bound is loose because the game takes other
  // objects with it.
  EXPECT_LE(w.rt->stage().numChildren(), withbursts - 13);
  // A frame listener left registered would be called here after its module is destroyed.
  w.run(100);  // the frames go on without the module
}

}  // namespace
