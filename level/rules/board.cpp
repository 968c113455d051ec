/*
 * Works out from the cell grid which swipes are allowed, which cells a blast covers, where the
 * playable part of each row and column ends, and which colours a new piece should avoid. Cells are
 * numbered from 1 up each column, so a step of 1 stays in the column and a step of the row count
 * moves to the next one. The neighbour flags written by setswipeflags are read by several of the
 * exclusion tests, so they must be set first. The excluded ids then go to drawcolour, while
 * haslineofthree examines the board as it stands.
 */
#include "level/rules/board.h"

#include <algorithm>

#include "platform/random.h"

namespace game {

bool pieceid::iscolour(const std::string& id) {
  return std::find(colours.begin(), colours.end(), id) != colours.end();
}

// All cells are replaced, so no state survives a reset. A negative count gives an empty list, and
// numbering starts at 1, which leaves 0 free to mean no cell.
void CellList::reset(int count) {
  cells_.assign(static_cast<std::size_t>(std::max(count, 0)), BoardCell{});
  for (int n = 1; n <= size(); ++n) at(n).index = n;
}

// The test is one-sided: n is the cell swiped from, m the one swiped to. A net or a gold frame
// blocks either side, but a crate, icing or scarab is tested only on m; onpiecetouch turns away a
// swipe that starts on one.
bool canswipebetween(const BoardCell& n, const BoardCell& m) {
  if (m.isBlackhole) return false;
  if (m.istwirl || m.isicing || m.islock || m.isworm != 0 || !m.iskeyhole.empty()) return false;
  if (n.islock || !n.iskeyhole.empty()) return false;
  return true;
}

void setswipeflags(CellList& cells, BoardSize size) {
  const int R = size.rows;
  for (int c = 1; c <= size.columns; ++c) {
    for (int r = 1; r <= R; ++r) {
      BoardCell* cell = cells.find(size.cell(c, r));
      if (!cell) continue;
      cell->has_left = c > 1;
      cell->has_right = c < size.columns;
      cell->has_down = r > 1;
      cell->has_up = r < R;
      const int n = cell->index;
      auto test = [&](bool exists, int m) {
        // The arithmetic alone would cross columns: with 9 rows, cell 9 plus 1 is cell 10, the
        // bottom of the next column. The exists flag rules that out.
        const BoardCell* other = exists ? cells.find(m) : nullptr;
        return other && canswipebetween(*cell, *other);
      };
      cell->canswipe_left = test(cell->has_left, n - R);
      cell->canswipe_right = test(cell->has_right, n + R);
      cell->canswipe_down = test(cell->has_down, n - 1);
      cell->canswipe_up = test(cell->has_up, n + 1);
    }
  }
}

std::vector<int> blastarea(int n, BoardSize size) {
  std::vector<int> out;
  if (!size.valid(n)) return out;
  // Zero comes first, so n heads the list. The area is up to 7 by 7 cells, 49 in all; in a corner
  // of a large board only the offsets 0 to 3 remain each way, which leaves 16.
  static constexpr int offsets[] = {0, -1, -2, -3, 1, 2, 3};
  const int c = size.column(n), r = size.row(n);
  for (int dc : offsets) {
    for (int dr : offsets) {
      if (int m = size.cell(c + dc, r + dr)) out.push_back(m);
    }
  }
  return out;
}

BoardEdges setedges(const CellList& cells, BoardSize size) {
  BoardEdges out;
  out.edges.assign(static_cast<std::size_t>(size.count()), CellEdges{});
  auto playable = [&](int n) {
    const BoardCell* cell = cells.find(n);
    return cell && !cell->isBlackhole;
  };
  auto edge = [&](int n) -> CellEdges& { return out.edges[static_cast<std::size_t>(n - 1)]; };
  for (int c = 1; c <= size.columns; ++c) {
    // Zero stands for no playable cell. Such a column adds nothing to out.bottom, and its cells
    // keep 0 as their top and bottom. Holes between the two ends do not matter.
    int top = 0, bottom = 0;
    for (int r = size.rows; r >= 1 && !top; --r)
      if (playable(size.cell(c, r))) top = size.cell(c, r);
    for (int r = 1; r <= size.rows && !bottom; ++r)
      if (playable(size.cell(c, r))) bottom = size.cell(c, r);
    if (bottom) out.bottom.push_back(bottom);
    for (int r = 1; r <= size.rows; ++r) {
      edge(size.cell(c, r)).top = top;
      edge(size.cell(c, r)).bottom = bottom;
    }
  }
  for (int r = 1; r <= size.rows; ++r) {
    int left = 0, right = 0;
    for (int c = 1; c <= size.columns; ++c) {
      if (!playable(size.cell(c, r))) continue;
      // The first playable cell stays as left while right moves on to the last: in a row of five
      // with holes at both ends, they are the cells in columns 2 and 4.
      if (!left) left = size.cell(c, r);
      right = size.cell(c, r);
    }
    for (int c = 1; c <= size.columns; ++c) {
      edge(size.cell(c, r)).left = left;
      edge(size.cell(c, r)).right = right;
    }
  }
  return out;
}

namespace {

// Piece ids of two cells that would, with the cell between or beside them, make a line.
std::string samepair(const CellList& cells, int a, int b) {
  const std::string& id = cells.id(a);
  // A missing cell or two different ids give the empty id, and so do two cells that are both
  // empty.
  return (cells.has(a) && cells.has(b) && id == cells.id(b)) ? id : pieceid::empty;
}

bool flag(const CellList& cells, int n, bool BoardCell::*f) {
  const BoardCell* cell = cells.find(n);
  return cell && cell->*f;
}

}  // namespace

std::string excludedown(const CellList& cells, int i, int rows) {
  return flag(cells, i, &BoardCell::canlookdown) ? samepair(cells, i - 1, i - 2) : pieceid::empty;
}

std::string excludeup(const CellList& cells, int i, int rows) {
  // Both cells need a neighbour above. With 9 rows, cell 8 has one but cell 9 does not, so the
  // pair 9 and 10, which spans two columns, is never compared.
  return flag(cells, i, &BoardCell::has_up) && flag(cells, i + 1, &BoardCell::has_up) ? samepair(cells, i + 1, i + 2)
                                                                                       : pieceid::empty;
}

std::string excludeupdown(const CellList& cells, int i, int rows) {
  return flag(cells, i, &BoardCell::has_up) && flag(cells, i, &BoardCell::has_down) ? samepair(cells, i + 1, i - 1)
                                                                                    : pieceid::empty;
}

std::string excludeleft(const CellList& cells, int i, int rows) {
  return flag(cells, i, &BoardCell::canlookleft) ? samepair(cells, i - rows, i - 2 * rows) : pieceid::empty;
}

std::string excluderight(const CellList& cells, int i, int rows) {
  return flag(cells, i, &BoardCell::has_right) && flag(cells, i + rows, &BoardCell::has_right)
             ? samepair(cells, i + rows, i + 2 * rows)
             : pieceid::empty;
}

std::string excludeleftright(const CellList& cells, int i, int rows) {
  return flag(cells, i, &BoardCell::has_right) && flag(cells, i, &BoardCell::has_left)
             ? samepair(cells, i + rows, i - rows)
             : pieceid::empty;
}

std::array<std::string, 6> exclusions(const CellList& cells, int i, int rows) {
  return {excludedown(cells, i, rows),  excludeup(cells, i, rows),    excludeupdown(cells, i, rows),
          excludeleft(cells, i, rows), excluderight(cells, i, rows), excludeleftright(cells, i, rows)};
}

std::string drawcolour(pf::Random& random, const std::array<std::string, 6>& excluded, bool ignorerule) {
  auto isexcluded = [&](const std::string& c) {
    return std::find(excluded.begin(), excluded.end(), c) != excluded.end();
  };
  // The six tests name at most four colours; should a board ever exclude all six, the
  // draw takes what it gets rather than looping for ever.
  const bool allexcluded = std::all_of(pieceid::colours.begin(), pieceid::colours.end(), isexcluded);
  for (;;) {
    // The draw runs from 1 to 6 and is shifted to an index from 0. An excluded colour is simply
    // drawn again, which leaves the remaining ones equally likely.
    const std::string& c = pieceid::colours[static_cast<std::size_t>(random.random(6) - 1)];
    if (ignorerule || allexcluded || !isexcluded(c)) return c;
  }
}

bool haslineofthree(const CellList& cells, BoardSize size) {
  auto same3 = [&](int a, int b, int c) {
    // A cell number of 0 is off the board and ends the test. Three equal ids that are not colours
    // do not count as a line.
    return a && b && c && pieceid::iscolour(cells.id(a)) && cells.id(a) == cells.id(b) && cells.id(b) == cells.id(c);
  };
  for (int c = 1; c <= size.columns; ++c) {
    for (int r = 1; r <= size.rows; ++r) {
      // Looking only up and to the right is enough, as a line is found from its lowest or leftmost
      // cell.
      if (same3(size.cell(c, r), size.cell(c, r + 1), size.cell(c, r + 2))) return true;
      if (same3(size.cell(c, r), size.cell(c + 1, r), size.cell(c + 2, r))) return true;
    }
  }
  return false;
}

}  // namespace game
