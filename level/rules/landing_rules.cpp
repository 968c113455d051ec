/*
 * Filters the board's cells through one shared plainness test to find where the falcon or the pest
 * may land, and works out a dynamite's fuse and light. The falcon's filter loosens step by step
 * while nothing is left, whereas the pest's simply comes back empty. Only the fuse draws on the
 * random source; the other results depend on their arguments alone.
 */
#include "level/rules/landing_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace game {

bool isplaincell(const BoardCell& cell) {
  if (cell.isBlackhole || cell.eng) return false;
  // The record is null once the piece is removed, so this must be tested before any flag is read.
  const PieceRecord* p = cell.candy.record();
  if (!p || p->procdel || !pieceid::iscolour(p->ctypeid)) return false;
  return p->special.empty() && !p->ismystery && !p->iskey && p->iskeyhole.empty() && !p->islock && p->ispest == 0 &&
         !p->isbear && !p->isegg && p->isworm == 0 && !p->bombtimer.active() && !p->istwirl && !p->isicing &&
         !p->isorb && !p->isorbkey;
}

std::vector<int> falconcandidates(const CellList& cells, const std::set<int>& exclude, const FalconInclude& include) {
  auto pick = [&](auto allowed) {
    std::vector<int> out;
    for (const BoardCell& c : cells)
      if (isplaincell(c) && allowed(c.index)) out.push_back(c.index);
    return out;
  };
  auto allowed = [&](int n) { return !exclude.count(n); };
  // An active include without cells matches nothing here, which leaves the choice to the next
  // pass.
  std::vector<int> out = pick([&](int n) { return allowed(n) && (!include.active || include.cells.count(n)); });
  if (out.empty()) out = pick(allowed);
  if (out.empty()) out = pick([](int) { return true; });
  return out;
}

std::vector<int> pestcandidates(const CellList& cells, const MatchCodes& codes, const std::vector<int>& crownexits) {
  std::vector<int> out;
  for (const BoardCell& c : cells) {
    // The plainness test comes first because it also proves that the record read after it exists.
    if (!isplaincell(c) || c.candy.record()->isparrot) continue;
    if (auto it = codes.find(c.index); it != codes.end() && ismarked(it->second)) continue;
    if (std::find(crownexits.begin(), crownexits.end(), c.index) != crownexits.end()) continue;
    out.push_back(c.index);
  }
  return out;
}

int bombseconds(bool hastimer, int expires, std::pair<int, int> range, pf::Random& random) {
  // With 12 seconds left and a range up to 20, the fuse is 13 / 2 = 6.
  if (hastimer && expires < range.second) return expires > 5 ? (expires + 1) / 2 : 5;
  return random.random(std::min(range.first, range.second), std::max(range.first, range.second));
}

int bomblight(int seconds) {
  // Adding 3 keeps the remainder within 0 to 2 for negative seconds too: -1 gives 2.
  switch (((seconds % 3) + 3) % 3) {
    case 1:
      return 1;
    case 2:
      return 2;
    default:
      return 3;
  }
}

pf::Color pestgaugecolour(const std::string& id) {
  if (id == "a") return {0, 0.09f, 1};
  if (id == "b") return {1, 1, 0.36f};
  if (id == "c") return {1, 0.3f, 0.02f};
  if (id == "d") return {0.74f, 0.18f, 0.18f};
  if (id == "e") return {0.76f, 0.12f, 0.61f};
  return {0.14f, 0.74f, 0.05f};
}

}  // namespace game
