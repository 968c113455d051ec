// The balance player and its runs: it reads the board without changing it, prefers the swaps
// that do the most for the level, plays whole games the same way for the same seed (also over
// worker processes), and its figures add up.
#include <gtest/gtest.h>

#include <random>

#include "level/play_world.h"
#include "tools/balance/player.h"
#include "tools/balance/pool.h"
#include "tools/balance/report.h"

namespace {

using balance::End;
using balance::GameResult;
using balance::GameSetup;

// Every piece's id, codes and removal style, cell by cell.
std::vector<std::string> piecestate(game::Level& level) {
  std::vector<std::string> out;
  for (const game::BoardCell& c : level.cells()) {
    const game::CandyPiece* p = c.candy.get();
    out.push_back(c.ctypeid + "|" + c.special + "|" +
                  (p ? p->ctypeid + "|" + p->special + "|" + p->wasspecial + "|" + p->outtype + "|" +
                           std::to_string(p->isimmune)
                     : std::string("-")));
  }
  return out;
}

game::FoundMove swapof(int cell, game::Way way) { return {cell, way, {}}; }

TEST(BalancePlayer, JudgesSwapsWithoutTouchingAPiece) {
  leveltest::PlayWorld w;
  // A line piece and a wrapper in lines the swaps below would make, and an opened gold frame.
  w.line(2, 2, 2, "d");
  w.paint(w.at(4, 3), "d");
  w.paint(w.at(2, 2), "d", "1");
  w.line(5, 5, 2, "e");
  w.paint(w.at(7, 6), "e", "2");
  w.paint(w.at(6, 8), "f", "4");
  w.level().setswipeflags();
  const std::vector<std::string> before = piecestate(w.level());
  balance::Player player(5);
  for (int i = 0; i < 5; ++i) { ASSERT_TRUE(player.choose(w.level()).has_value()); }
  for (const game::FoundMove& m : game::listmoves(w.level().cells(), w.level().boardsize())) player.judge(w.level(), m);
  EXPECT_EQ(piecestate(w.level()), before);
}

TEST(BalancePlayer, PrefersSpecialsPulpAndCombos) {
  leveltest::PlayWorld w;
  game::Level& level = w.level();
  balance::Player player(1);
  // Three "d" in a row after a swap up from (4, 2), four "e" after a swap up from (3, 5).
  w.line(2, 3, 2, "d");
  w.paint(w.at(4, 2), "d");
  w.line(1, 6, 2, "e");
  w.paint(w.at(4, 6), "e");
  w.paint(w.at(3, 5), "e");
  level.setswipeflags();
  const double three = player.judge(level, swapof(w.at(4, 2), game::Way::up));
  const double four = player.judge(level, swapof(w.at(3, 5), game::Way::up));
  EXPECT_GT(three, 0);
  EXPECT_GT(four, three + 5);
  // Dark pulp under the three makes them worth more than the four.
  for (int c = 2; c <= 4; ++c) w.level().tile(w.at(c, 3))->jelly()->set = 2;
  level.getlevelstatus().jellynumber = 6;
  EXPECT_GT(player.judge(level, swapof(w.at(4, 2), game::Way::up)), four);
  // Two line pieces swapped together fire at once, which beats both.
  w.paint(w.at(8, 9), "a", "1");
  w.paint(w.at(9, 9), "b", "1");
  level.setswipeflags();
  EXPECT_GT(player.judge(level, swapof(w.at(8, 9), game::Way::right)), 30);
}

TEST(BalanceGame, WinsLevelOneTheSameWayForTheSameSeed) {
  const GameResult a = balance::playgame({"1", 1, 42}, "");
  const GameResult b = balance::playgame({"1", 1, 42}, "");
  EXPECT_EQ(a.end, End::won);
  EXPECT_GT(a.swaps, 3);
  EXPECT_GT(a.seconds, a.swaps);  // a person takes time over every swap
  EXPECT_GE(a.score, a.scorecap);
  EXPECT_EQ(a.scorecap, 8000);  // level 1's 10000 less RELAX's fifth
  EXPECT_EQ(balance::encode(a), balance::encode(b));
  const GameResult c = balance::playgame({"1", 1, 43}, "");
  EXPECT_NE(balance::encode(a), balance::encode(c));
}

TEST(BalanceGame, UnboundedGamesRecordEverySwapAndStopAtTheirMark) {
  GameSetup s{"3", 5, 9};
  s.unbounded = true;
  s.scoreto = 1000000;
  s.swapsto = 4;
  s.secondsto = 1e9;
  const GameResult r = balance::playgame(s, "");
  ASSERT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(r.end, End::stuck);  // it neither won nor lost: it was stopped
  for (std::size_t i = 0; i < r.steps.size(); ++i) {
    EXPECT_EQ(r.steps[i].swaps, static_cast<int>(i) + 1);
    if (i) { EXPECT_GT(r.steps[i].seconds, r.steps[i - 1].seconds); }
    if (i) { EXPECT_GE(r.steps[i].score, r.steps[i - 1].score); }
  }
  EXPECT_GT(r.movesleft, 0);  // the mode's limits are still reported
  EXPECT_GT(r.scorecap, 0);
}

TEST(BalancePool, WorkersGiveTheResultsOfOneProcess) {
  std::vector<GameSetup> setups;
  for (int i = 0; i < 4; ++i) {
    GameSetup s{i % 2 ? "2" : "4", 5 + i, static_cast<std::uint64_t>(100 + i)};
    s.unbounded = true;
    s.scoreto = 1000000;
    s.swapsto = 2;
    s.secondsto = 1e9;
    setups.push_back(s);
  }
  std::vector<std::string> alone(setups.size()), pooled(setups.size());
  balance::runall(setups, 1, [&](std::size_t i, const GameResult& r) { alone[i] = balance::encode(r); });
  balance::runall(setups, 3, [&](std::size_t i, const GameResult& r) { pooled[i] = balance::encode(r); });
  EXPECT_EQ(pooled, alone);
  for (const std::string& s : alone) { EXPECT_FALSE(s.empty()); }
}

TEST(BalanceReport, ResultsRoundTripAndAddUp) {
  GameResult won;
  won.end = End::won;
  won.swaps = 20;
  won.seconds = 61.5;
  won.score = 12000;
  won.scorecap = 10000;
  won.movesleft = 30;
  won.steps = {{1, 2.5, 300, false}, {2, 5.25, 900, true}};
  GameResult back;
  ASSERT_TRUE(balance::decode(balance::encode(won), back));
  EXPECT_EQ(balance::encode(back), balance::encode(won));
  EXPECT_FALSE(balance::decode("9 1 2", back));

  GameResult lost = won;
  lost.end = End::outofswaps;
  lost.swaps = 30;
  lost.score = 5000;
  lost.lacking = balance::short_of::score | balance::short_of::pulp;
  balance::PairStats p;
  p.level = 7;
  p.mode = 3;
  p.add(won);
  p.add(lost);
  EXPECT_DOUBLE_EQ(p.rate(), 50);
  EXPECT_DOUBLE_EQ(p.meanswaps(), 25);
  EXPECT_DOUBLE_EQ(p.meanscore(), 85);
  EXPECT_EQ(p.losses(), "swaps 1 (score 1, pulp 1)");
  EXPECT_NE(balance::rowtext(p).find("win 50.0% [50-85]"), std::string::npos);
  const std::string md = balance::markdown({p}, "balance --level 7", 2, {});
  EXPECT_NE(md.find("| 7 | MEDIUM | 50.0% | 50-85 | 25.0 | 30 |"), std::string::npos) << md;
}

TEST(BalanceReport, BandsAndGentleFalls) {
  auto pair = [](int level, int mode, int wins) {
    balance::PairStats p;
    p.level = level;
    p.mode = mode;
    p.games = 10;
    p.wins = wins;
    return p;
  };
  EXPECT_TRUE(balance::bandproblems({pair(5, 3, 8), pair(6, 3, 7), pair(7, 1, 10)}).empty());
  // Out of band; and level 5 much harder than level 8 in the same mode. Levels 1 to 4 are not judged.
  const auto problems = balance::bandproblems({pair(2, 3, 10), pair(5, 4, 2), pair(8, 4, 6), pair(9, 3, 9)});
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "level 5 HARD: 20.0% lies outside 30-65");
  EXPECT_EQ(problems[1], "level 5 HARD (20.0%) is much harder than level 8 (60.0%)");
  EXPECT_EQ(problems[2], "level 9 MEDIUM: 90.0% lies outside 50-85");
  EXPECT_GT(balance::target(3, 5), balance::target(3, 60));
  for (int m = 1; m <= 5; ++m)
    for (int l : {5, 30, 60}) { EXPECT_TRUE(balance::band(m).holds(balance::target(m, l))) << m << " " << l; }
}

TEST(BalanceReport, RatesWithOtherLimitsFromUnboundedGames) {
  // Game 1 meets the objectives at swap 3 (10 s) with 900 points, game 2 at swap 6 (30 s) with 400.
  GameResult g1, g2;
  g1.steps = {{1, 3, 300, false}, {2, 6, 600, false}, {3, 10, 900, true}, {4, 14, 1200, true}};
  g2.steps = {{2, 8, 100, false}, {6, 30, 400, true}, {8, 40, 1000, true}};
  const std::vector<GameResult> games{g1, g2};
  struct Case {
    int moves, expires, cap;
    double rate;
  };
  for (const Case& c : std::vector<Case>{{-1, -1, -1, 100},
                                         {3, -1, -1, 50},
                                         {6, -1, -1, 100},
                                         {6, 20, -1, 50},
                                         {7, -1, 1000, 50},  // game 2 reaches 1000 only at swap 8
                                         {3, -1, 1000, 0},
                                         {10, 40, 1000, 100}})
    EXPECT_DOUBLE_EQ(balance::ratewith(games, c.moves, c.expires, c.cap), c.rate)
        << c.moves << " " << c.expires << " " << c.cap;
}

}  // namespace

namespace {

// Unbounded games that meet their objectives after 10 to 17 swaps and earn about 1000 points
// a swap (a quarter more or less for one game in three), at three seconds a swap.
std::array<std::vector<GameResult>, 5> spreadgames() {
  std::array<std::vector<GameResult>, 5> runs;
  std::mt19937 rng(11);
  std::normal_distribution<double> pace(1000, 250);
  for (int m = 0; m < 5; ++m)
    for (int g = 0; g < 200; ++g) {
      GameResult r;
      const int met = 10 + (g * 7) % 8;
      const double p = std::max(200.0, pace(rng));
      for (int k = 1; k <= 90; ++k) r.steps.push_back({k, 3.0 * k, static_cast<int>(k * p), k >= met});
      runs[static_cast<std::size_t>(m)].push_back(r);
    }
  return runs;
}

}  // namespace

TEST(BalanceFit, ProposesLimitsThatPutEveryModeInItsBand) {
  game::LevelDef def;
  def.movesleft = 25;
  def.scorecap = 20000;
  const auto runs = spreadgames();
  const balance::Fit f = balance::fitlimits(5, def, runs);
  EXPECT_GT(f.limits.movesleft, 0);
  EXPECT_EQ(f.limits.expires, -1);  // no clock where the level has none
  EXPECT_GT(f.limits.scorecap, 0);
  for (int m = 0; m < 5; ++m) {
    const balance::Band b = balance::band(m + 1);
    EXPECT_TRUE(b.holds(f.rates[static_cast<std::size_t>(m)])) << "mode " << m + 1 << ": " << f.rates[static_cast<std::size_t>(m)];
    // The rate it reports is the one the games give with the mode's share of the limits.
    const game::LevelLimits lim = game::scalelimits(f.limits, std::to_string(m + 1), false);
    EXPECT_DOUBLE_EQ(f.rates[static_cast<std::size_t>(m)],
                     balance::ratewith(runs[static_cast<std::size_t>(m)], lim.movesleft, lim.expires, lim.scorecap));
  }
}
