/*
 * Launches, moves and removes the particles of named emitters, following property tables stored by
 * type name. Starting an emitter notes the time of its burst. From then on, update works out how
 * many particles each attachment owes, launches the missing ones, moves those in flight and erases
 * the finished. A flying particle points at its type, so that type object must stay alive while it
 * flies. Emitters are held by references that can go empty, and a name without a live emitter is
 * ignored.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace pf {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kGravity = 400;  // units a second squared for weight 1
}  // namespace

// Adding 1 keeps seed 0 from giving an all-zero state, which xorshift can never leave.
ParticleSystem::ParticleSystem(Runtime& rt, std::uint64_t seed) : rt_(rt), state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

ParticleSystem::~ParticleSystem() {
  for (auto& [name, ref] : emitters_)
    if (Emitter* e = ref.get()) e->removeSelf();
}

float ParticleSystem::rnd() {
  // xorshift64*: the bursts' own scatter, apart from the game's shared generator.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  std::uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
  // A float holds the top 24 bits exactly, so the largest result is (2^24 - 1) / 2^24, still below
  // 1.
  return static_cast<float>(v >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::defineType(ParticleType t) {
  t.imageKeys.clear();
  for (const std::string& image : t.images) t.imageKeys.push_back(rt_.imageKey(image, BaseDir::Resource));
  // Copied before the move: the right side of the assignment runs first and would leave t.name
  // moved from.
  std::string n = t.name;
  types_[n] = std::make_unique<ParticleType>(std::move(t));
}

const ParticleType* ParticleSystem::type(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

Emitter& ParticleSystem::makeEmitter(const std::string& name, float x, float y, float rotation, bool repeat,
                                     Group* parent) {
  Group& g = parent ? *parent : rt_.stage();
  auto& e = g.add<Emitter>();
  e.name = name;
  e.x = x;
  e.y = y;
  e.rotation = rotation;
  e.repeat = repeat;
  emitters_[name] = Ref<Emitter>(e);
  return e;
}

void ParticleSystem::attach(const std::string& emitterName, const std::string& typeName, float rate, double durationMs,
                            double delayMs) {
  // The type name is not checked here; update looks it up each time and skips it while undefined.
  if (Emitter* e = emitter(emitterName)) e->attachments.push_back({typeName, rate, durationMs, delayMs, 0});
}

Emitter* ParticleSystem::emitter(const std::string& name) const {
  auto it = emitters_.find(name);
  return it == emitters_.end() ? nullptr : it->second.get();
}

std::vector<Emitter*> ParticleSystem::emitters() const {
  std::vector<Emitter*> out;
  for (auto& [name, ref] : emitters_)
    if (Emitter* e = ref.get()) out.push_back(e);
  return out;
}

void ParticleSystem::move(const std::string& name, float x, float y) {
  if (Emitter* e = emitter(name)) {
    e->x = x;
    e->y = y;
  }
}

void ParticleSystem::start(const std::string& name) {
  Emitter* e = emitter(name);
  if (!e) return;
  e->emitting = true;
  e->startedAt = rt_.now();
  // An old count would hold back the new burst until its due number passed it.
  for (auto& a : e->attachments) a.emitted = 0;
  // Bursts show over what was drawn before them.
  e->toFront();
  rt_.wantFrame();
}

void ParticleSystem::stop(const std::string& name) {
  if (Emitter* e = emitter(name)) e->emitting = false;
}

bool ParticleSystem::isActive(const std::string& name) const {
  Emitter* e = emitter(name);
  return e && e->active();
}

void ParticleSystem::setStartColor(const std::string& name, float r, float g, float b) {
  auto it = types_.find(name);
  // Particles copy their colour at launch, so only later ones change.
  if (it != types_.end()) it->second->startColor = {r, g, b, it->second->startColor.a};
}

void ParticleSystem::emitOne(Emitter& e, const ParticleType& t) {
  Particle p;
  p.type = &t;
  // With three images, a draw of 0.7 gives 2.1, so index 2.
  p.image = t.images.empty() ? 0 : static_cast<int>(rnd() * static_cast<float>(t.images.size())) % static_cast<int>(t.images.size());
  p.x = e.x;
  p.y = e.y;
  // The spread is centred: rotation 90 with spread 20 gives headings from 80 to 100.
  p.heading = e.rotation + (rnd() - 0.5f) * t.directionSpread;
  p.speed = t.startSpeed;
  float h = p.heading * kPi / 180;
  p.vx = std::sin(h) * p.speed;
  p.vy = -std::cos(h) * p.speed;
  p.alpha = t.startAlpha;
  p.scale = t.startScale + rnd() * t.scaleSpread;
  p.rotation = t.faceDirection ? p.heading : (rnd() - 0.5f) * t.rotationSpread;
  p.spin = t.rotationChange;
  p.color = t.startColor;
  p.born = rt_.now();
  e.particles.push_back(p);
}

void ParticleSystem::update() {
  double now = rt_.now();
  // The first call has no earlier time, so nothing moves in it.
  double dtMs = last_ < 0 ? 0 : now - last_;
  last_ = now;
  float dt = static_cast<float>(dtMs / 1000.0);
  bool busy = false;
  for (auto it = emitters_.begin(); it != emitters_.end(); ++it) {
    Emitter* e = it->second.get();
    if (!e) continue;
    // Taken before anything is removed, so the update that erases the last particle still asks for
    // one more frame.
    busy = busy || e->active();
    // Particles that move, come or go change how the emitter draws.
    const bool hadParticles = !e->particles.empty();
    // Emission.
    if (e->emitting) {
      double since = now - e->startedAt;
      bool anyLeft = false;
      for (auto& a : e->attachments) {
        const ParticleType* t = type(a.type);
        if (!t) continue;
        double into = since - a.delay;
        double span = std::min(std::max(0.0, into), a.duration);
        // Counts from the burst's start, so frame rate does not alter the total. At rate 10 and
        // delay 100, 450 ms in gives span 350 and due 3.5: three particles so far.
        double due = span * a.rate / 1000.0;
        // The tiny allowance lets a particle through when rounding leaves due just short of a
        // whole number.
        while (a.emitted + 1 <= due + 1e-9) {
          emitOne(*e, *t);
          a.emitted += 1;
        }
        // Also true during the delay, so a late attachment keeps the burst open.
        if (into < a.duration) anyLeft = true;
      }
      if (!anyLeft) {
        if (e->repeat) {
          e->startedAt = now;
          for (auto& a : e->attachments) a.emitted = 0;
        } else {
          e->emitting = false;
        }
      }
    }
    // Motion: the launch slows by the speed change; the weight pulls on its own.
    float frames = dt * 60;
    for (auto& p : e->particles) {
      const ParticleType& t = *p.type;
      double age = now - p.born;
      if (t.speedChange != 0 && p.speed > 0) {
        // Stops at zero instead of reversing. Speed 100 with change -2 over 0.05 s (3 steps)
        // becomes 94, scaling both components by 0.94.
        float s = std::max(0.0f, p.speed + t.speedChange * frames);
        float k = s / p.speed;
        p.vx *= k;
        p.vy *= k;
        p.speed = s;
      }
      // Kept apart from the launch, so a particle slowed to a standstill still falls.
      p.fall += t.weight * kGravity * dt;
      float vy = p.vy + p.fall;
      p.x += p.vx * dt;
      p.y += vy * dt;
      if (age >= t.fadeOutDelay) p.alpha += t.fadeOutSpeed * dt;
      p.scale = std::max(0.0f, p.scale + t.scaleInSpeed * dt);
      p.rotation += p.spin * dt;
      p.color.r += t.colorChange.r * dt;
      p.color.g += t.colorChange.g * dt;
      p.color.b += t.colorChange.b * dt;
      // Reverses the heading formula in emitOne: straight down gives 180. Without motion the
      // rotation stays as it was.
      if (t.faceDirection && (p.vx != 0 || vy != 0)) p.rotation = std::atan2(p.vx, -vy) * 180 / kPi;
    }
    std::erase_if(e->particles, [&](const Particle& p) {
      const ParticleType& t = *p.type;
      if (now - p.born >= t.lifeTime) return true;
      // Only for types that fade out; one starting at alpha 0 to fade in survives.
      if (t.fadeOutSpeed < 0 && p.alpha <= 0) return true;
      if (t.killOutsideScreen) {
        // Positions are in the parent's space, so the parent converts them, not the emitter.
        Point c = e->parent() ? e->parent()->localToContent(p.x, p.y) : Point{p.x, p.y};
        float m = std::max(t.width, t.height);
        if (c.x < -m || c.x > Runtime::kContentWidth + m || c.y < -m || c.y > Runtime::kContentHeight + m) return true;
      }
      return false;
    });
    // The earlier flag covers the update that emptied the emitter, whose last picture must go.
    if (hadParticles || !e->particles.empty()) markChanged(*e);
  }
  // Particles in flight move on every frame; between bursts the loop may sleep.
  if (busy) rt_.wantFrame();
}

}  // namespace pf
