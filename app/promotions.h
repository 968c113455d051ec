// The maker's promotions feed and its tile.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Promotions {
 public:
  explicit Promotions(Game& g) : game_(g) {}
  void initiate() {}
  bool showInMainScreen() const { return false; }
  bool showInEndlevelChoose() const { return false; }
  void versionUpdate() {}
  // Builds the promotion tile into a parent at (x, y), its two controls handing their touches
  // to the caller's listener; nothing while no promotion is held.
  pf::Group* parseObj(pf::Group& parent, float x, float y, pf::TouchListener listener) { return nullptr; }

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
