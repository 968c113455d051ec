// The quit confirmation.
// Not built yet: its operations do nothing.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/task.h"

namespace game {

class Game;

class Exitdialog {
 public:
  explicit Exitdialog(Game& g) : game_(g) {}
  void show() { ++stubShows; }
  void out() { ++stubOuts; }
  // Calls so far, for the start-up tests while the dialog is not built.
  int stubShows = 0;
  int stubOuts = 0;

 private:
  [[maybe_unused]] Game& game_;
};

}  // namespace game
