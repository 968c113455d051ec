// The one shared random generator, with our own mapping to ranges so that a seed gives
// the same numbers with any standard library.
#pragma once

#include <cstdint>

namespace pf {

class Random {
 public:
  explicit Random(std::uint64_t s = 0) { seed(s); }
  void seed(std::uint64_t s);
  std::uint64_t next();      // 64 random bits
  double unit();             // [0, 1)
  int random(int n);         // 1..n (n >= 1)
  int random(int a, int b);  // a..b (a <= b)

 private:
  std::uint64_t state_[4]{};
};

}  // namespace pf
