// The timed hazards: the pest, whose gauge fills as its seconds run out and which then jumps
// to another piece, and the dynamite, which counts down and explodes into an obstacle.
#pragma once

#include "level/play/pieces.h"
#include "platform/display.h"
#include "platform/task_group.h"

namespace game {

class Game;
class Level;

// The level's pest and dynamites. Their timers live in groups of this part's, made inside the
// level's, so that the level's pauses, resumes and teardown reach them: the dynamites' group
// holds the pest's, which a swap holds alone.
class Hazards {
 public:
  Hazards(Level& level, Game& game, pf::TaskGroup& tasks)
      : level_(level), game_(game), hazardtimers_(tasks), shaketransitions_(tasks), effects_(tasks) {}
  Hazards(const Hazards&) = delete;
  Hazards& operator=(const Hazards&) = delete;

  // The pest on the cell's piece; landed: it arrived by a jump and its countdown runs at once.
  void makepest(int cell, int strength, int seconds, bool landed = false);
  void placepest();
  // The pest's landing cell, 0 when no cell qualifies.
  int randomplaincell();
  // A dynamite on the cell's piece; running: its countdown runs at once.
  void makebomb(int cell, bool running = false);
  void placebombs();

  // Where a hazard's timer goes so that the level's pauses reach it (a pest's: pesttimers).
  pf::TimerList& hazardtimers() { return hazardtimers_; }
  pf::TimerList& pesttimers() { return pesttimers_; }
  // The piece that carries the pest, if any.
  pf::Ref<CandyPiece>& pestpiece() { return pestpiece_; }

 private:
  void pesttick(CandyPiece& pest, int seconds);
  void pestdepart(CandyPiece& pest);
  void pestlanded(const pf::Ref<CandyPiece>& old, int from, int to, int hits);
  void bombtick(CandyPiece& bomb);
  void explode(CandyPiece& bomb);

  Level& level_;
  Game& game_;
  pf::TimerList hazardtimers_;
  pf::TimerList pesttimers_{hazardtimers_};
  // The board's shakes, apart from the move's transitions.
  pf::TransitionList shaketransitions_;
  // The pest's entrance and the fade-in of what a dynamite leaves: no pause holds them and
  // no teardown cuts them short; they end only with the level.
  pf::TaskGroup effects_;
  pf::Ref<CandyPiece> pestpiece_;
};

}  // namespace game
