// The hint and the reshuffle: the pulse of the first swap that does something, shown once the
// board has rested for the hint delay, and the reshuffle of a board that has no such swap.
#pragma once

#include <string>
#include <vector>

#include "platform/task.h"
#include "platform/task_group.h"

namespace pf {
class Runtime;
}

namespace game {

class Game;
class Level;

class Hints {
 public:
  // The hint's timers belong to a group made inside the level's, so that the level's teardown,
  // pause and resume reach them.
  Hints(Level& level, Game& game, pf::TaskGroup& leveltasks);

  // Arms the hint delay, only while playing; the search then pulses a move or reshuffles.
  void starthint();
  // Ends the delay and the pulse, the hinted pieces back at their size.
  void cancelhint();
  // Replaces every plain piece by one that makes no line, then plays on; a busy board is
  // reshuffled once it rests.
  void reshuffleboard();
  // A reshuffle that waited for the board: run now that it rests, unless it holds a move.
  void reshufflewhenrested();
  // Forgets the hinted cells and a waiting reshuffle: the level has been torn down.
  void forget();

  // A reshuffle asked for while the board was busy, waiting for it to come to rest.
  bool reshufflewaiting() const { return reshufflewaiting_; }
  // The cells whose pieces the hint pulses, the piece to move last.
  std::vector<int>& hintcells() { return hintcells_; }
  pf::TaskRef& hintdelaytimer() { return hintdelaytimer_; }
  pf::TaskRef& hintpulsetimer() { return hintpulsetimer_; }

 private:
  pf::Runtime& rt();
  // The hint delay, armed whatever the state.
  void armhint();
  void hintsearch();
  void pulsehint();
  // Ends a running pulse and sets the hinted pieces back to their size.
  void stoppulse();
  void endreshuffle(const std::string& held);

  Level& level_;
  Game& game_;
  pf::TaskGroup tasks_;
  std::vector<int> hintcells_;
  pf::TaskRef hintdelaytimer_, hintpulsetimer_;
  bool reshufflewaiting_ = false;
};

}  // namespace game
