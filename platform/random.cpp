/*
 * Expands a seed into xoshiro256** state and maps its 64-bit outputs to fractions and unbiased
 * integer ranges.
 */
#include "platform/random.h"

namespace pf {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::seed(std::uint64_t s) {
  // The four words differ, so even seed 0 avoids the all-zero state, which would yield only zeros.
  for (auto& w : state_) w = splitmix64(s);
}

// xoshiro256**
std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

int Random::random(int n) { return random(1, n); }

int Random::random(int a, int b) {
  // Returns without drawing, so the sequence does not advance.
  if (b <= a) return a;
  // 64 bits hold the full int range's span, 2^32.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  // Values below `floor` would make some results more likely than others; draw again.
  const std::uint64_t floor = (0 - span) % span;
  // The floor is 2^64 mod span: for span 10 it is 6, leaving a multiple of 10 values.
  std::uint64_t x;
  do x = next();
  while (x < floor);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % span));
}

}  // namespace pf
