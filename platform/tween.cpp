/*
 * Turns the linear progress of a transition into eased progress, keeping no state. ease() pins
 * both ends, then picks a formula by curve; halves() joins an in piece and an out piece, and the
 * bounces all derive from outBounce(). Between the ends a result may leave the range 0 to 1, as
 * the back curves do.
 */
#include "platform/tween.h"

#include <cmath>

namespace pf {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;

// Four parabolas that meet at 1. As 2.75 squared is 7.5625, the first reaches 1 at t = 1 / 2.75;
// the others are centred in their spans and lifted to touch 1 at both ends: 7.5625 * (0.5 /
// 2.75)^2 + 0.75 = 1.
double outBounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

double inBounce(double t) { return 1 - outBounce(1 - t); }

// Runs `in` over the first half and `out` over the second, joined at 0.5.
template <class In, class Out>
double halves(double t, In in, Out out) {
  // With inOutQuad, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 0.5 + 0.75 / 2 = 0.875.
  return t < 0.5 ? in(t * 2) / 2 : 0.5 + out(t * 2 - 1) / 2;
}

}  // namespace

double ease(Easing e, double t) {
  // The expo formulas miss the ends: inExpo at 0 would give 2^-10, about 0.001.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Easing::linear: return t;
    case Easing::inQuad: return t * t;
    case Easing::outQuad: return t * (2 - t);
    case Easing::inOutQuad: return halves(t, [](double u) { return u * u; }, [](double u) { return u * (2 - u); });
    case Easing::outInQuad: return halves(t, [](double u) { return u * (2 - u); }, [](double u) { return u * u; });
    case Easing::inCubic: return t * t * t;
    case Easing::outCubic: {
      double u = t - 1;
      return u * u * u + 1;
    }
    case Easing::inOutCubic:
      return halves(t, [](double u) { return u * u * u; }, [](double u) { double v = u - 1; return v * v * v + 1; });
    case Easing::inSine: return 1 - std::cos(t * kPi / 2);
    case Easing::outSine: return std::sin(t * kPi / 2);
    case Easing::inOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Easing::inExpo: return std::pow(2, 10 * (t - 1));
    case Easing::outExpo: return 1 - std::pow(2, -10 * t);
    case Easing::inOutExpo:
      return halves(t, [](double u) { return std::pow(2, 10 * (u - 1)); }, [](double u) { return 1 - std::pow(2, -10 * u); });
    case Easing::inBack: return t * t * ((kBack + 1) * t - kBack);
    case Easing::outBack: {
      double u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Easing::inOutBack: {
      // halves() also halves the dip below 0; this larger s makes up for it, so the dip stays near
      // 0.1, as in inBack.
      const double s = kBack * 1.525;
      return halves(
          t, [s](double u) { return u * u * ((s + 1) * u - s); },
          [s](double u) { double v = u - 1; return v * v * ((s + 1) * v + s) + 1; });
    }
    case Easing::inBounce: return inBounce(t);
    case Easing::outBounce: return outBounce(t);
    case Easing::inOutBounce: return halves(t, inBounce, outBounce);
    case Easing::outInBounce: return halves(t, outBounce, inBounce);
  }
  return t;
}

}  // namespace pf
