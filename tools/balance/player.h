// The balance player: picks the next swap on a running level as a person would. It looks at
// every swap the board offers, judges what each would clear at once (the lines it makes, the
// specials it fires or makes, the blockers beside it) against what the level still asks for,
// and takes one of the best, not always the very best.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "level/rules/move_finder.h"

namespace game {
class Level;
}

namespace balance {

struct Choice {
  game::FoundMove move;
  double value = 0;
};

class Player {
 public:
  explicit Player(std::uint64_t seed) : rng_(seed) {}

  // The swap to play now, or nothing when the board offers none.
  std::optional<Choice> choose(game::Level& level);
  // What a swap is worth to the player on this board.
  double judge(game::Level& level, const game::FoundMove& move);
  // How long the player looks at the board before a swap, in ms.
  double thinkms();

 private:
  std::mt19937_64 rng_;
};

}  // namespace balance
