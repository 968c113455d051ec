// What the balance runs add up to: per level and mode the win rate, the swaps, time and score
// used, why games were lost; the band each mode's rate belongs in; the table in markdown; and,
// for fitting a level's limits, the win rate that recorded unbounded games give for any limits.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "level/rules/levels.h"
#include "level/rules/modes.h"
#include "tools/balance/session.h"

namespace balance {

inline const std::array<const char*, 5> kModeLabels{"RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"};

// The win-rate band of a mode ("1" to "5"), in percent.
struct Band {
  double low = 0, high = 100;
  bool holds(double rate) const { return rate >= low && rate <= high; }
};
Band band(int mode);
// The rate a tuned level aims at: a quarter of the band below its top at level 5, falling
// evenly to under a third of the band above its bottom at level 60.
double target(int mode, int level);

struct PairStats {
  int level = 0;
  int mode = 0;
  int games = 0;
  int wins = 0;
  double swaps = 0, seconds = 0, scoreshare = 0;  // sums over the games
  int movesleft = -1, expires = -1, scorecap = -1;
  int outofswaps = 0, outoftime = 0, stuck = 0;
  std::array<int, short_of::count> lacking{};  // lost games short of each objective

  void add(const GameResult& r);
  double rate() const { return games ? 100.0 * wins / games : 0; }
  double meanswaps() const { return games ? swaps / games : 0; }
  double meanseconds() const { return games ? seconds / games : 0; }
  // Mean final score in percent of the cap (0 for a level without one).
  double meanscore() const { return games ? scoreshare / games : 0; }
  // "swaps 7 (score 5, pulp 3), time 2" or "-".
  std::string losses() const;
};

// One line of the console report.
std::string rowtext(const PairStats& p);
// The markdown table with its heading lines and the closing note; `command` is the command
// that made it, `notes` the pairs left out of their band or falling too steeply (with their
// reasons), `footer` a line for the closing note (how long the run took).
std::string markdown(const std::vector<PairStats>& pairs, const std::string& command, int games,
                     const std::vector<std::string>& notes, const std::string& footer = "");
// The pairs out of their band, and the levels much harder than one of the five after them in
// the same mode (by more than `slack` points), one line each.
std::vector<std::string> bandproblems(const std::vector<PairStats>& pairs, double slack = 15);

// ---- fitting ----
// The win rate in percent that unbounded games would have had with these limits (-1: none):
// a game is won at the first settled swap that meets every objective and the score target
// within the swaps and the seconds.
double ratewith(const std::vector<GameResult>& games, int movesleft, int expires, int scorecap);

// The limits proposed for a level from unbounded games in each of the five modes (index 0 is
// RELAX): a swap limit always, a time limit and a score target when the level has them, chosen
// so that each mode's rate comes near its target and well inside its band.
struct Fit {
  game::LevelLimits limits;
  double error = 1e300;
  std::array<double, 5> rates{};
};
Fit fitlimits(int level, const game::LevelDef& def, const std::array<std::vector<GameResult>, 5>& runs);

}  // namespace balance
