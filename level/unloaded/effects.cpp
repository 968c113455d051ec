/*
 * Builds short chains of tweens that shake an object or slide it into place. Each public method
 * reads the start values, makes a list of steps and hands it to chain, which runs them through the
 * platform's sequence. A step is a function that makes its tween only when it begins, so random
 * offsets are drawn during the animation and not at the call. The runtime and its random generator
 * must therefore outlive the chains.
 */
#include "level/unloaded/effects.h"

#include <memory>

#include "platform/random.h"
#include "platform/sequence.h"

namespace game {

namespace {

// Sets the duration alone; each step then fills in just the properties it animates.
pf::Tween tweento(double ms) {
  pf::Tween t;
  t.time = ms;
  return t;
}

}  // namespace

// The difference of two draws centres on zero, and small offsets come up more often than large
// ones.
int Effects::jitter(pf::Random& r) { return r.random(10) - r.random(10); }

// The list outlives what it holds: it ends the transitions when it goes, and a cancelled step
// never starts the next.
void Effects::chain(pf::TransitionList& list, pf::DisplayObject& obj, std::vector<Step> steps) {
  pf::sequence(rt_, list, obj, std::move(steps));
}

// The start values are captured by value, because the steps run after this call has returned.
std::vector<Effects::Step> Effects::wobble(const std::vector<std::pair<double, float>>& scales, float x, float y,
                                           float rotation, float endrotation) {
  std::vector<Step> steps;
  for (auto [ms, scale] : scales)
    steps.push_back([&r = rt_.random(), ms = ms, scale = scale, x, y, rotation](pf::DisplayObject&) {
      pf::Tween t = tweento(ms);
      t.xScale = t.yScale = scale;
      // Offsets are taken from the fixed start, not from where the last step ended, so the object
      // cannot drift away.
      t.x = x + static_cast<float>(jitter(r));
      t.y = y + static_cast<float>(jitter(r));
      t.rotation = rotation + static_cast<float>(jitter(r));
      return t;
    });
  steps.push_back([x, y, endrotation](pf::DisplayObject&) {
    pf::Tween t = tweento(150);
    t.xScale = t.yScale = 1;
    t.x = x;
    t.y = y;
    t.rotation = endrotation;
    return t;
  });
  return steps;
}

// Takes 950 ms in all. The place is read at the call, so a call during a running wobble would
// settle the object on a displaced spot.
void Effects::dropit(pf::TransitionList& list, pf::DisplayObject& obj) {
  chain(list, obj, wobble({{150, 0.8f}, {250, 1.15f}, {150, 0.9f}, {250, 1.1f}}, obj.x, obj.y, obj.rotation, 0));
}

// The chains of all children run side by side, 1200 ms each.
void Effects::dropit_custom(pf::TransitionList& list, pf::Group& group) {
  for (const auto& child : group.children()) {
    // Each child's start place and turn, as it stands at the call.
    EffectStart& start = child->attach<EffectStart>();
    start.origx = child->x;
    start.origy = child->y;
    start.origrotation = child->rotation;
    chain(list, *child,
          wobble({{150, 1.5f}, {250, 0.8f}, {250, 1.15f}, {150, 0.9f}, {250, 1.1f}}, start.origx, start.origy,
                 start.origrotation, start.origrotation));
  }
}

void Effects::droppov(pf::Group& group, pf::TransitionList& list) {
  for (const auto& child : group.children()) {
    // The local copy is what the last step captures; the value kept on the child is not read again
    // here.
    const float rotation = child->attach<EffectStart>().origr = child->rotation;
    // Set at once, before the first tween, so that the child is already large when it starts to
    // shrink.
    child->xScale = child->yScale = 3;
    std::vector<Step> steps;
    steps.push_back([](pf::DisplayObject&) {
      pf::Tween t = tweento(200);
      t.xScale = t.yScale = 0.8f;
      return t;
    });
    for (auto [ms, scale] : {std::pair{200.0, 1.2f}, std::pair{75.0, 0.9f}, std::pair{100.0, 1.1f}})
      steps.push_back([&r = rt_.random(), ms = ms, scale = scale](pf::DisplayObject& o) {
        pf::Tween t = tweento(ms);
        t.xScale = t.yScale = scale;
        // Added to the current turn, unlike in wobble, so three steps can add up to 27 degrees;
        // the last step has to bring back the stored turn.
        t.rotation = o.rotation + static_cast<float>(jitter(r));
        return t;
      });
    steps.push_back([rotation](pf::DisplayObject&) {
      pf::Tween t = tweento(50);
      t.xScale = t.yScale = 1;
      t.rotation = rotation;
      return t;
    });
    chain(list, *child, std::move(steps));
  }
}

void Effects::bounce(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float first) {
  // The resting place must be read before the next line overwrites it with the start.
  const float y0 = obj.y;
  obj.y = starty;
  auto to = [](double ms, float y) {
    return [ms, y](pf::DisplayObject&) {
      pf::Tween t = tweento(ms);
      t.y = y;
      return t;
    };
  };
  // With a rest at 100 and first = -10, y runs to 90, then 110, then 100, in 400 ms.
  chain(list, obj, {to(200, y0 + first), to(100, y0 - first), to(100, y0)});
}

// A negative first offset means a smaller y, so the first overshoot is upward.
void Effects::showup(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float amplitude) {
  bounce(list, obj, starty, -amplitude);
}

void Effects::showdown(pf::TransitionList& list, pf::DisplayObject& obj, float starty, float amplitude) {
  bounce(list, obj, starty, amplitude);
}

}  // namespace game
