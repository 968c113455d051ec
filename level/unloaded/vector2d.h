// A 2D vector of two numbers. Instance operations change the vector in place (or read it);
// the capitalised class operations return a new vector. Only the lightning generator uses it.
#pragma once

#include <cmath>

namespace game {

struct Vector2D {
  double x = 0, y = 0;

  Vector2D() = default;
  Vector2D(double px, double py) : x(px), y(py) {}
  static Vector2D New(double px, double py) { return {px, py}; }

  Vector2D copy() const { return {x, y}; }
  double magnitude() const { return std::sqrt(x * x + y * y); }
  Vector2D perpendicular() const { return {y, -x}; }
  // Unit length, unless the vector has none.
  Vector2D& normalize() {
    const double m = magnitude();
    if (m != 0) {
      x /= m;
      y /= m;
    }
    return *this;
  }
  // Each coordinate above m comes down to m; there is no lower bound.
  Vector2D& limit(double m) {
    if (x > m) x = m;
    if (y > m) y = m;
    return *this;
  }
  bool equals(const Vector2D& v) const { return x == v.x && y == v.y; }
  Vector2D& add(const Vector2D& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vector2D& sub(const Vector2D& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vector2D& mult(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  Vector2D& div(double s) {
    x /= s;
    y /= s;
    return *this;
  }
  double dot(const Vector2D& v) const { return x * v.x + y * v.y; }
  // Turns by an angle in radians.
  Vector2D& rotate(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = c * x - s * y, ny = s * x + c * y;
    x = nx;
    y = ny;
    return *this;
  }
  // The distance between the two points.
  double dist(const Vector2D& v) const { return Dist(*this, v); }

  static Vector2D Perpendicular(const Vector2D& v) { return v.perpendicular(); }
  static Vector2D Rotate(const Vector2D& v, double a) { return v.copy().rotate(a); }
  static Vector2D Normalize(const Vector2D& v) { return v.copy().normalize(); }
  static Vector2D Limit(const Vector2D& v, double m) { return v.copy().limit(m); }
  static Vector2D Add(const Vector2D& a, const Vector2D& b) { return a.copy().add(b); }
  static Vector2D Sub(const Vector2D& a, const Vector2D& b) { return a.copy().sub(b); }
  static Vector2D Mult(const Vector2D& v, double s) { return v.copy().mult(s); }
  static Vector2D Div(const Vector2D& v, double s) { return v.copy().div(s); }
  static double Dist(const Vector2D& a, const Vector2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }
};

}  // namespace game
