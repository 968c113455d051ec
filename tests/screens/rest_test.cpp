// A screen at rest asks a window's loop for no frame: nothing of the game polls on its own.
#include <gtest/gtest.h>

#include "screens/world.h"

namespace {

using screentest::Menus;

TEST(AtRest, TheLevelChoiceAsksForNoFrame) {
  Menus w;
  w.toMenu();
  EXPECT_LE(w.rt->nextDue(), w.rt->now() + 1000) << "the main menu's backdrop moves";
  w.tap(160, 320);  // play
  w.until(w.rt->now() + 2000);
  w.tap(160, 245);  // the medium mode
  w.until(w.rt->now() + 3000);
  ASSERT_TRUE(w.levelsShowing());
  EXPECT_EQ(w.rt->nextDue(), pf::Runtime::kNever);
  // ... and a tap wakes it as it comes.
  w.rt->injectTouch(pf::TouchPhase::Began, 5, 5);
  EXPECT_LE(w.rt->nextDue(), w.rt->now());
}

}  // namespace
