#include "level/rules/move_finder.h"

#include <array>
#include <utility>

namespace game {

Combo combopair(const BoardCell& a, const BoardCell& b) {
  const std::string& s = a.special;
  const std::string& t = b.special;
  auto pair = [&](const std::string& x, const std::string& y) { return (s == x && t == y) || (s == y && t == x); };
  using namespace specialcode;
  if (pair(line, line)) return Combo::lines;
  static const std::array<std::pair<std::string, std::string>, 8> crosses{{{line, wrapper},
                                                                           {line, goldframe},
                                                                           {line, five},
                                                                           {wrapper, goldframe},
                                                                           {wrapper, five},
                                                                           {colourbomb, goldframe},
                                                                           {colourbomb, five},
                                                                           {goldframe, five}}};
  for (const auto& [x, y] : crosses)
    if (pair(x, y)) return Combo::triplecross;
  if (pair(wrapper, wrapper)) return Combo::wrappers;
  if (pair(colourbomb, colourbomb)) return Combo::bombs;
  if (pair(colourbomb, line)) return Combo::bombline;
  if (pair(colourbomb, wrapper)) return Combo::bombwrapper;
  if (s != colourbomb && t != colourbomb) return Combo::none;
  // A bomb takes a colour only from a piece that has one and stands free.
  auto held = [](const BoardCell& c) { return c.eng || c.ismystery || !c.iskeyhole.empty() || c.isorb; };
  const BoardCell& other = s == colourbomb ? b : a;
  if (held(a) || held(b) || !pieceid::iscolour(other.ctypeid)) return Combo::none;
  return Combo::bombplain;
}

namespace {

int stepof(Way w, int rows) {
  switch (w) {
    case Way::right: return rows;
    case Way::down: return -1;
    case Way::left: return -rows;
    case Way::up: return 1;
  }
  return 0;
}

bool has(const BoardCell& c, Way w) {
  switch (w) {
    case Way::right: return c.has_right;
    case Way::down: return c.has_down;
    case Way::left: return c.has_left;
    case Way::up: return c.has_up;
  }
  return false;
}

bool canswipe(const BoardCell& c, Way w) {
  switch (w) {
    case Way::right: return c.canswipe_right;
    case Way::down: return c.canswipe_down;
    case Way::left: return c.canswipe_left;
    case Way::up: return c.canswipe_up;
  }
  return false;
}

// One probe: two partners in a line beyond the cell moved into (both steps `first`), or one
// on each side of it (`first` above or left, `second` below or right).
struct Probe {
  Way first, second;
  bool sides;
};
using Probes = std::array<Probe, 4>;

constexpr Probe twoalong(Way w) { return {w, w, false}; }
constexpr Probe sides(Way before, Way after) { return {before, after, true}; }

const Probes& probesof(Way w) {
  using enum Way;
  static const std::array<Probes, 4> table{{
      {twoalong(right), twoalong(up), twoalong(down), sides(up, down)},
      {twoalong(down), twoalong(left), twoalong(right), sides(left, right)},
      {twoalong(left), twoalong(up), twoalong(down), sides(up, down)},
      {twoalong(up), twoalong(left), twoalong(right), sides(left, right)},
  }};
  return table[static_cast<std::size_t>(w)];
}

bool isspecialmover(const std::string& s) {
  using namespace specialcode;
  return s == line || s == wrapper || s == goldframe || s == five || s == colourbomb;
}

// Judges the swap of cell i one cell toward w; on a hit, `hint` holds the hint cells.
bool tryswap(const CellList& cells, int rows, const BoardCell& i, Way w, std::vector<int>& hint) {
  hint.clear();
  if (!canswipe(i, w)) return false;
  const BoardCell* t = cells.find(i.index + stepof(w, rows));
  if (!t) return false;
  // A pair of specials fires whatever stands around it, but only as a pair that does fire.
  if (isspecialmover(i.special) && combopair(i, *t) != Combo::none) {
    hint = {t->index, i.index};
    return true;
  }
  // A line needs a colour: a colour bomb or an empty cell lined up with its like makes none.
  const std::string& c = i.ctypeid;
  if (!pieceid::iscolour(c) || !t->iskeyhole.empty()) return false;
  auto partner = [&](const BoardCell& from, Way way) -> const BoardCell* {
    return has(from, way) ? cells.find(from.index + stepof(way, rows)) : nullptr;
  };
  auto matches = [&](const BoardCell& p) { return p.ctypeid == c && p.iskeyhole.empty(); };
  for (const Probe& probe : probesof(w)) {
    hint.clear();
    const BoardCell* p1 = partner(*t, probe.first);
    if (!p1) continue;
    hint.push_back(p1->index);
    if (!matches(*p1)) continue;
    const BoardCell* p2 = probe.sides ? partner(*t, probe.second) : partner(*p1, probe.second);
    if (!p2) continue;
    hint.push_back(p2->index);
    if (!matches(*p2)) continue;
    hint.push_back(i.index);
    return true;
  }
  hint.clear();
  return false;
}

// A cell takes part when it holds a colour, a colour bomb, or nothing yet.
bool takespart(const BoardCell& c) {
  return c.ctypeid.empty() || c.ctypeid == pieceid::colourbomb || pieceid::iscolour(c.ctypeid);
}

constexpr std::array<Way, 4> kWays{Way::right, Way::down, Way::left, Way::up};

template <class Found>
void walk(const CellList& cells, BoardSize size, Found found) {
  std::vector<int> hint;
  for (const BoardCell& c : cells) {
    if (!takespart(c)) continue;
    for (Way w : kWays)
      if (tryswap(cells, size.rows, c, w, hint) && !found(FoundMove{c.index, w, hint})) return;
  }
}

}  // namespace

FoundMove findmove(const CellList& cells, BoardSize size) {
  FoundMove first;
  walk(cells, size, [&](FoundMove m) {
    first = std::move(m);
    return false;
  });
  return first;
}

std::vector<FoundMove> listmoves(const CellList& cells, BoardSize size) {
  std::vector<FoundMove> all;
  walk(cells, size, [&](FoundMove m) {
    all.push_back(std::move(m));
    return true;
  });
  return all;
}

}  // namespace game
