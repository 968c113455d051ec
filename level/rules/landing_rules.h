// Rules of the collectibles and the timed hazards that need no display: which cells the
// falcon and the pest may land on, the fuse a new dynamite gets, the dynamite's light and
// the colour of the pest's gauge.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "level/rules/board.h"
#include "level/rules/marking.h"
#include "platform/geometry.h"

namespace pf {
class Random;
}

namespace game {

// Cells where the falcon prefers to land; `active` is true whenever the level has a falcon,
// also when it names no preferred cell.
struct FalconInclude {
  std::set<int> cells;
  bool active = false;
  bool operator==(const FalconInclude&) const = default;
};

// A cell the falcon may land on: no hole, no crown, a piece that is in place (not being
// removed) and carries no special and no blocker, collectible or hazard of any kind.
bool isplaincell(const BoardCell& cell);

// The falcon's landing candidates in cell order: the plain cells that are not excluded and,
// while `include` is active, are among its cells; failing that every plain cell that is not
// excluded; failing that every plain cell. Empty when no cell is plain.
std::vector<int> falconcandidates(const CellList& cells, const std::set<int>& exclude, const FalconInclude& include);

// The pest's landing candidates in cell order: plain cells without the falcon and without a
// mark of the current match pass; on a level with crowns (`crownexits` not empty) the
// columns' exits are no candidates either.
std::vector<int> pestcandidates(const CellList& cells, const MatchCodes& codes, const std::vector<int>& crownexits);

// The fuse of a new dynamite in whole seconds. On a level with a clock whose time left is
// below the top of the range: half the time left rounded up, or 5 when 5 or fewer seconds
// are left; otherwise a whole number drawn from the range.
int bombseconds(bool hastimer, int expires, std::pair<int, int> range, pf::Random& random);

// Which of the dynamite's three dots shows at so many seconds left: 1 the red (top), 2 the
// green, 3 the yellow (bottom).
int bomblight(int seconds);

// The colour of the pest's gauge on a piece of a colour id.
pf::Color pestgaugecolour(const std::string& id);

}  // namespace game
