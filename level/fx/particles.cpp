/*
 * Builds the particle engine on first use, with its types and numbered emitter pools, and fires
 * bursts from it. Callers pass content coordinates; the code picks an emitter that isn't running,
 * moves it to the point and starts it, and a frame listener advances the engine. Public calls
 * reach the engine through system(), which loads it when needed, while burstat and the attached
 * controls use system_ directly and so must come after such a call.
 */
#include "level/fx/particles.h"

#include <vector>

#include "app/game.h"
#include "app/keysound.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace game {

namespace {

// What every burst of the board shares: flung out all round at speed, slowing, fading after
// a while, two seconds at most.
pf::ParticleType burst(const std::string& name, const std::string& image, float size, double fadedelay) {
  pf::ParticleType t;
  t.name = name;
  t.images = {image};
  t.width = t.height = size;
  t.startSpeed = 350;
  t.speedChange = -2;
  t.directionSpread = 360;
  t.startAlpha = 1.5f;
  t.fadeOutSpeed = -1;
  t.fadeOutDelay = static_cast<float>(fadedelay);
  t.faceDirection = true;
  t.killOutsideScreen = true;
  t.lifeTime = 2000;
  return t;
}

pf::ParticleType sparks(const std::string& name, pf::Color start) {
  pf::ParticleType t = burst(name, "effects/colored_stars.png", 40, 600);
  t.blend = pf::BlendMode::Additive;
  t.startColor = start;
  // Red, green and blue sink towards black, which adds nothing under additive blending, so the
  // sparks dim through their colour too.
  t.colorChange = {-0.29f, -0.29f, -0.29f, 0};
  return t;
}

pf::ParticleType plain(const std::string& name, std::vector<std::string> images, float size, float life,
                       pf::BlendMode blend) {
  pf::ParticleType t;
  t.name = name;
  t.images = std::move(images);
  t.width = t.height = size;
  t.lifeTime = life;
  t.blend = blend;
  return t;
}

struct PoolType {
  const char* type;
  // Rate times duration gives the burst's size: berry's 100 a second over 300 ms make about 30
  // particles, ball's 50 over 200 ms about 10.
  float rate;  // a second
  double duration, delay;
};

// The types each pool's emitters carry.
std::vector<PoolType> pooltypes(const std::string& pool) {
  if (pool == "powerup") return {{"sparks", 75, 200, 0}, {"sparksred", 75, 200, 0}};
  if (pool == "berry") return {{"berry", 100, 300, 0}};
  if (pool == "ball") return {{"ball", 50, 200, 0}};
  if (pool == "angeldust") return {{"angeldust", 50, 200, 0}};
  // For an unlisted pool load() still makes the emitters but attaches nothing to them.
  return {};
}

}  // namespace

Particles::Particles(Game& g) : game_(g) {}

Particles::~Particles() {
  // The listener captures a bare `this`, so it must not outlive the module. It is unset if nothing
  // was ever loaded.
  if (framelistener_) game_.runtime().removeFrameListener(framelistener_);
}

pf::ParticleSystem& Particles::system() {
  if (!system_) load();
  return *system_;
}

void Particles::load() {
  pf::Runtime& rt = game_.runtime();
  system_ = std::make_unique<pf::ParticleSystem>(rt);
  pf::ParticleSystem& ps = *system_;

  // The cauldron's fire and the smoke and sparks that go with it.
  ps.makeEmitter(kCauldron, 160, 230, 0, true);
  pf::ParticleType fire = plain("Fire", {"effects/flame1.png", "effects/flame2.png", "effects/flame3.png",
                                         "effects/flame4.png"},
                                32, 500, pf::BlendMode::Additive);
  fire.weight = -0.5f;  // rises
  ps.defineType(fire);
  ps.defineType(plain("SmokeX", {"effects/smoke4.png"}, 32, 6000, pf::BlendMode::Screen));
  ps.defineType(plain("Sparks", {"effects/flame_sparks.png"}, 16, 2000, pf::BlendMode::Additive));
  ps.attach(kCauldron, "Fire", 16, 99999, 0);
  ps.defineType(plain("Smoke", {"effects/smoke.png"}, 256, 4000, pf::BlendMode::Normal));

  // The board's bursts.
  ps.defineType(sparks("sparks", {0.45f, 0.65f, 0.11f, 1}));
  ps.defineType(sparks("sparksred", {0.8f, 0, 0, 1}));
  pf::ParticleType ball = burst("ball", "effects/ball.png", 15, 1000);
  ball.weight = 1.5f;
  ball.startScale = 0.1f;
  ball.scaleSpread = 0.2f;
  ball.scaleInSpeed = 1.5f;
  ps.defineType(ball);
  pf::ParticleType berry = burst("berry", "effects/berry.png", 8, 1000);
  berry.weight = 1.5f;
  ps.defineType(berry);
  pf::ParticleType dust = burst("angeldust", "effects/berry.png", 8, 1000);
  // Dust departs from the shared burst: it tumbles from a random angle instead of facing its
  // flight, and lives on beyond the screen's edge.
  dust.faceDirection = false;
  dust.weight = 0.2f;
  dust.rotationSpread = 360;
  dust.rotationChange = 100;
  dust.killOutsideScreen = false;
  dust.blend = pf::BlendMode::Additive;
  dust.startColor = {1, 1, 0.11f, 1};
  // Green falls much faster than red, so the yellow dust turns reddish as it ages.
  dust.colorChange = {-0.19f, -0.9f, -0.9f, 0};
  ps.defineType(dust);

  for (int i = 1; i <= kPoolSize; ++i)
    for (const char* pool : kPools) {
      // Numbering starts at 1, as in startfirstidle: "ball1", "ball2" and so on. The two must
      // agree.
      const std::string name = pool + std::to_string(i);
      ps.makeEmitter(name, 160, 240, 0, false);
      for (const PoolType& t : pooltypes(pool)) ps.attach(name, t.type, t.rate, t.duration, t.delay);
    }

  // Kept for the whole run; the module's end takes it away with the engine.
  framelistener_ = rt.addFrameListener([this] { system_->update(); }, pf::FramePace::OnDemand);
}

void Particles::burstat(pf::Emitter& e, float x, float y) {
  // An emitter is placed in its parent's coordinates, so the content point is converted first;
  // without a parent it serves as it is.
  const pf::Point at = e.parent() ? e.parent()->contentToLocal(x, y) : pf::Point{x, y};
  system_->move(e.name, at.x, at.y);
  system_->start(e.name);
}

bool Particles::startfirstidle(const std::string& name, int n, float x, float y) {
  pf::ParticleSystem& ps = system();
  for (int i = 1; i <= n; ++i) {
    const std::string e = name + std::to_string(i);
    // A running emitter is passed over, so its burst isn't moved or cut short.
    if (ps.isActive(e)) continue;
    // An emitter no longer on the display is no use; look further.
    pf::Emitter* emitter = ps.emitter(e);
    if (!emitter) continue;
    burstat(*emitter, x, y);
    return true;
  }
  // With no emitter to spare the burst is dropped, not queued.
  return false;
}

void Particles::spawnparticle(const std::string& pool, int /*count*/, float x, float y,
                              const std::string& /*colour*/) {
  // The sound depends on a burst having started, so a dropped ball is silent too.
  if (startfirstidle(pool, kPoolSize, x, y) && pool == "ball") game_.keysound().rose();
}

// Tries the suffixes 1 to 5, whatever kPoolSize is, and ignores a failure.
void Particles::spawnemit(const std::string& name, int /*count*/, float x, float y) { startfirstidle(name, 5, x, y); }

void Particles::pausemainscreen() {
  pf::ParticleSystem& ps = system();
  if (ps.isActive(kCauldron)) ps.stop(kCauldron);
}

void Particles::resumemainscreen() {
  pf::ParticleSystem& ps = system();
  // Starts the fire only if it isn't burning, so repeated calls don't restart it.
  if (!ps.isActive(kCauldron)) ps.start(kCauldron);
}

void Particles::setCouldronGroup(pf::Group& group) {
  if (pf::Emitter* e = system().emitter(kCauldron)) group.insert(*e);
}

void Particles::poop(const std::string& name, float x, float y) {
  pf::Emitter* e = system().emitter(name);
  if (!e) return;
  // A new size for each explosion: a draw of 60 gives a scale of 0.6.
  if (name == "Explosion") e->xScale = e->yScale = static_cast<float>(game_.runtime().random().random(35, 85)) / 100;
  burstat(*e, x, y);
  if (name == "balloon") game_.keysound().pop();
}

EmitterControls Particles::attach(const std::string& emitter, pf::DisplayObject& obj) {
  // Loads the engine now, because the closures below use system_ unchecked.
  system();
  std::weak_ptr<char> alive = alive_;
  pf::Ref<pf::DisplayObject> at(obj);
  EmitterControls c;
  c.start = [this, alive, at, emitter] {
    pf::DisplayObject* o = at.get();
    // The module or the object may have gone since attach; either way the start does nothing. The
    // object's place is read at each start, and the emitter doesn't follow it afterwards.
    if (alive.expired() || !o) return;
    if (pf::Emitter* e = system_->emitter(emitter)) {
      const pf::Point p = o->localToContent(0, 0);
      burstat(*e, p.x, p.y);
    }
  };
  // Stopping needs only the module, so it still works once the object has gone.
  c.stop = [this, alive, emitter] {
    if (!alive.expired()) system_->stop(emitter);
  };
  return c;
}

}  // namespace game
