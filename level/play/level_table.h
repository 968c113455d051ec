// The module `levels`: the level table read from the game's resources once, on first use, with
// what it refused printed on standard error.
#pragma once

#include <string>
#include <vector>

#include "level/rules/levels.h"

namespace pf {
class Files;
}

namespace game {

class Game;

// Reads and checks a table from a file of the game's resources.
LevelTable readleveltable(pf::Files& files, const std::string& name, TableForm form);

// The module `levels`: the table, loaded once on first use.
class Levels {
 public:
  static constexpr const char* file = "leveltable.json";

  explicit Levels(Game& g) : game_(g) {}

  // Number of positions in the table (refused entries included).
  int count();
  // Level n (1-based), or nullptr when there is none or it was refused.
  const LevelDef* entry(int n);
  // What the load refused, one line each.
  const std::vector<std::string>& problems();

 private:
  void load();
  Game& game_;
  bool loaded_ = false;
  LevelTable table_;
};

}  // namespace game
