// Wobble and bounce transitions that the game carries but no screen uses: a drop-in wobble
// of one object or of every child of a group, a pop-in of a group's children from three
// times their size, and a bounce into place from above or below. Every transition they
// start goes into the list they are given, whose owner cancels them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/task_group.h"

namespace pf {
class Random;
}

namespace game {

// Where a child of a group stood when its wobble began, kept on the child: `dropit_custom`
// keeps its place and turn, `droppov` its turn.
struct EffectStart {
  float origx = 0, origy = 0, origrotation = 0;
  float origr = 0;
};

class Effects {
 public:
  explicit Effects(pf::Runtime& rt) : rt_(rt) {}

  // Four wobbles about the object's place (scale 0.8, 1.15, 0.9, 1.1, each step to a place
  // and turn a little off the start), then back to the start at scale 1 and no turn.
  void dropit(pf::TransitionList& list, pf::DisplayObject& obj);
  // The same wobble for every child of the group at once, with a swell to 1.5 first, back to
  // each child's own start, which it keeps on the child.
  void dropit_custom(pf::TransitionList& list, pf::Group& group);
  // Every child of the group pops from scale 3 down and wobbles, turning a little, back to
  // scale 1 and its own turn, which it keeps on the child.
  void droppov(pf::Group& group, pf::TransitionList& list);
  // The object comes from `starty` to its place, overshoots it by the amplitude upward, then
  // downward, then rests (`showdown`: the other way round).
  void showup(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float amplitude);
  void showdown(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float amplitude);

  // One random offset: a draw from 1 to 10 less another (-9 to 9).
  static int jitter(pf::Random& r);

 private:
  // One step of a chain: the tween it runs, made when the step begins.
  using Step = std::function<pf::Tween(pf::DisplayObject&)>;
  // Runs the steps one after another on the object; a removed object ends the chain.
  void chain(pf::TransitionList& list, pf::DisplayObject& obj, std::vector<Step> steps);
  // The wobble of `dropit` and `dropit_custom`: each scale with fresh offsets about the start,
  // then back to the start place at scale 1 with the end turn.
  std::vector<Step> wobble(const std::vector<std::pair<double, float>>& scales, float x, float y, float rotation,
                           float endrotation);
  void bounce(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float first);

  pf::Runtime& rt_;
};

}  // namespace game
