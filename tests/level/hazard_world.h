// Helpers for the collectible and hazard tests: cells cleared by a forced match pass, cells
// found by what their piece carries, and a whole level played headless by picking possible
// moves until it ends.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "level/play/level_json.h"
#include "play_world.h"

namespace leveltest {

// Marks the cells for removal and runs a forced pass, as a combo does; true when it marked.
inline bool clearcells(game::Level& level, std::initializer_list<int> cells) {
  for (int n : cells) level.matchcodes()[n] = "x";
  return level.matchpass(true);
}

// The first cell (in cell order) whose piece passes the test, 0 when none does.
inline int findcell(game::Level& level, const std::function<bool(const game::CandyPiece&)>& test) {
  for (game::BoardCell& c : level.cells())
    if (const game::CandyPiece* p = c.candy.get(); p && test(*p)) return c.index;
  return 0;
}

// Gives a painted board one possible move, so that the hint finds it instead of reshuffling:
// "d" on three of four cells of a row from a column (the swap of the last two makes the line).
inline void givemove(PlayWorld& w, int column = 3, int row = 10) {
  for (int c : {column, column + 1, column + 3}) w.paint(w.at(c, row), "d");
  w.level().setswipeflags();
}

// Every cell that is no hole holds a piece standing on it with the cell's id, and the landing
// count is clear: nothing is left waiting.
inline void expectboardatrest(game::Level& level) {
  for (game::BoardCell& c : level.cells()) {
    if (c.isBlackhole) continue;
    const game::CandyPiece* p = c.candy.get();
    ASSERT_NE(p, nullptr) << "cell " << c.index << " has no piece";
    EXPECT_EQ(p->index, c.index);
    EXPECT_FALSE(c.ctypeid.empty()) << "cell " << c.index << " waits for a refill that never comes";
  }
  const game::LevelStatus& s = level.getlevelstatus();
  EXPECT_EQ(s.cascadedone, 0);
  EXPECT_LE(s.animationcount, 0);
}

struct PlayedLevel {
  bool ended = false;
  bool won = false;
  int moves = 0;
};

// Level n in a mode played as a player would: the objective panel closed, then a possible move
// swiped, the board left to settle and some time to think, until the level is won
// or its swaps or time are used up. Fails when the board does not come to rest or offers no
// move.
inline PlayedLevel playtoend(World& w, const std::string& mode, int n, double thinkms = 1500, int maxmoves = 80) {
  w.start(mode, n);
  w.play();
  game::Level& level = w.level();
  PlayedLevel out;
  auto ended = [&] {
    const game::LevelStatus& s = level.getlevelstatus();
    const game::CurrentLevel& cur = level.currentlevel();
    if (s.status == "encore" || s.status == "completed") out.won = true;
    return out.won || s.status == "gameover" || (s.hasmovesleft && cur.movesleft <= 0) ||
           (s.hastimer && cur.expires <= 0);
  };
  for (int i = 0; i < maxmoves && !ended(); ++i) {
    SCOPED_TRACE(testing::Message() << "move " << i + 1);
    auto moves = possiblemoves(level);
    // A board without a move is reshuffled by the level itself; give it the time.
    for (int wait = 0; moves.empty() && wait < 50; ++wait) {
      w.run(100);
      moves = possiblemoves(level);
    }
    if (ended()) break;
    if (moves.empty()) {
      ADD_FAILURE() << "no move left on the board";
      return out;
    }
    const auto [from, to] = moves[(static_cast<std::size_t>(i) * 7) % moves.size()];
    const pf::Point a = level.cells().at(from).candy->localToContent(0, 0);
    const pf::Point b = level.cells().at(to).candy->localToContent(0, 0);
    w.rt->injectTouch(pf::TouchPhase::Began, a.x, a.y);
    w.rt->step();
    w.rt->injectTouch(pf::TouchPhase::Moved, (a.x + b.x) / 2, (a.y + b.y) / 2);
    w.rt->step();
    w.rt->injectTouch(pf::TouchPhase::Ended, b.x, b.y);
    w.rt->step();
    ++out.moves;
    const double until = w.rt->now() + 30000;
    while (!game::levelsettled(level) && w.rt->now() < until) w.rt->step();
    if (!game::levelsettled(level)) {
      ADD_FAILURE() << "the board did not come to rest";
      return out;
    }
    // A won level goes on with its encore, which takes the leftover specials.
    if (ended()) break;
    expectboardatrest(level);
    w.run(thinkms);
  }
  out.ended = ended();
  return out;
}

}  // namespace leveltest
