// Timed work held together: a task group cancels, pauses and resumes the transitions, timers
// and frame tasks of one owner (a screen, a level, an effect) in one go, ends with the group
// it was made in, and can end with a display object.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/task.h"

namespace pf {

class DisplayObject;
class TaskScope;

// The scope of an owner's timed work. It holds weak handles only: the runtime runs the work
// and the group ends it. Ending, pausing and resuming run no completion and no other callback,
// so they are safe from anywhere, the callbacks of the group's own work included.
//
// A group made inside another one is ended, paused and resumed with it. A group bound to a
// display object ends its work when the object is removed from the display, as a node's
// tweens and schedules stop when the node leaves the tree. A group that goes ends its work.
class TaskGroup {
 public:
  TaskGroup();
  explicit TaskGroup(TaskGroup& parent);
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Takes running work into the group and gives the same handle back.
  TaskRef add(const TaskRef& t);
  TaskGroup& operator+=(const TaskRef& t) {
    add(t);
    return *this;
  }
  // Ends the work of this group and of every group inside it; no completion runs. The groups
  // stay, empty, and take new work as before.
  void cancelAll();
  // Holds the work that this group and the groups inside it have now (each keeps its remaining
  // time exactly) and lets it go on; what is added later runs as it was started.
  void pause();
  void resume();
  // From now on the removal of obj ends the group's work (at once, when obj is already gone).
  void bind(DisplayObject& obj);
  // Work still running or paused, the inner groups' included.
  std::size_t activeCount() const;
  // The handles this group holds itself: ended work is dropped as more is added, so that a
  // long-lived group does not grow without end.
  std::size_t size() const;

 private:
  friend class DisplayObject;
  // A display object's removal: the groups bound to it end their work.
  static void boundRemoved(std::vector<std::weak_ptr<TaskScope>>& bound);
  std::shared_ptr<TaskScope> scope_;
};

// The lists of running work that the screens and modules keep, each a group of its owner's.
using TransitionList = TaskGroup;
using TimerList = TaskGroup;

}  // namespace pf
