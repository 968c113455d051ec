// An animated lightning generator that the game carries but no screen uses (the level's
// lightning is drawn by spEffects). A lightning runs while the module's game state is the
// lightning state: twelve frames of a grey bolt between two points, split twice into a
// jagged path with random branches, drawn afresh every frame; then its lines go and the
// state turns back to the in-game state.
#pragma once

#include <memory>
#include <vector>

#include "level/unloaded/vector2d.h"
#include "platform/display.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace game {

class Util {
 public:
  // The game state that a lightning runs under; the module holds it, since nothing else does.
  enum class GameState { ingame, lightning };
  GameState gamestate = GameState::ingame;

  // One straight piece of a bolt.
  struct Segment {
    Vector2D from, to;
    float width = 1;
    float alpha = 1;
  };

  explicit Util(pf::Runtime& rt) : rt_(rt) {}
  ~Util();
  Util(const Util&) = delete;
  Util& operator=(const Util&) = delete;

  // A lightning from (x1, y1) to (x2, y2) in a new group, put into `parent` when one is given
  // (else on the stage). It runs only while `gamestate` is the lightning state.
  void newLightning(float x1, float y1, float x2, float y2, pf::Group* parent = nullptr);

  // The segments of one frame drawn at time `ms`: the straight bolt split in two generations
  // (offsets of up to 40, then 20, along each piece's perpendicular), with the branches.
  static std::vector<Segment> boltframe(Vector2D from, Vector2D to, long long ms);
  // The bolt's grey level (0 to 255) in the frame drawn at time `ms`.
  static int boltgrey(long long ms);

 private:
  struct Bolt;
  void frame(const std::shared_ptr<Bolt>& bolt);
  void stop(Bolt& bolt);

  pf::Runtime& rt_;
  std::vector<std::shared_ptr<Bolt>> bolts_;
};

}  // namespace game
