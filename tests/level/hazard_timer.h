// A dynamite's timer on a piece, held as the level holds its hazard timers, for tests that
// watch what pauses and resumes them.
#pragma once

#include "play_world.h"

namespace leveltest {

struct HazardTimer {
  int ticks = 0;
  game::CandyPiece* piece = nullptr;
  HazardTimer(PlayWorld& w, int cell) : piece(w.cell(cell).candy.get()) {
    piece->bombtimer =
        w.level().hazardtimers().add(w.rt->performWithDelay(1000, [this](const pf::TimerEvent&) { ++ticks; }, 0));
  }
  // Paused by the level: marked so and the timer itself still.
  bool paused() const { return piece->ispaused() == true && piece->bombtimer.lock()->paused; }
};

}  // namespace leveltest
