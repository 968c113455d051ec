// The play watch itself: each invariant it keeps does catch the fault it stands for, so a
// clean monkey or soak run means something.
#include <gtest/gtest.h>

#include "play_watch.h"

namespace {

struct Started : suite::WatchedGame {
  Started() : WatchedGame(11, "watch") {
    level().jumpstart("3", 5);
    run(8000);
    settle("the start");
  }
  bool flagged(const std::string& words) {
    for (const std::string& f : faults())
      if (f.find(words) != std::string::npos) return true;
    return false;
  }
};

TEST(PlayWatch, AStartedLevelIsCleanAndAtRest) {
  Started g;
  EXPECT_TRUE(g.playing());
  EXPECT_TRUE(game::levelsettled(g.level()));
  EXPECT_GT(g.settledboards(), 0);
  suite::expectclean(g);
}

TEST(PlayWatch, CatchesAPlayableCellWithoutAPieceOnABoardAtRest) {
  Started g;
  for (game::BoardCell& c : g.level().cells())
    if (!c.isBlackhole && c.candy) {
      c.candy->removeSelf();
      break;
    }
  g.run(100);
  EXPECT_TRUE(g.flagged("has no piece"));
}

TEST(PlayWatch, CatchesTheAnimationCounterBelowZero) {
  Started g;
  g.level().updateanimation(-1);
  g.rt().step();
  EXPECT_TRUE(g.flagged("animation counter fell"));
}

TEST(PlayWatch, CatchesAFallingScore) {
  Started g;
  g.status().scorebuffer = g.status().score = 500;
  g.rt().step();
  g.status().scorebuffer = g.status().score = 400;
  g.rt().step();
  EXPECT_TRUE(g.flagged("score fell"));
}

TEST(PlayWatch, CatchesABoardThatNeverComesToRest) {
  Started g;
  g.level().updateanimation(1);  // a counted animation that never ends
  EXPECT_FALSE(g.settle("a held animation"));
  EXPECT_TRUE(g.flagged("did not come to rest"));
}

TEST(PlayWatch, TheHomeButtonsAndTheBackKeyLeadToTheMainMenu) {
  Started g;
  EXPECT_TRUE(g.tomainmenu());
  EXPECT_TRUE(g.atmainmenu());
  suite::expectclean(g);
}

// A reshuffle asked for while a move is still under way (the hint search can ask at any
// moment) must wait for the board to rest, not leave the refill waiting for ever.
TEST(PlayWatch, AReshuffleAskedForDuringAMoveLetsTheBoardRest) {
  Started g;
  ASSERT_TRUE(g.playfirstmove());
  g.rt().step();
  g.level().reshuffleboard();
  EXPECT_TRUE(g.settle("a reshuffle during a move"));
  g.run(2000);
  ASSERT_TRUE(g.playfirstmove());
  EXPECT_TRUE(g.settle("a move after the reshuffle"));
  suite::expectclean(g);
}

}  // namespace
