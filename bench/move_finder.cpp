// The move finder on a full 9 by 11 board: the first move of a board of six colours, every
// move of it, and the walk over a board without moves (the reshuffle test), each judged from
// the cells around the swap. For scale, the same board searched by trying every swap and
// rescanning the whole board for a line.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "level/rules/board.h"
#include "level/rules/move_finder.h"
#include "platform/random.h"

namespace {

constexpr game::BoardSize kSize{9, 11};

// A full board: six colours at random, or diagonals of three colours, which hold no move.
game::CellList board(bool dead, std::uint64_t seed = 11) {
  game::CellList cells;
  cells.reset(kSize.count());
  pf::Random random(seed);
  for (game::BoardCell& c : cells) {
    const int k = dead ? (kSize.column(c.index) + kSize.row(c.index)) % 3 : random.random(6) - 1;
    c.ctypeid = std::string(1, static_cast<char>('a' + k));
  }
  game::setswipeflags(cells, kSize);
  return cells;
}

void FirstMove(benchmark::State& state) {
  const game::CellList cells = board(false);
  for (auto _ : state) benchmark::DoNotOptimize(game::findmove(cells, kSize));
}
BENCHMARK(FirstMove);

void AllMoves(benchmark::State& state) {
  const game::CellList cells = board(false);
  std::size_t moves = 0;
  for (auto _ : state) {
    auto all = game::listmoves(cells, kSize);
    moves = all.size();
    benchmark::DoNotOptimize(all);
  }
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(AllMoves);

void NoMove(benchmark::State& state) {
  const game::CellList cells = board(true);
  for (auto _ : state) benchmark::DoNotOptimize(game::findmove(cells, kSize));
}
BENCHMARK(NoMove);

// Every swap tried on the ids, with the whole board rescanned after each.
void NoMoveByRescanning(benchmark::State& state) {
  game::CellList cells = board(true);
  for (auto _ : state) {
    int found = 0;
    for (game::BoardCell& a : cells)
      for (auto [can, other] :
           {std::pair{a.canswipe_right, a.index + kSize.rows}, std::pair{a.canswipe_up, a.index + 1}}) {
        if (!can) continue;
        game::BoardCell& b = cells.at(other);
        std::swap(a.ctypeid, b.ctypeid);
        found += game::haslineofthree(cells, kSize) ? 1 : 0;
        std::swap(a.ctypeid, b.ctypeid);
      }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(NoMoveByRescanning);

}  // namespace

BENCHMARK_MAIN();
