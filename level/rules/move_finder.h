// Which swaps do something, without the display: the special pairs that fire together when
// swapped, and the search for a swap that makes a line of three or fires such a pair. The
// same search gives the hint and tells a board without moves, which is then reshuffled.
#pragma once

#include <string>
#include <vector>

#include "level/rules/board.h"

namespace game {

// The pairs of pieces that fire at once when swapped together, in the order they are tested.
enum class Combo {
  none,
  lines,        // line piece with line piece
  triplecross,  // line or wrapper with an opened gold frame or the last orb key, and the like
  wrappers,     // wrapper with wrapper
  bombs,        // colour bomb with colour bomb
  bombline,     // colour bomb with a line piece
  bombwrapper,  // colour bomb with a wrapper
  bombplain,    // colour bomb with any other piece of a colour
};

// The combo two neighbouring cells make when their pieces are swapped, read from the cells'
// own codes and flags (the order of the two does not matter). A colour bomb with a crown, a
// mystery box, a closed gold frame or an orb is no combo.
Combo combopair(const BoardCell& a, const BoardCell& b);

// The directions of a swap, in the order the search tries them.
enum class Way { right, down, left, up };

// One swap the search found: the cell of the piece to move, the way it moves, and the hint
// cells (the partners of the swap and, last, the moving cell).
struct FoundMove {
  int cell = 0;
  Way way = Way::right;
  std::vector<int> hint;
  bool operator==(const FoundMove&) const = default;
};

// The first swap, walking the cells in number order and each cell's ways in the order right,
// down, left, up, that fires a special pair or makes a line of three; each swap is judged
// from the few cells around it. Empty hint cells when the board has no move.
FoundMove findmove(const CellList& cells, BoardSize size);

// Every such swap, in the same order (each cell's ways may give several).
std::vector<FoundMove> listmoves(const CellList& cells, BoardSize size);

}  // namespace game
