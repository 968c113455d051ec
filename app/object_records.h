// The records the game keeps on display objects that are not of its own types: an object's
// resting place, which the drop-in and the panels' slide-outs read.
#pragma once

namespace game {

// Where an object comes to rest: `popdown` drops it there, and the level's objective panel
// and board container leave from there.
struct RestingPlace {
  float origy = 0;
};

}  // namespace game
