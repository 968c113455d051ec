// A level ready for play on the virtual clock, with its board painted cell by cell: level 5 in
// the middle mode (holes in the corners and atop column 3, under the HUD), its jelly taken off, every other cell a
// background of three colours that holds no line, and the sound catalogue loaded so that
// the recording audio back end shows what played.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/keysound.h"
#include "level/play/level.h"
#include "level/play/level_json.h"
#include "platform/audio.h"
#include "world.h"

namespace leveltest {

// The swaps that make a line of three: pairs of neighbouring cells (the lower or left one
// first) whose first piece takes touches, found by trying every swap on the cells' ids.
inline std::vector<std::pair<int, int>> possiblemoves(game::Level& level) {
  std::vector<std::pair<int, int>> moves;
  game::CellList& cells = level.cells();
  const game::BoardSize size = level.boardsize();
  for (game::BoardCell& a : cells) {
    const game::CandyPiece* piece = a.candy.get();
    if (a.isBlackhole || !piece || !piece->hasbutton) continue;
    for (auto [can, other] : {std::pair{a.canswipe_right, a.index + size.rows}, std::pair{a.canswipe_up, a.index + 1}}) {
      if (!can || !cells.has(other)) continue;
      game::BoardCell& b = cells.at(other);
      if (b.isBlackhole) continue;
      std::swap(a.ctypeid, b.ctypeid);
      if (game::haslineofthree(cells, size)) moves.push_back({a.index, other});
      std::swap(a.ctypeid, b.ctypeid);
    }
  }
  return moves;
}

// The board's pieces at one moment, held by weak handles. A piece removed since then reads as
// gone, so a new piece made later never passes for it, even where it reuses the old one's memory.
struct PieceSnapshot {
  std::map<int, pf::Ref<game::CandyPiece>> bycell;
  explicit PieceSnapshot(game::Level& level) {
    for (game::BoardCell& c : level.cells()) bycell[c.index] = c.candy.ref();
  }
  // The piece that was on the cell, if it still exists.
  game::CandyPiece* at(int cell) const {
    auto it = bycell.find(cell);
    return it == bycell.end() ? nullptr : it->second.get();
  }
  // Whether p is one of the pieces of that moment that still exist.
  bool holds(const game::CandyPiece* p) const {
    if (!p) return false;
    for (const auto& [cell, ref] : bycell)
      if (ref.get() == p) return true;
    return false;
  }
};

struct PlayWorld : World {
  explicit PlayWorld(int levelno = 5, std::uint64_t seed = 7, const std::string& onscreen = "level") : World(seed) {
    screen = onscreen;
    game->keysound().preloadDefaults();
    start("3", levelno);
    for (game::BoardCell& c : level().cells()) {
      if (game::JellyTile* t = level().tile(c.index); t && t->jelly()) t->jelly()->set = 0;
      if (!c.isBlackhole) paint(c.index, background(c.index));
    }
    level().setswipeflags();
    rt->audio().clearCalls();
  }

  // The background colour of a cell: a, b, c along the diagonals, which makes no line.
  std::string background(int n) {
    const game::BoardSize s = level().boardsize();
    return std::string(1, static_cast<char>('a' + (s.column(n) + s.row(n)) % 3));
  }
  int at(int column, int row) { return level().boardsize().cell(column, row); }

  // Gives cell n a fresh piece of an id and special code; every flag of the cell is cleared.
  game::CandyPiece& paint(int n, const std::string& id, const std::string& special = "") {
    game::BoardCell& c = cell(n);
    if (game::CandyPiece* old = c.candy.get()) {
      level().removeListener(*old);
      old->removeSelf();
    }
    c.clearkind();
    c.currentmove = false;
    c.ctypeid = id;
    game::CandyPiece& p = level().makepiece(n, c.x, c.y, 0, special, true);
    c.candy = pf::Ref<game::CandyPiece>(p);
    p.index = n;
    p.origx = c.x;
    p.origy = c.y;
    p.special = c.special = special;
    return p;
  }
  // Paints a line of one id from (column, row), `length` cells to the right or upward.
  void line(int column, int row, int length, const std::string& id, bool upward = false) {
    for (int i = 0; i < length; ++i) paint(upward ? at(column, row + i) : at(column + i, row), id);
  }

  // The centre of cell n's piece on the screen.
  pf::Point centre(int n) { return piece(n).localToContent(0, 0); }

  // A swipe on cell n's piece by (dx, dy) pixels, a frame per phase.
  void swipe(int n, float dx, float dy) {
    const pf::Point p = centre(n);
    rt->injectTouch(pf::TouchPhase::Began, p.x, p.y);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Moved, p.x + dx / 2, p.y + dy / 2);
    rt->step();
    rt->injectTouch(pf::TouchPhase::Ended, p.x + dx, p.y + dy);
    rt->step();
  }

  // How often an effect clip of "sndfx/" has been played since the set-up.
  int plays(const std::string& clip) {
    int n = 0;
    for (const pf::AudioCall& c : rt->audio().calls())
      if (c.op == "play" && c.clip == "sndfx/" + clip + ".mp3") ++n;
    return n;
  }

  // Steps frames until the board is at rest (or the time runs out); true when it is.
  bool settle(double maxms = 10000) {
    const double end = rt->now() + maxms;
    while (!game::levelsettled(level()) && rt->now() < end) rt->step();
    return game::levelsettled(level());
  }
};

}  // namespace leveltest
