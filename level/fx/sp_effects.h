// Lightning: the bolt between two pieces, drawn by midpoint displacement as a purple glow
// with a bright core, and the beam laid along the row or column a line piece clears.
// The level never waits for lightning.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/task_group.h"

namespace game {

class Game;
struct BoardConfig;

class SpEffects {
 public:
  explicit SpEffects(Game& g) : game_(g) {}

  // A bolt from (x1, y1) to (x2, y2) in screen coordinates into the group: the segment is
  // halved with its midpoint moved by half the displacement in x and in y until the
  // displacement is below 1, and each piece is drawn as four glow lines under a core line.
  // Colour components run from 0 to 1; `flag` changes nothing.
  void drawLightning(float x1, float y1, float x2, float y2, float displacement, float red, float green, float blue,
                     float width, bool flag, pf::Group& group);

  // Which kinds of lightning draw something: only "point".
  bool canlightning(const std::string& kind) const { return kind == "point"; }
  // A bolt from one piece to another for kind "point", struck 1 to 250 ms later; the strike's
  // timer goes into the timer list. Other kinds draw nothing.
  void dolightning(pf::Group& group, pf::DisplayObject& from, pf::DisplayObject& to, const std::string& kind,
                   pf::TimerList& timers, BoardConfig& config, pf::Group* tiles, pf::Group* pieces);
  // The beam of a line piece at a cell along its row ("lineh") or column ("linev"), from the
  // first to the last playable cell; it fades over 500 ms and goes.
  void dolightninglines(int cell, const std::string& kind, pf::TimerList& timers, BoardConfig& config,
                        pf::Group* tiles, pf::Group* pieces);

 private:
  Game& game_;
  // Delayed strikes and fades check this before touching the module.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  // The beams' fades, which end with the module.
  pf::TaskGroup tasks_;
};

}  // namespace game
