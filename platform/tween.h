// Transitions of an object's position, scale, rotation and alpha, and their easing curves.
#pragma once

#include <functional>
#include <optional>

namespace pf {

enum class Easing {
  linear,
  inQuad, outQuad, inOutQuad, outInQuad,
  inCubic, outCubic, inOutCubic,
  inSine, outSine, inOutSine,
  inExpo, outExpo, inOutExpo,
  inBack, outBack, inOutBack,
  inBounce, outBounce, inOutBounce, outInBounce,
};

// The eased fraction at t in [0, 1] (0 gives 0 and 1 gives 1 for every curve).
double ease(Easing e, double t);

// What a transition moves to. Unset properties are left alone.
struct Tween {
  std::optional<float> x, y, xScale, yScale, rotation, alpha;
  double time = 500;   // ms
  double delay = 0;    // ms before the start values are taken
  Easing easing = Easing::linear;
  std::function<void()> onComplete;  // runs once at the end; never when cancelled
};

}  // namespace pf
