// Particle effects: named particle types made from property tables, and named emitters with
// types attached. An emitter is a display object; its particles live in its parent's space, so
// moving the emitter does not drag the particles already flying.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace pf {

class Runtime;

enum class BlendMode { Normal, Additive, Screen };

// How one kind of particle looks and moves. Rates are per second; times in ms.
struct ParticleType {
  std::string name;
  std::vector<std::string> images;  // one picked at random for each particle
  std::vector<int> imageKeys;       // the runtime's keys for them, given by the system's defineType
  float width = 16, height = 16;
  float startSpeed = 0;       // units a second
  float speedChange = 0;      // units a second, added 60 times a second
  float directionSpread = 0;  // degrees around the emitter's rotation (0: straight up)
  float startAlpha = 1;
  float fadeOutSpeed = 0;     // alpha a second once the fade-out delay is over
  float fadeOutDelay = 0;
  bool faceDirection = false;  // turns to its direction of motion
  float weight = 0;            // pull downwards; negative rises
  float startScale = 1, scaleSpread = 0, scaleInSpeed = 0;  // scale a second
  float rotationSpread = 0, rotationChange = 0;             // degrees, degrees a second
  bool killOutsideScreen = false;
  float lifeTime = 1000;
  BlendMode blend = BlendMode::Normal;
  Color startColor{1, 1, 1, 1};
  Color colorChange{0, 0, 0, 0};  // a second
};

struct Particle {
  const ParticleType* type = nullptr;
  int image = 0;
  float x = 0, y = 0;
  float vx = 0, vy = 0;  // the launch, slowed by the speed change
  float fall = 0;        // downward speed gained from the weight
  float speed = 0, heading = 0;  // heading in degrees, 0 pointing up, clockwise
  float alpha = 1, scale = 1, rotation = 0, spin = 0;
  Color color;
  double born = 0;
};

// One attached type: how many a second, for how long, after what delay.
struct Attachment {
  std::string type;
  float rate = 10;
  double duration = 1000;
  double delay = 0;
  double emitted = 0;  // particles emitted so far in the current burst
};

class Emitter : public DisplayObject {
 public:
  Emitter() : DisplayObject(Kind::Particles) {}
  bool repeat = false;
  std::vector<Attachment> attachments;
  std::vector<Particle> particles;
  bool emitting = false;
  double startedAt = 0;
  // Busy while it emits or any of its particles lives.
  bool active() const { return emitting || !particles.empty(); }
  bool hits(float, float) const override { return false; }
  Bounds localBox() const override { return {}; }
};

class ParticleSystem {
 public:
  explicit ParticleSystem(Runtime& rt, std::uint64_t seed = 1);
  // Takes its emitters off the display: their particles point into this system's types.
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  void defineType(ParticleType t);
  const ParticleType* type(const std::string& name) const;
  // Makes an emitter in a group (the stage when none is given).
  Emitter& makeEmitter(const std::string& name, float x, float y, float rotation, bool repeat, Group* parent = nullptr);
  void attach(const std::string& emitter, const std::string& type, float rate, double durationMs, double delayMs);

  Emitter* emitter(const std::string& name) const;
  // Every emitter still on the display, by name.
  std::vector<Emitter*> emitters() const;
  void move(const std::string& name, float x, float y);
  void start(const std::string& name);
  // Stops emitting; particles already out live their life.
  void stop(const std::string& name);
  bool isActive(const std::string& name) const;
  void setStartColor(const std::string& type, float r, float g, float b);
  // Moves every emitter and particle to the runtime's current time. Asks the runtime for the
  // next frame while any emitter is busy: called on each frame, it needs no frames of its own.
  void update();

 private:
  void emitOne(Emitter& e, const ParticleType& t);
  float rnd();  // [0, 1)
  Runtime& rt_;
  std::map<std::string, std::unique_ptr<ParticleType>> types_;
  std::map<std::string, Ref<Emitter>> emitters_;
  double last_ = -1;
  std::uint64_t state_;
};

}  // namespace pf
