// A small board without a display: cells and loose pieces drawn from a picture, for the
// rules of marking and refilling that run without a level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "level/rules/board.h"
#include "level/rules/marking.h"

namespace leveltest {

struct TinyBoard {
  game::BoardSize size;
  game::CellList cells;
  game::MatchCodes codes;
  std::vector<std::shared_ptr<game::PieceRecord>> pieces;  // bare records: no display

  // One string per row, top row first, one character per column: a piece id, '-' a hole
  // (which keeps an invisible piece), '.' an empty cell without a piece.
  explicit TinyBoard(const std::vector<std::string>& rows) {
    size = {static_cast<int>(rows.front().size()), static_cast<int>(rows.size())};
    cells.reset(size.count());
    for (int r = 1; r <= size.rows; ++r)
      for (int c = 1; c <= size.columns; ++c) {
        const char ch = rows[static_cast<std::size_t>(size.rows - r)][static_cast<std::size_t>(c - 1)];
        game::BoardCell& cell = at(c, r);
        if (ch == '.') continue;
        cell.ctypeid = std::string(1, ch);
        cell.isBlackhole = ch == '-';
        auto p = std::make_shared<game::PieceRecord>();
        p->ctypeid = cell.ctypeid;
        p->index = cell.index;
        cell.candy = game::PieceRef(p);
        pieces.push_back(std::move(p));
      }
    game::setswipeflags(cells, size);
  }

  int n(int c, int r) const { return size.cell(c, r); }
  game::BoardCell& at(int c, int r) { return cells.at(size.cell(c, r)); }
  game::PieceRecord& piece(int c, int r) { return *at(c, r).candy.record(); }
  game::MarkBoard mark() { return game::MarkBoard{cells, size, codes}; }
  // The code of a cell, "none" when it has no entry.
  std::string code(int c, int r) const {
    auto it = codes.find(size.cell(c, r));
    return it == codes.end() ? "none" : it->second;
  }

  // Makes the piece on (c, r) a special: the code on piece and cell.
  game::PieceRecord& special(int c, int r, const std::string& code, const std::string& direction = "") {
    game::PieceRecord& p = piece(c, r);
    p.special = code;
    p.direction = direction;
    at(c, r).special = code;
    return p;
  }
};

}  // namespace leveltest
