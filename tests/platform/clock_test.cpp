// Transitions, easing and timers on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween.h"
#include "support/headless.h"

using testing_support::Headless;

namespace {

struct EaseCase {
  pf::Easing e;
  double t;
  double want;
};

TEST(Easing, KnownValuesAtSamplePoints) {
  const EaseCase cases[] = {
      {pf::Easing::linear, 0.3, 0.3},
      {pf::Easing::inQuad, 0.5, 0.25},
      {pf::Easing::outQuad, 0.5, 0.75},
      {pf::Easing::inOutQuad, 0.25, 0.125},
      {pf::Easing::inOutQuad, 0.75, 0.875},
      {pf::Easing::outInQuad, 0.25, 0.375},
      {pf::Easing::outSine, 0.5, std::sqrt(0.5)},
      {pf::Easing::inOutSine, 0.5, 0.5},
      {pf::Easing::outBounce, 0.5, 0.765625},
      {pf::Easing::outBounce, 0.9, 0.988125},
      {pf::Easing::inBounce, 0.5, 0.234375},
      {pf::Easing::inOutBounce, 0.25, 0.1171875},
      {pf::Easing::inOutBounce, 0.75, 0.8828125},
      {pf::Easing::outInBounce, 0.25, 0.3828125},
      {pf::Easing::outInBounce, 0.75, 0.6171875},
      {pf::Easing::inBack, 0.5, -0.0876975},
      {pf::Easing::outBack, 0.5, 1.0876975},
      {pf::Easing::inOutBack, 0.5, 0.5},
      {pf::Easing::inOutBack, 0.2, -0.0925557},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(pf::ease(c.e, c.t), c.want, 1e-6) << "curve " << static_cast<int>(c.e) << " at " << c.t;
  }
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int e = 0; e <= static_cast<int>(pf::Easing::outInBounce); ++e) {
    EXPECT_DOUBLE_EQ(pf::ease(static_cast<pf::Easing>(e), 0), 0) << e;
    EXPECT_DOUBLE_EQ(pf::ease(static_cast<pf::Easing>(e), 1), 1) << e;
  }
}

TEST(Transitions, MoveLinearlyAndCompleteOnceWithFinalValues) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(10, 10);
  int done = 0;
  rt->transitionTo(r, {.x = 100.0f, .alpha = 0.0f, .time = 1000, .onComplete = [&] { ++done; }});
  rt->advance(500);
  EXPECT_NEAR(r.x, 50, 1.0);
  EXPECT_NEAR(r.alpha, 0.5, 0.01);
  rt->advance(600);
  EXPECT_FLOAT_EQ(r.x, 100);
  EXPECT_FLOAT_EQ(r.alpha, 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rt->runningTransitions(), 0u);
}

TEST(Transitions, DelayTakesStartValuesWhenItBegins) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(10, 10);
  rt->transitionTo(r, {.x = 100.0f, .time = 100, .delay = 200});
  rt->advance(100);
  r.x = 50;  // moved before the transition begins: it starts from here
  rt->advance(150);
  EXPECT_GT(r.x, 50);
  EXPECT_LT(r.x, 100);
  rt->advance(100);
  EXPECT_FLOAT_EQ(r.x, 100);
}

TEST(Transitions, CancelledFromAnotherCallbackNeverCompletes) {
  Headless rt;
  auto& a = rt->stage().add<pf::Rect>(10, 10);
  auto& b = rt->stage().add<pf::Rect>(10, 10);
  bool bDone = false;
  pf::TaskRef tb = rt->transitionTo(b, {.x = 10.0f, .time = 500, .onComplete = [&] { bDone = true; }});
  rt->transitionTo(a, {.x = 10.0f, .time = 100, .onComplete = [&] { tb.cancel(); }});
  rt->advance(1000);
  EXPECT_FALSE(bDone);
  EXPECT_FALSE(tb.active());
}

TEST(Transitions, CancelledFromTheSameFrameBeforeItsTurnDoesNotComplete) {
  Headless rt;
  auto& a = rt->stage().add<pf::Rect>(10, 10);
  pf::TaskRef second;
  bool secondDone = false;
  // Both end in the same frame; the first one's completion cancels the second.
  rt->transitionTo(a, {.y = 5.0f, .time = 100, .onComplete = [&] { second.cancel(); }});
  second = rt->transitionTo(a, {.x = 5.0f, .time = 100, .onComplete = [&] { secondDone = true; }});
  rt->advance(200);
  EXPECT_FALSE(secondDone);
}

TEST(Transitions, CancellingItselfInsideItsCompletionIsHarmless) {
  Headless rt;
  auto& a = rt->stage().add<pf::Rect>(10, 10);
  pf::TaskRef self;
  int runs = 0;
  self = rt->transitionTo(a, {.x = 5.0f, .time = 50, .onComplete = [&] {
                                ++runs;
                                self.cancel();
                              }});
  rt->advance(200);
  EXPECT_EQ(runs, 1);
}

// A completion that starts many transitions (enough to move the list) leaves the rest of its
// frame's round running as before; what it started waits for the next frame.
TEST(Transitions, StartedInACompletionWaitForTheNextFrameAndTheRoundRunsOn) {
  Headless rt;
  auto& a = rt->stage().add<pf::Rect>(10, 10);
  auto& b = rt->stage().add<pf::Rect>(10, 10);
  auto& c = rt->stage().add<pf::Rect>(10, 10);
  std::string done;
  rt->transitionTo(a, {.x = 5.0f, .time = 0, .onComplete = [&] {
                         done += "a";
                         for (int i = 0; i < 100; ++i) rt->transitionTo(c, {.x = 7.0f, .time = 0});
                         rt->transitionTo(a, {.y = 3.0f, .time = 0, .onComplete = [&] { done += "A"; }});
                       }});
  rt->transitionTo(b, {.x = 9.0f, .time = 0, .onComplete = [&] { done += "b"; }});
  rt->step();
  EXPECT_EQ(done, "ab");
  EXPECT_FLOAT_EQ(b.x, 9);
  EXPECT_FLOAT_EQ(c.x, 0);  // started this frame: not yet run
  EXPECT_FLOAT_EQ(a.y, 0);
  rt->step();
  EXPECT_EQ(done, "abA");
  EXPECT_FLOAT_EQ(c.x, 7);
  EXPECT_FLOAT_EQ(a.y, 3);
  EXPECT_EQ(rt->runningTransitions(), 0u);
}

TEST(Transitions, LaterStartedWinsOnTheSameProperty) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(10, 10);
  rt->transitionTo(r, {.x = 100.0f, .time = 1000});
  rt->transitionTo(r, {.x = -100.0f, .time = 1000});
  rt->advance(500);
  EXPECT_LT(r.x, 0);
  rt->advance(600);
  EXPECT_FLOAT_EQ(r.x, -100);
}

TEST(Transitions, RemovedTargetStopsWithoutCompletion) {
  Headless rt;
  auto& g = rt->stage().add<pf::Group>();
  auto& r = g.add<pf::Rect>(10, 10);
  bool done = false;
  pf::TaskRef t = rt->transitionTo(r, {.x = 100.0f, .time = 300, .onComplete = [&] { done = true; }});
  rt->advance(100);
  g.removeSelf();  // the parent goes, and the rectangle with it
  rt->advance(500);
  EXPECT_FALSE(done);
  EXPECT_FALSE(t.active());
}

TEST(Transitions, PauseKeepsTheRemainingTime) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(10, 10);
  pf::TaskRef t = rt->transitionTo(r, {.x = 100.0f, .time = 1000});
  rt->advance(500);
  rt->pauseTransition(t);
  float at = r.x;
  rt->advance(2000);
  EXPECT_FLOAT_EQ(r.x, at);
  rt->resumeTransition(t);
  rt->advance(400);
  EXPECT_LT(r.x, 100);
  rt->advance(200);
  EXPECT_FLOAT_EQ(r.x, 100);
}

TEST(TransitionList, CancelAllStopsEveryEntry) {
  Headless rt;
  auto& r = rt->stage().add<pf::Rect>(10, 10);
  pf::TransitionList list;
  int done = 0;
  list += rt->transitionTo(r, {.x = 1.0f, .time = 100, .onComplete = [&] { ++done; }});
  list += rt->performWithDelay(50, [&](const pf::TimerEvent&) { ++done; });
  list.cancelAll();
  rt->advance(500);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(list.size(), 0u);
}

// ---------------------------------------------------------------- timers

TEST(Timers, RepeatingOneMillisecondTimerFiresOncePerFrame) {
  for (int fps : {60, 30}) {
    Headless rt("", fps);
    int fired = 0;
    rt->performWithDelay(1, [&](const pf::TimerEvent&) { ++fired; }, 0);
    rt->advance(1000);
    EXPECT_EQ(fired, fps);
  }
}

TEST(Timers, RepeatCountAndEventCount) {
  Headless rt;
  std::vector<int> counts;
  pf::TaskRef t = rt->performWithDelay(100, [&](const pf::TimerEvent& e) { counts.push_back(e.count); }, 3);
  rt->advance(1000);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(t.active());
}

TEST(Timers, FireAtTheirDueFrameNotBefore) {
  Headless rt;
  double firedAt = -1;
  rt->performWithDelay(200, [&](const pf::TimerEvent&) { firedAt = rt->now(); });
  rt->advance(190);
  EXPECT_LT(firedAt, 0);
  rt->advance(20);
  EXPECT_NEAR(firedAt, 200, 1000.0 / 60);
}

TEST(Timers, OrderByDueTimeThenCreation) {
  Headless rt;
  std::string order;
  rt->performWithDelay(50, [&](const pf::TimerEvent&) { order += "b"; });
  rt->performWithDelay(30, [&](const pf::TimerEvent&) { order += "a"; });
  rt->performWithDelay(50, [&](const pf::TimerEvent&) { order += "c"; });
  rt->advance(100);
  EXPECT_EQ(order, "abc");
}

TEST(Timers, PauseAndResumeKeepTheRemainingTime) {
  Headless rt;
  int fired = 0;
  pf::TaskRef t = rt->performWithDelay(1000, [&](const pf::TimerEvent&) { ++fired; });
  rt->advance(400);
  double left = rt->pauseTimer(t);
  EXPECT_NEAR(left, 600, 17);
  rt->advance(5000);
  EXPECT_EQ(fired, 0);
  rt->resumeTimer(t);
  rt->advance(500);
  EXPECT_EQ(fired, 0);
  rt->advance(150);
  EXPECT_EQ(fired, 1);
}

TEST(Timers, CancelFromInsideAnyCallback) {
  Headless rt;
  int a = 0, b = 0;
  pf::TaskRef tb;
  pf::TaskRef ta = rt->performWithDelay(10, [&](const pf::TimerEvent& e) {
    ++a;
    e.source.cancel();  // its own
    tb.cancel();        // and one due in the same frame
  }, 0);
  tb = rt->performWithDelay(10, [&](const pf::TimerEvent&) { ++b; }, 0);
  rt->advance(200);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(rt->runningTimers(), 0u);
}

TEST(Timers, TimerStartedInACallbackWaitsForALaterFrame) {
  Headless rt;
  std::vector<double> at;
  rt->performWithDelay(0, [&](const pf::TimerEvent&) {
    at.push_back(rt->now());
    rt->performWithDelay(0, [&](const pf::TimerEvent&) { at.push_back(rt->now()); });
  });
  rt->advance(100);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GT(at[1], at[0]);
}

TEST(Clock, FrameRateSetsTheFrameLength) {
  Headless rt("", 30);
  rt->advance(1000);
  EXPECT_EQ(rt->frameCount(), 30);
  EXPECT_NEAR(rt->now(), 1000, 1e-6);
}

}  // namespace
