/*
 * Works out moves on plain cell numbers, without touching any display object. A swipe's two points
 * become a direction word, which then gives the target cell or the axis. The refill is planned on
 * a private copy of the board, so the cells passed in stay as they are and the caller carries out
 * the returned steps in order.
 */
#include "level/rules/play_rules.h"

#include <cmath>


namespace game {

std::string swipedirection(pf::Point start, pf::Point end) {
  const float dx = end.x - start.x, dy = end.y - start.y;
  if (std::fabs(dx) <= swipe::mindistance && std::fabs(dy) <= swipe::mindistance) return "";
  if (std::fabs(dx) > std::fabs(dy)) return start.x > end.x ? swipe::left : swipe::right;
  // Content y grows downward, so a release with the larger y is a swipe down.
  return start.y < end.y ? swipe::down : swipe::up;
}

// Cells are numbered upward within a column, and columns follow one another, so a sideways step is
// a whole column of rows. The result is not checked against the board: with 9 rows, left from cell
// 5 gives -4, and up from cell 9 gives 10, in the next column.
int swipetarget(int n, const std::string& direction, int rows) {
  if (direction == swipe::left) return n - rows;
  if (direction == swipe::right) return n + rows;
  if (direction == swipe::down) return n - 1;
  if (direction == swipe::up) return n + 1;
  return 0;
}

// Any word other than left or right, even an empty one, counts as vertical.
const std::string& swipeaxis(const std::string& direction) {
  return direction == swipe::left || direction == swipe::right ? swipe::horizontal : swipe::vertical;
}

// In a column of three with only cell 3 filled, the plan is {1, 3}, {2, 0}, {3, 0}.
std::vector<RefillStep> refillplan(const CellList& cells, BoardSize size) {
  // What the visit reads of each cell, updated as pieces move: the cell's id, hole and crown
  // flag, and the id and crown flag of the piece that stands on it.
  struct Slot {
    std::string id;
    bool hole = false;
    bool crown = false;
    std::string pieceid;
    bool piececrown = false;
  };
  // One slot more than there are cells, since cell numbers start at 1.
  std::vector<Slot> slots(static_cast<std::size_t>(cells.size() + 1));
  for (const BoardCell& c : cells) {
    Slot& s = slots[static_cast<std::size_t>(c.index)];
    s.id = c.ctypeid;
    s.hole = c.isBlackhole;
    s.crown = c.eng;
    if (const PieceRecord* p = c.candy.record()) {
      s.pieceid = p->ctypeid;
      s.piececrown = p->eng;
    }
  }
  auto slot = [&](int n) -> Slot& { return slots[static_cast<std::size_t>(n)]; };
  std::vector<RefillStep> plan;
  for (int i = 1; i <= cells.size(); ++i) {
    Slot& to = slot(i);
    // A cell with a crown flag but no id is left alone here, and the search below does not take it
    // as a source either.
    if (!to.id.empty() || to.hole || to.crown) continue;
    const int top = size.column(i) * size.rows;
    int from = 0;
    for (int j = i; j <= top && !from; ++j)
      if (!slot(j).id.empty() && !slot(j).hole) from = j;
    if (from) {
      Slot& f = slot(from);
      to.id = f.pieceid;
      to.crown = f.piececrown;
      to.pieceid = f.pieceid;
      to.piececrown = f.piececrown;
      // The emptied source has a higher number, so the loop reaches it later and fills it in turn.
      // Visiting the cells in another order would break this.
      f = Slot{};
    } else {
      // A new piece always brings a colour.
      to.id = to.pieceid = "new";
      to.crown = to.piececrown = false;
    }
    plan.push_back({i, from});
  }
  return plan;
}

}  // namespace game
