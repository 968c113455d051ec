// A recorded game replayed headless: level 1 of the main mode with a fixed seed, each move
// a swipe of the first move the hint search finds, then the frames until the board settles.
// Reported as moves a second, without and with a `board` read after every move (what a
// scripted player does); and the time of one `tree` and one `board` answer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "level/play/level.h"
#include "level/play/level_json.h"
#include "level/rules/move_finder.h"
#include "tools/playtest/driver.h"

namespace {

constexpr int kMoves = 12;
const char* kWays[] = {"right", "down", "left", "up"};

// The moves, found once on a fresh game with the same seed (the recording).
const std::vector<std::string>& recording() {
  static const std::vector<std::string> moves = [] {
    std::vector<std::string> out;
    playtest::Driver d({.seed = 11});
    d.run("level 3 1");
    d.run("idle 10000");
    for (int i = 0; i < kMoves; ++i) {
      game::Level& level = d.game().level();
      game::FoundMove m = game::findmove(level.cells(), level.boardsize());
      if (m.hint.empty()) break;
      std::string line = "swipe " + std::to_string(m.cell) + " " + kWays[static_cast<int>(m.way)];
      out.push_back(line);
      d.run(line);
      d.run("idle 10000");
    }
    return out;
  }();
  return moves;
}

void replay(benchmark::State& state, bool readBoard) {
  const auto& moves = recording();
  std::size_t done = 0;
  std::unique_ptr<playtest::Driver> d;
  for (auto _ : state) {
    state.PauseTiming();
    d.reset();
    d = std::make_unique<playtest::Driver>(playtest::DriverOptions{.seed = 11});
    d->run("level 3 1");
    d->run("idle 10000");
    state.ResumeTiming();
    for (const std::string& m : moves) {
      d->run(m);
      d->run("idle 10000");
      if (readBoard) benchmark::DoNotOptimize(d->run("board"));
    }
    done += moves.size();
  }
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

void BM_Replay(benchmark::State& state) { replay(state, false); }
void BM_ReplayWithBoardReads(benchmark::State& state) { replay(state, true); }

// One answer each on a settled board (the level's whole display tree, or its cells).
void answer(benchmark::State& state, const char* command) {
  playtest::Driver d({.seed = 11});
  d.run("level 3 1");
  d.run("idle 10000");
  for (auto _ : state) benchmark::DoNotOptimize(d.run(command));
}
void BM_TreeAnswer(benchmark::State& state) { answer(state, "tree"); }
void BM_BoardAnswer(benchmark::State& state) { answer(state, "board"); }

}  // namespace

BENCHMARK(BM_TreeAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplayWithBoardReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
