// Task groups on the virtual clock: their work paused, resumed and ended together, groups
// inside groups, groups bound to a display object, and ending from inside the work itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/task_group.h"
#include "support/headless.h"

using testing_support::Headless;

namespace {

constexpr double kFrame = 1000.0 / 60;

// One of each kind of work in a group, counting what it does.
struct Work {
  pf::Runtime& rt;
  pf::Rect& rect;
  int fired = 0, completed = 0, frames = 0;
  double firedAt = -1;
  Work(pf::Runtime& r, pf::TaskGroup& group, double timerMs = 1000)
      : rt(r), rect(r.stage().add<pf::Rect>(10, 10)) {
    group += rt.performWithDelay(timerMs, [this](const pf::TimerEvent&) {
      ++fired;
      firedAt = rt.now();
    });
    group += rt.transitionTo(rect, {.x = 100.0f, .time = 1000, .onComplete = [this] { ++completed; }});
    group += rt.everyFrame([this] { ++frames; });
  }
};

TEST(TaskGroup, PausedWorkHoldsStillAndGoesOnWithExactlyWhatItHadLeft) {
  Headless rt;
  pf::TaskGroup group;
  Work w(*rt, group);
  rt->advance(500);
  EXPECT_NEAR(w.rect.x, 50, 1);
  const float x = w.rect.x;
  const int frames = w.frames;
  group.pause();
  rt->advance(2000);
  EXPECT_EQ(w.fired, 0);
  EXPECT_EQ(w.rect.x, x);  // the transition holds its value
  EXPECT_EQ(w.frames, frames);
  EXPECT_EQ(group.activeCount(), 3u);

  group.resume();
  const double resumed = rt->now();
  rt->advance(500 - kFrame);
  EXPECT_EQ(w.fired, 0);
  EXPECT_EQ(w.completed, 0);
  rt->advance(kFrame);
  // The 500 ms the timer had left, to the frame; the transition from where it stood.
  EXPECT_EQ(w.fired, 1);
  EXPECT_NEAR(w.firedAt, resumed + 500, 1e-6);
  EXPECT_EQ(w.completed, 1);
  EXPECT_FLOAT_EQ(w.rect.x, 100);
  EXPECT_GT(w.frames, frames);
}

TEST(TaskGroup, PauseAndResumeAreMarksNotCountsAndLeaveLaterWorkAlone) {
  Headless rt;
  pf::TaskGroup group;
  Work w(*rt, group);
  group.pause();
  group.pause();
  rt->advance(500);
  group.resume();
  rt->advance(1000);
  EXPECT_EQ(w.fired, 1);  // one resume undoes any number of pauses

  // Work added to a paused group runs as it was started.
  group.pause();
  int late = 0;
  group += rt->performWithDelay(100, [&](const pf::TimerEvent&) { ++late; });
  rt->advance(200);
  EXPECT_EQ(late, 1);
}

TEST(TaskGroup, CancelledWorkNeverCompletesAndTheGroupTakesNewWork) {
  Headless rt;
  const std::size_t timers = rt->runningTimers(), transitions = rt->runningTransitions();
  pf::TaskGroup group;
  Work w(*rt, group);
  rt->advance(100);
  group.pause();  // paused work ends as well
  group.cancelAll();
  EXPECT_EQ(group.activeCount(), 0u);
  EXPECT_EQ(group.size(), 0u);
  rt->advance(2000);
  EXPECT_EQ(w.fired + w.completed, 0);
  EXPECT_EQ(rt->runningTimers(), timers);
  EXPECT_EQ(rt->runningTransitions(), transitions);
  EXPECT_EQ(rt->runningFrameTasks(), 0u);

  int fired = 0;
  group += rt->performWithDelay(100, [&](const pf::TimerEvent&) { ++fired; });
  rt->advance(200);
  EXPECT_EQ(fired, 1);
}

TEST(TaskGroup, InnerGroupsArePausedAndEndedWithTheirParentButNotTheOtherWayRound) {
  Headless rt;
  pf::TaskGroup outer;
  pf::TaskGroup inner(outer);
  pf::TaskGroup innermost(inner);
  Work a(*rt, outer), b(*rt, inner), c(*rt, innermost);
  EXPECT_EQ(outer.activeCount(), 9u);
  EXPECT_EQ(inner.activeCount(), 6u);

  outer.pause();
  rt->advance(1500);
  EXPECT_EQ(a.fired + b.fired + c.fired, 0);
  // An inner group goes on by itself while its parent stays held.
  inner.resume();
  rt->advance(1000);
  EXPECT_EQ(a.fired, 0);
  EXPECT_EQ(b.fired + c.fired, 2);

  // Ending an inner group leaves its parent's work running.
  pf::TaskGroup other(outer);
  Work d(*rt, other, 100);
  other.cancelAll();
  outer.resume();
  rt->advance(1000);
  EXPECT_EQ(a.fired, 1);
  EXPECT_EQ(d.fired, 0);

  Work e(*rt, outer, 100), f(*rt, innermost, 100);
  outer.cancelAll();
  rt->advance(200);
  EXPECT_EQ(e.fired + f.fired, 0);
  EXPECT_EQ(outer.activeCount(), 0u);
}

TEST(TaskGroup, AGroupThatGoesEndsItsWorkAndLeavesItsParent) {
  Headless rt;
  pf::TaskGroup outer;
  int fired = 0;
  {
    pf::TaskGroup inner(outer);
    inner += rt->performWithDelay(100, [&](const pf::TimerEvent&) { ++fired; });
    EXPECT_EQ(outer.activeCount(), 1u);
  }
  EXPECT_EQ(outer.activeCount(), 0u);
  rt->advance(200);
  EXPECT_EQ(fired, 0);
  outer.pause();  // nothing left of the inner group to reach
  outer.cancelAll();
}

TEST(TaskGroup, ABoundGroupEndsWhenItsObjectOrAnAncestorIsRemoved) {
  struct Case {
    const char* what;
    bool removeAncestor;
  };
  for (const Case& c : {Case{"the object", false}, Case{"its parent", true}}) {
    Headless rt;
    pf::Group& parent = rt->stage().add<pf::Group>();
    pf::Rect& node = parent.add<pf::Rect>(10, 10);
    pf::TaskGroup group;
    pf::TaskGroup inner(group);
    group.bind(node);
    Work w(*rt, group, 300);
    int innerfired = 0;
    inner += rt->performWithDelay(300, [&](const pf::TimerEvent&) { ++innerfired; });
    rt->advance(100);
    (c.removeAncestor ? static_cast<pf::DisplayObject&>(parent) : node).removeSelf();
    // Ended the moment the object went, not at its next turn.
    EXPECT_EQ(group.activeCount(), 0u) << c.what;
    rt->advance(2000);
    EXPECT_EQ(w.fired + w.completed + innerfired, 0) << c.what;
    EXPECT_EQ(rt->runningFrameTasks(), 0u) << c.what;
  }
}

TEST(TaskGroup, BindingToAnObjectAlreadyGoneEndsAtOnceAndAGoneGroupLeavesItsObjectAlone) {
  Headless rt;
  pf::Rect& gone = rt->stage().add<pf::Rect>(10, 10);
  gone.removeSelf();
  pf::TaskGroup group;
  int fired = 0;
  group += rt->performWithDelay(100, [&](const pf::TimerEvent&) { ++fired; });
  group.bind(gone);
  rt->advance(200);
  EXPECT_EQ(fired, 0);

  pf::Rect& node = rt->stage().add<pf::Rect>(10, 10);
  {
    pf::TaskGroup shortlived;
    shortlived.bind(node);
  }
  node.removeSelf();  // the group went first: nothing to end
  rt->advance(100);
}

TEST(TaskGroup, EndingFromInsideTheGroupsOwnCallbacksStopsTheRestOfTheRound) {
  Headless rt;
  std::vector<std::string> ran;
  // Three timers due in the same frame, and three transitions ending in the same frame: the
  // first of each ends its whole group, and the others of that frame do not run.
  pf::TaskGroup timers, transitions;
  for (int i = 0; i < 3; ++i) {
    timers += rt->performWithDelay(100, [&, i](const pf::TimerEvent&) {
      ran.push_back("timer" + std::to_string(i));
      timers.cancelAll();
    });
    pf::Rect& rect = rt->stage().add<pf::Rect>(10, 10);
    transitions += rt->transitionTo(rect, {.x = 10.0f, .time = 300, .onComplete = [&, i] {
                                             ran.push_back("transition" + std::to_string(i));
                                             transitions.cancelAll();
                                           }});
  }
  rt->advance(400);
  EXPECT_EQ(ran, (std::vector<std::string>{"timer0", "transition0"}));
  EXPECT_EQ(timers.activeCount() + transitions.activeCount(), 0u);

  // A frame task that makes its own group go altogether.
  auto owned = std::make_unique<pf::TaskGroup>();
  int calls = 0, after = 0;
  *owned += rt->everyFrame([&] {
    ++calls;
    owned.reset();
  });
  *owned += rt->everyFrame([&] { ++after; });
  *owned += rt->performWithDelay(1, [&](const pf::TimerEvent&) {}, 0);
  const std::size_t timersbefore = rt->runningTimers();
  rt->advance(100);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(rt->runningFrameTasks(), 0u);
  EXPECT_EQ(rt->runningTimers(), timersbefore - 1);
}

TEST(TaskGroup, ManyShortTasksLeaveNoGrowingList) {
  Headless rt;
  pf::TaskGroup group;
  pf::Rect& rect = rt->stage().add<pf::Rect>(10, 10);
  // Work that stays all along, beside thousands of short pieces that end within a frame or two.
  for (int i = 0; i < 40; ++i) group += rt->performWithDelay(1e9, [](const pf::TimerEvent&) {});
  std::size_t most = 0;
  for (int frame = 0; frame < 1000; ++frame) {
    for (int i = 0; i < 5; ++i) group += rt->performWithDelay(1, [](const pf::TimerEvent&) {});
    group += rt->transitionTo(rect, {.x = 1.0f, .time = 10});
    rt->step();
    most = std::max(most, group.size());
  }
  EXPECT_EQ(group.activeCount(), 40u);
  EXPECT_LE(most, 200u);
}

}  // namespace
