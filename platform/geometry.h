// Plain values of content space: a colour and a point. Kept apart from the display tree so
// that code which only computes needs no display.
#pragma once

namespace pf {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

}  // namespace pf
