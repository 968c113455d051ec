// The soak: every level of the table in every mode, played by a simple player (the first move
// the hint search sees, then wait for the board to rest) for a few moves each, with the play
// invariants of play_watch.h checked on every frame, and the way back to the main menu taken
// after each level. One test per mode, so the modes run side by side. PIRROWEN_SOAK_MOVES=N
// plays N moves a level instead of 3.
#include <gtest/gtest.h>

#include <cstdlib>

#include "play_watch.h"

namespace {

int movesPerLevel() {
  const char* v = std::getenv("PIRROWEN_SOAK_MOVES");
  return v ? std::max(1, std::atoi(v)) : 3;
}

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, EveryLevelPlaysAFewMovesCleanly) {
  const std::string mode = std::to_string(GetParam());
  suite::WatchedGame g(static_cast<std::uint64_t>(100 + GetParam()), "mode " + mode);
  const int levels = g.game().levels().count();
  ASSERT_GE(levels, 60);
  const int moves = movesPerLevel();
  int scored = 0, played = 0;
  for (int n = 1; n <= levels && g.faults().empty(); ++n) {
    SCOPED_TRACE("mode " + mode + " level " + std::to_string(n));
    g.level().jumpstart(mode, n);
    ASSERT_TRUE(g.playing());
    ASSERT_EQ(g.status().levelid, n);
    g.run(8000);  // the objective panel, the board's entrance
    g.settle("the start");
    for (int m = 0; m < moves && g.playing(); ++m) {
      if (!g.playfirstmove()) {
        g.run(8000);  // a board without a move is reshuffled by the hint search
        continue;
      }
      ++played;
      g.settle("a move");
    }
    if (g.status().scorebuffer > 0) ++scored;
    EXPECT_TRUE(g.tomainmenu());
  }
  suite::expectclean(g);
  // The player did play: nearly every level got moves in and points for them.
  EXPECT_GE(played, levels * moves * 9 / 10);
  EXPECT_GE(scored, levels * 9 / 10);
  std::printf("mode %s: %d levels, %d moves played, %d levels scored\n", mode.c_str(), levels, played, scored);
}

INSTANTIATE_TEST_SUITE_P(Modes, Soak, testing::Range(1, 6));

}  // namespace
