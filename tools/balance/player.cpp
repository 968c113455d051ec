/*
 * Values each legal swap on a copy of the board and picks one near the top of the ranking. A Judge
 * is built per choice and reads the level's open objectives once; its swap method trades the two
 * pieces on the copy, then either prices a special pair by its reach or follows the matched cells
 * through detonations and blockers. Both ways end in cleared, which gives the worth of a single
 * cell. Values are in arbitrary points, so only their proportions matter. The random generator
 * lives in Player and is shared by choosing and thinking time, so a seeded game repeats only if
 * the calls come in the same order.
 */
#include "tools/balance/player.h"

#include <algorithm>
#include <set>
#include <utility>

#include "level/play/level.h"
#include "level/rules/marking.h"
#include "level/play/pieces.h"

namespace balance {

using game::BoardCell;
using game::CellList;

namespace {

// What the level still asks for, read once per choice.
struct Wants {
  // Each flag is true while that objective is unfinished, and cleared, blockerhits and others
  // raise their values by it.
  bool pulp = false, nets = false, scarabs = false, crowns = false, keys = false, falcon = false, orbs = false;
  bool score = false;
};

// The score counts as wanted only while the level has a target and the points so far are below it;
// once reached, a cleared cell falls back from 2 points to 1.
Wants wants(game::Level& level) {
  const game::LevelStatus& s = level.getlevelstatus();
  const game::CurrentLevel& cur = level.currentlevel();
  Wants w;
  w.pulp = s.jellynumber > 0;
  w.nets = cur.netnumber > 0;
  w.scarabs = s.wormnumber.value_or(0) > 0;
  w.crowns = !cur.ing.empty();
  w.keys = s.keyholecount > 0;
  w.falcon = s.parrotcount > 0;
  w.orbs = s.orbcount > 0;
  w.score = s.hasscorecap && s.scorebuffer < cur.scorecap;
  return w;
}

// Cells are numbered upward within a column and column after column. On a board of 9 rows the
// right neighbour of cell 5 is 14 and the one above it is 6. The result may lie off the board, so
// the caller has to check it.
int stepof(game::Way w, int rows) {
  switch (w) {
    case game::Way::right: return rows;
    case game::Way::down: return -1;
    case game::Way::left: return -rows;
    case game::Way::up: return 1;
  }
  return 0;
}

// A piece counts while its bomb timer is active; a cell without a piece doesn't.
bool isdynamite(const BoardCell& c) {
  const game::CandyPiece* p = c.candy.get();
  return p && p->bombtimer.active();
}

// Keeps a reference to the level, so it must not outlive it, and its objectives and weights are
// those at construction. Build a new one after each move.
class Judge {
 public:
  Judge(game::Level& level) : level_(level), size_(level.boardsize()), want_(wants(level)) {
    // The last few cells of dark pulp and the last crowns draw the eye: the fewer are left,
    // the more each is worth.
    int pulpcells = 0, crowns = 0;
    for (const BoardCell& c : level.cells()) {
      if (game::JellyTile* t = level.tile(c.index); t && t->jelly() && t->jelly()->set > 0 && !c.isBlackhole) ++pulpcells;
      if (c.eng) ++crowns;
    }
    // One dark cell left is worth 6 + 24 = 30 and 24 of them 7 each; a single crown is worth 15,
    // five of them 7 each. The lower bound of 1 avoids dividing by zero when there are none.
    pulpworth_ = 6 + 24.0 / std::max(1, pulpcells);
    crownworth_ = 5 + 10.0 / std::max(1, crowns);
  }

  // A cell of `board` (the board after the swap) cleared: what that brings.
  double cleared(const CellList& board, int n) const {
    const BoardCell& c = board.at(n);
    if (c.isBlackhole) return 0;
    // The additions stack, so a cell that holds several things at once earns the sum of them.
    double v = want_.score ? 2 : 1;
    if (game::JellyTile* t = level_.tile(n); t && t->jelly() && t->jelly()->set > 0) v += pulpworth_ + t->jelly()->set;
    if (c.islock) v += 6;
    if (c.isparrot) v += 12;
    if (c.iskey) v += 15;
    if (c.special == game::specialcode::goldframe) v += 40;
    if (c.isorbkey) v += 9;
    if (c.isbear) v += 9;
    if (c.isegg) v += 9;
    if (c.ispest > 0) v += 5;
    if (c.ismystery) v += 2;
    if (isdynamite(c)) {
      const double secs = c.candy ? c.candy->bombvalue : 60;
      // The less time the bomb has left, the more it draws: 5 left adds 5 + 20 = 25, while 25 or
      // more adds just 5.
      v += 5 + std::max(0.0, 25 - secs);
    }
    if (want_.crowns) {
      // Every crown above the cell comes one step nearer its exit.
      const int column = size_.column(n);
      for (int r = size_.row(n) + 1; r <= size_.rows; ++r)
        if (board.at(size_.cell(column, r)).eng) v += crownworth_;
    }
    return v;
  }

  // Returns -1 for a swap that leaves the board, which choose takes as a sign to drop it. Other
  // swaps get the sum of the specials made, the cells cleared, the blockers hit and a small bonus
  // for height.
  double swap(const game::FoundMove& m) const {
    const CellList& cells = level_.cells();
    const int a = m.cell, b = m.cell + stepof(m.way, size_.rows);
    if (!cells.has(a) || !cells.has(b)) return -1;
    CellList board = cells;
    BoardCell& ca = board.at(a);
    BoardCell& cb = board.at(b);
    // Only the piece changes places. What belongs to the cell itself stays where it is, so the two
    // cells can't simply be swapped whole.
    std::swap(static_cast<game::PieceKind&>(ca), static_cast<game::PieceKind&>(cb));
    std::swap(ca.ctypeid, cb.ctypeid);
    std::swap(ca.candy, cb.candy);

    // The pair is looked up on the untouched cells, while its worth is counted on the board after
    // the swap. A special pair skips the line analysis below.
    const game::Combo combo = game::combopair(cells.at(a), cells.at(b));
    if (combo != game::Combo::none) return comboworth(board, combo, a, b);

    // The analysis gets the board itself, and everything after it is judged on this copy taken
    // beforehand.
    const CellList before = board;
    ca.currentmove = cb.currentmove = true;
    const game::BoardAnalysis an = game::analyseboard(board, size_, level_.colourtable(), false);
    double v = 0;
    // marked holds all cells that go, plain those that clear without leaving a special code
    // behind. Only the plain ones hit the blockers beside them.
    std::set<int> marked, plain;
    for (const auto& [n, code] : an.codes) {
      if (!game::Level::ismarked(code)) continue;
      marked.insert(n);
      if (code == "x") plain.insert(n);
      else if (code == "1") v += 7;
      else if (code == "L") v += 10;
      else if (code == "w") v += 16;
    }
    // Must run before the two sums below, because it adds the cells reached by blasts to both
    // sets.
    v += detonate(before, marked, plain);
    for (int n : marked) v += cleared(before, n);
    v += blockerhits(before, plain);
    // Low swaps leave more of the board to fall and chain.
    v += 0.6 * (size_.rows - size_.row(std::min(a, b))) / size_.rows;
    return v;
  }

  // The specials among the marked cells go off, and those they reach, until none is left;
  // the cells they take join `marked` (and `plain`). This reads the board only: the
  // player must never change a piece.
  double detonate(const CellList& board, std::set<int>& marked, std::set<int>& plain) const {
    double v = 0;
    std::set<int> fired;
    auto take = [&](int k, std::vector<int>& next) {
      // A cell number of 0 means the position lies off the board, so the loops below may reach
      // past the edges.
      if (!k || !board.has(k) || !game::isblastable(board, k)) return;
      const BoardCell& c = board.at(k);
      // Blockers stop here and don't join the marked cells; blockerhits values those beside plain
      // cells.
      if (c.isicing || c.istwirl || c.isworm) return;
      if (marked.insert(k).second) plain.insert(k);
      next.push_back(k);
    };
    std::vector<int> todo(marked.begin(), marked.end());
    while (!todo.empty()) {
      std::vector<int> next;
      for (int n : todo) {
        const BoardCell& c = board.at(n);
        const std::string& sp = c.special;
        if (sp.empty() || sp == game::specialcode::colourbomb || !fired.insert(n).second) continue;
        const int col = size_.column(n), row = size_.row(n);
        const game::CandyPiece* p = c.candy.get();
        const bool rowblast = sp == game::specialcode::line && p && p->direction == "horizontal";
        const bool colblast = sp == game::specialcode::line && !rowblast;
        const bool both = sp == game::specialcode::goldframe || sp == game::specialcode::five;
        if (rowblast || both)
          for (int k = 1; k <= size_.columns; ++k) take(size_.cell(k, row), next);
        if (colblast || both)
          for (int k = 1; k <= size_.rows; ++k) take(size_.cell(col, k), next);
        if (sp == game::specialcode::wrapper || sp == game::specialcode::spentwrapper || both)
          for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) take(size_.cell(col + dc, row + dr), next);
        if (sp == game::specialcode::wrapper) v += 4;  // its second blast, a pass later
        if (sp == game::specialcode::goldframe) v += 30;
      }
      todo = std::move(next);
    }
    return v;
  }

  // Crates, icing and scarabs beside the plainly cleared cells, each hit once.
  double blockerhits(const CellList& board, const std::set<int>& plain) const {
    // A set, so that a crate touching three cleared cells counts 9 points once, not 27, while pulp
    // is wanted.
    std::set<int> hit;
    for (int n : plain) {
      const BoardCell& c = board.at(n);
      if (c.istwirl || c.isicing || c.isworm) continue;
      const int col = size_.column(n), row = size_.row(n);
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) {
          const int k = size_.cell(col + dc, row + dr);
          if (!k || k == n) continue;
          const BoardCell& t = board.at(k);
          if (t.istwirl || t.isicing || t.isworm) hit.insert(k);
        }
    }
    double v = 0;
    for (int k : hit) {
      const BoardCell& t = board.at(k);
      v += t.istwirl ? (want_.pulp ? 9 : 2) : t.isicing ? 2 : 8;
    }
    return v;
  }

 private:
  // A special pair fired: the cells its blasts reach, roughly, each cleared.
  double comboworth(const CellList& board, game::Combo combo, int a, int b) const {
    // Reached cells are collected in a set because the bands cross. On a 9 by 9 board, band(0)
    // covers one row and one column, 17 cells, and band(1) three of each, 45 cells. The centre is
    // b, the cell the piece was moved to.
    std::set<int> reach;
    const int tc = size_.column(b), tr = size_.row(b);
    auto band = [&](int halfwidth) {
      for (int d = -halfwidth; d <= halfwidth; ++d)
        for (int k = 1; k <= std::max(size_.rows, size_.columns); ++k) {
          if (int n = size_.cell(tc + d, k)) reach.insert(n);
          if (int n = size_.cell(k, tr + d)) reach.insert(n);
        }
    };
    double bonus = 20;
    switch (combo) {
      case game::Combo::lines: band(0); break;
      case game::Combo::triplecross: band(1); bonus = 25; break;
      case game::Combo::wrappers:
        for (int dc = -2; dc <= 2; ++dc)
          for (int dr = -2; dr <= 2; ++dr)
            if (int n = size_.cell(tc + dc, tr + dr)) reach.insert(n);
        bonus = 25;
        break;
      case game::Combo::bombs:
        for (int n = 1; n <= size_.count(); ++n) reach.insert(n);
        bonus = 40;
        break;
      case game::Combo::bombline:
      case game::Combo::bombwrapper:
      case game::Combo::bombplain: {
        // The bomb has the type "z", and the swap may have put it at either cell. The partner's
        // type decides which cells are reached.
        const BoardCell& other = board.at(a).ctypeid == "z" ? board.at(b) : board.at(a);
        for (const BoardCell& c : board)
          if (c.ctypeid == other.ctypeid) reach.insert(c.index);
        bonus = combo == game::Combo::bombplain ? 10 : 35;
        break;
      }
      case game::Combo::none: return 0;
    }
    double v = bonus;
    for (int n : reach) v += cleared(board, n);
    return v;
  }

  game::Level& level_;
  game::BoardSize size_;
  Wants want_;
  double pulpworth_ = 6, crownworth_ = 5;
};

}  // namespace

// Builds a fresh Judge for each call and adds no noise, so the result is the plain value that
// choose starts from.
double Player::judge(game::Level& level, const game::FoundMove& move) { return Judge(level).swap(move); }

std::optional<Choice> Player::choose(game::Level& level) {
  const std::vector<game::FoundMove> moves = game::listmoves(level.cells(), level.boardsize());
  if (moves.empty()) return std::nullopt;
  Judge judge(level);
  // Up to 2 points of noise reorder swaps of nearly equal worth but leave clear differences
  // standing: 30 still beats 20.
  std::uniform_real_distribution<double> noise(0, 2);
  std::vector<Choice> ranked;
  ranked.reserve(moves.size());
  for (const game::FoundMove& m : moves) {
    const double v = judge.swap(m);
    if (v >= 0) ranked.push_back({m, v + noise(rng_)});
  }
  if (ranked.empty()) return std::nullopt;
  std::stable_sort(ranked.begin(), ranked.end(), [](const Choice& x, const Choice& y) { return x.value > y.value; });
  // A person mostly sees the best swap, sometimes settles for the second or third.
  std::uniform_real_distribution<double> pick(0, 1);
  const double p = pick(rng_);
  // The best is taken in 75 of 100 cases, the second in 15, the third in 10. With fewer candidates
  // the index is cut to the last one.
  std::size_t k = p < 0.75 ? 0 : p < 0.9 ? 1 : 2;
  return ranked[std::min(k, ranked.size() - 1)];
}

double Player::thinkms() {
  std::uniform_real_distribution<double> d(1000, 2500);
  return d(rng_);
}

}  // namespace balance
