// The records the game keeps on display objects that are not of its own types: an idle
// motion's timer on its holder, and an object's resting place, which the drop-in and the
// panels' slide-outs read.
#pragma once

#include "platform/display.h"
#include "platform/task.h"

namespace game {

// The repeating timer of the idle motion that an object holds (a piece keeps its own): the
// level's teardown and `groupClean` end it with its holder.
struct IdleMotion {
  pf::TaskRef lightuptimer;
};

// The timer of the idle motion that an object holds: a piece's own, any other object's
// `IdleMotion` (`lightuptimer` makes one on first use, `findlightuptimer` only looks and
// gives nullptr when there is none).
pf::TaskRef& lightuptimer(pf::DisplayObject& holder);
pf::TaskRef* findlightuptimer(pf::DisplayObject& holder);

// Where an object comes to rest: `popdown` drops it there, and the level's objective panel
// and board container leave from there.
struct RestingPlace {
  float origy = 0;
};

}  // namespace game
