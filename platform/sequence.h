// Chains of transitions written as one list: each starts as the one before it ends.
#pragma once

#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/task_group.h"
#include "platform/tween.h"

namespace pf {

class Runtime;

// One step of a sequence: its transition, made as the step starts (from where things stand
// then).
using SequenceStep = std::function<Tween(DisplayObject&)>;

// Moves obj through the steps one after another, every step's transition taken into `into`.
// A step's own completion runs at its end; then the next step starts, and after the last one
// `done` runs. A step that is cancelled (with its group) or whose object has been removed ends
// the sequence: nothing after it runs.
void sequence(Runtime& rt, TaskGroup& into, DisplayObject& obj, std::vector<SequenceStep> steps,
              std::function<void()> done = {});
// The same with every transition fixed at the start.
void sequence(Runtime& rt, TaskGroup& into, DisplayObject& obj, std::vector<Tween> steps,
              std::function<void()> done = {});

}  // namespace pf
