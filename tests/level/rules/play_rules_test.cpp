// The rules of a move that need no display: the swipe's direction and the refill's plan.
#include <gtest/gtest.h>

#include "level/rules/play_rules.h"
#include "level/tiny_board.h"

namespace {

using game::RefillStep;
using leveltest::TinyBoard;

TEST(SwipeDirection, TheMainAxisOfMoreThanTenPixels) {
  struct Case {
    float dx, dy;
    std::string expected;
  };
  // An axis must move more than 10 pixels, so (10, 10) gives no direction while 10.5 does. The
  // larger movement wins, as 12 against 11.5 gives "right", and a tie such as (11, 11) goes to the
  // vertical axis. Positive dy is down.
  const std::vector<Case> cases = {
      {0, 0, ""},     {10, 10, ""},       {-10, 10, ""},     {11, 0, "right"}, {-11, 0, "left"},
      {0, 11, "down"}, {0, -11, "up"},    {11, 11, "down"},  {-11, -11, "up"}, {30, -12, "right"},
      {-4, 25, "down"}, {12, -11.5f, "right"}, {10.5f, 0, "right"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    EXPECT_EQ(game::swipedirection({100, 200}, {100 + k.dx, 200 + k.dy}), k.expected);
  }
  // Cells are numbered up each column, here with 11 rows: a sideways swipe changes the number by
  // 11 and a vertical one by 1. Cell 50 is column 5, row 6, and its left neighbour is 39.
  EXPECT_EQ(game::swipetarget(50, "left", 11), 39);
  EXPECT_EQ(game::swipetarget(50, "right", 11), 61);
  EXPECT_EQ(game::swipetarget(50, "down", 11), 49);
  EXPECT_EQ(game::swipetarget(50, "up", 11), 51);
  EXPECT_EQ(game::swipeaxis("left"), "horizontal");
  EXPECT_EQ(game::swipeaxis("up"), "vertical");
}

TEST(RefillPlan, PiecesFallThroughHolesIntoTheEmptyCellsBelow) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // top row first
    std::vector<RefillStep> expected;
  };
  // A step pairs the cell to fill with the cell its piece comes from, 0 meaning a new piece. In
  // the gap case, cell 1 takes the piece of 2, then 2 takes that of 4, which leaves 3 and 4 for
  // new ones. Steps run bottom up, column by column.
  const std::vector<Case> cases = {
      {"the three lowest cells cleared", {"f", "e", "d", ".", ".", "."},
       {{1, 4}, {2, 5}, {3, 6}, {4, 0}, {5, 0}, {6, 0}}},
      {"a hole in the middle", {"b", "a", "-", ".", "."}, {{1, 4}, {2, 5}, {4, 0}, {5, 0}}},
      {"a hole at the bottom", {"a", ".", "-"}, {{2, 3}, {3, 0}}},
      {"holes above are passed over", {"-", "a", "-", "."}, {{1, 3}, {3, 0}}},
      {"a gap between pieces", {"b", ".", "a", "."}, {{1, 2}, {2, 4}, {3, 0}, {4, 0}}},
      {"a full column", {"a", "b"}, {}},
      {"two columns, each in turn", {"ab", ".c", ".."}, {{1, 3}, {2, 0}, {3, 0}, {4, 5}, {5, 6}, {6, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TinyBoard b(k.rows);
    EXPECT_EQ(game::refillplan(b.cells, b.size), k.expected);
  }
}

TEST(RefillPlan, ACrownFallsAndItsCellIsNotRefilled) {
  // A crown above an empty cell falls like any piece; a cell still flagged with a crown waits.
  TinyBoard b({"*", "."});
  // The flag is on piece and cell alike, yet cell 2 gets a new piece, because the crown leaves it
  // in the first step.
  b.piece(1, 2).eng = b.at(1, 2).eng = true;
  EXPECT_EQ(game::refillplan(b.cells, b.size), (std::vector<RefillStep>{{1, 2}, {2, 0}}));
  TinyBoard c({".", "."});
  // Cell 1 is empty but flagged, so it gets no step, and the empty cell above it is still filled.
  c.at(1, 1).eng = true;
  EXPECT_EQ(game::refillplan(c.cells, c.size), (std::vector<RefillStep>{{2, 0}}));
}

}  // namespace
