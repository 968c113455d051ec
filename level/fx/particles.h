// Particle bursts: the game's particle types, three emitters for each kind of burst, and
// the engine's update on every frame. Everything is made on first use and lives for the run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/particles.h"
#include "platform/task.h"

namespace game {

class Game;

// The start and stop operations an emitter tied to a display object gives that object.
struct EmitterControls {
  std::function<void()> start;
  std::function<void()> stop;
};

class Particles {
 public:
  // The bursts that the board asks for; each pool holds emitters named pool + "1" to "3".
  static constexpr const char* kPools[] = {"powerup", "berry", "ball", "angeldust"};
  static constexpr int kPoolSize = 3;
  // The cauldron's fire, which nothing shows.
  static constexpr const char* kCauldron = "couldronfire2";

  explicit Particles(Game& g);
  ~Particles();
  Particles(const Particles&) = delete;
  Particles& operator=(const Particles&) = delete;

  // One burst of a pool at a screen position, from its first idle emitter; dropped when all
  // are busy. `count` and `colour` change nothing for the pools the game has.
  void spawnparticle(const std::string& pool, int count, float x, float y, const std::string& colour = "");
  // Stops the cauldron's fire when it burns.
  void pausemainscreen();
  // Hooks of the menus that show nothing.
  void letitsnow() { system(); }
  void stopsnow() { system(); }

  // Members no screen uses.
  // Starts the cauldron's fire when it is out.
  void resumemainscreen();
  // Moves the cauldron's emitter into a group.
  void setCouldronGroup(pf::Group& group);
  // Starts a named emitter at a screen position ("balloon" with a pop, "Explosion" at a random size).
  void poop(const std::string& name, float x, float y);
  // A burst from the first idle of five emitters named name + "1" to "5", without sound.
  void spawnemit(const std::string& name, int count, float x, float y);
  // Ties an emitter to an object: the start operation bursts at the object's screen position.
  EmitterControls attach(const std::string& emitter, pf::DisplayObject& obj);
  EmitterControls attach2(const std::string& emitter, pf::DisplayObject& obj) { return attach(emitter, obj); }
  EmitterControls attachDrop(const std::string& emitter, pf::DisplayObject& obj) { return attach(emitter, obj); }

  // The engine with every type and emitter made (made on the first call).
  pf::ParticleSystem& system();

 private:
  void load();
  // Starts the first idle emitter of name + "1" to name + n at a screen position.
  bool startfirstidle(const std::string& name, int n, float x, float y);
  // Moves an emitter to a screen position and starts it.
  void burstat(pf::Emitter& e, float x, float y);

  Game& game_;
  std::unique_ptr<pf::ParticleSystem> system_;
  int framelistener_ = 0;
  // The operations handed out by `attach` check this before touching the module.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace game
