// Rules of a move that need no display: which way a swipe goes, and where every piece goes
// when the board refills.
#pragma once

#include <string>
#include <vector>

#include "level/rules/board.h"
#include "platform/geometry.h"

namespace game {

// Swipe directions.
namespace swipe {
inline const std::string left = "left", right = "right", down = "down", up = "up";
// The axes that `lastdirection` holds.
inline const std::string horizontal = "horizontal", vertical = "vertical";
// A swipe must move more than this in one direction to count.
inline constexpr float mindistance = 10;
}  // namespace swipe

// The direction of a swipe from its press to its release in content pixels, or "" when it
// moved 10 pixels or less both ways. A tie between the axes counts as vertical.
std::string swipedirection(pf::Point start, pf::Point end);
// The cell a swipe from cell n goes to (0 for an unknown direction).
int swipetarget(int n, const std::string& direction, int rows);
// "horizontal" for left and right, "vertical" for down and up.
const std::string& swipeaxis(const std::string& direction);

// One step of a refill: the piece of cell `from` falls into cell `to`, or, with `from` 0, a new
// piece drops into `to` from above the board.
struct RefillStep {
  int to = 0;
  int from = 0;
  bool operator==(const RefillStep&) const = default;
};

// The refill, visiting the cells in number order: an empty cell (no id, no hole, no crown
// flag) takes the nearest piece above it in its column, passing over holes; with none left
// above, a new piece. What a cell holds after a fall is its piece's id and crown flag.
std::vector<RefillStep> refillplan(const CellList& cells, BoardSize size);

}  // namespace game
