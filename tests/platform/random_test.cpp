#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

// These numbers must never change: a seed replays the same game on any standard library.
TEST(Random, FirstValuesForAFixedSeedArePinned) {
  pf::Random r(42);
  EXPECT_EQ(r.next(), 1546998764402558742ull);
  EXPECT_EQ(r.next(), 6990951692964543102ull);
  EXPECT_EQ(r.next(), 12544586762248559009ull);

  r.seed(42);
  std::vector<int> dice;
  for (int i = 0; i < 12; ++i) dice.push_back(r.random(6));
  EXPECT_EQ(dice, (std::vector<int>{1, 1, 6, 6, 5, 1, 5, 4, 5, 6, 2, 2}));

  std::vector<int> spread;
  for (int i = 0; i < 8; ++i) spread.push_back(r.random(-3, 3));
  EXPECT_EQ(spread, (std::vector<int>{-1, 2, 2, -1, -2, 3, 0, 3}));

  // Reseeded from a clock second, as the voice captions do.
  r.seed(1798761600);
  std::vector<int> pitches;
  for (int i = 0; i < 8; ++i) pitches.push_back(r.random(160));
  EXPECT_EQ(pitches, (std::vector<int>{49, 110, 100, 68, 33, 130, 90, 86}));
}

TEST(Random, RangesHoldTheirEndsAndNothingElse) {
  struct Case {
    int a, b;
  };
  pf::Random r(7);
  for (Case c : {Case{1, 1}, Case{1, 3}, Case{-2, 2}, Case{5, 5}, Case{0, 9}}) {
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) ++seen[r.random(c.a, c.b)];
    EXPECT_EQ(seen.begin()->first, c.a);
    EXPECT_EQ(seen.rbegin()->first, c.b);
    EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a + 1);
  }
  // The widest range works without overflow.
  for (int i = 0; i < 100; ++i) r.random(INT_MIN, INT_MAX);
  for (int i = 0; i < 1000; ++i) {
    const double u = r.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

}  // namespace
