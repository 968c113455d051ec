/*
 * Turns the results of single games into win rates, table rows and notes, and searches for limits
 * that bring the rates near their targets. PairStats gathers the games of one level and mode, and
 * the text functions only read it. The band and target functions set the yardstick for both the
 * reports and the fit. The fit plays nothing itself: it replays the recorded steps of unbounded
 * games against each candidate limit.
 */
#include "tools/balance/report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "level/rules/modes.h"

namespace balance {

// Bounds in percent of games won. Modes run from 1 to 5; other values get a default Band.
Band band(int mode) {
  switch (mode) {
    case 1: return {95, 100};
    case 2: return {85, 98};
    case 3: return {50, 85};
    case 4: return {30, 65};
    case 5: return {15, 45};
  }
  return {};
}

double target(int mode, int level) {
  const Band b = band(mode);
  const double t = std::clamp((level - 5) / 55.0, 0.0, 1.0);
  return b.high - (b.high - b.low) * (0.25 + 0.45 * t);
}

void PairStats::add(const GameResult& r) {
  ++games;
  swaps += r.swaps;
  seconds += r.seconds;
  // Sums percentages, so 1500 points against a target of 1000 add 150. Games without a target add
  // nothing.
  if (r.scorecap > 0) scoreshare += 100.0 * r.score / r.scorecap;
  movesleft = r.movesleft;
  expires = r.expires;
  scorecap = r.scorecap;
  switch (r.end) {
    // A won game returns here, so the objectives below are counted for lost games only.
    case End::won: ++wins; return;
    case End::outofswaps: ++outofswaps; break;
    case End::outoftime: ++outoftime; break;
    case End::stuck: ++stuck; break;
  }
  // Each set bit is one unfinished objective. A single lost game can raise several counters, so
  // their sum may exceed the number of losses.
  for (int i = 0; i < short_of::count; ++i)
    if (r.lacking & (1u << i)) ++lacking[static_cast<std::size_t>(i)];
}

std::string PairStats::losses() const {
  std::ostringstream o;
  // Skips zero counts and writes the comma only when something is already in the stream.
  auto part = [&](const char* what, int n) {
    if (!n) return;
    if (o.tellp() > 0) o << ", ";
    o << what << " " << n;
  };
  part("swaps", outofswaps);
  part("time", outoftime);
  part("stuck", stuck);
  // Without a loss of any kind there is nothing to explain, and the cell shows a dash.
  if (o.tellp() == 0) return "-";
  std::ostringstream shortof;
  for (int i = 0; i < short_of::count; ++i) {
    const int n = lacking[static_cast<std::size_t>(i)];
    if (!n) continue;
    if (shortof.tellp() > 0) shortof << ", ";
    shortof << short_of::name(i) << " " << n;
  }
  if (shortof.tellp() > 0) o << " (" << shortof.str() << ")";
  return o.str();
}

namespace {

// A negative limit means there is none; 0 is printed as a number.
std::string limit(int v) { return v < 0 ? "-" : std::to_string(v); }

std::string fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

// Marks a rate outside the band at any level, whereas the markdown table leaves levels 1 to 4
// unmarked. The mode must be 1 to 5, as it indexes the labels.
std::string rowtext(const PairStats& p) {
  const Band b = band(p.mode);
  std::ostringstream o;
  char head[64];
  std::snprintf(head, sizeof head, "level %2d %-6s", p.level, kModeLabels[static_cast<std::size_t>(p.mode - 1)]);
  o << head << "  win " << fixed(p.rate(), 1) << "% [" << fixed(b.low, 0) << "-" << fixed(b.high, 0) << "]"
    << (b.holds(p.rate()) ? "" : " OUT") << "  swaps " << fixed(p.meanswaps(), 1) << "/" << limit(p.movesleft)
    << "  time " << fixed(p.meanseconds(), 0) << "s/" << limit(p.expires) << "  score "
    << (p.scorecap > 0 ? fixed(p.meanscore(), 0) + "% of " + std::to_string(p.scorecap) : std::string("-"))
    << "  games " << p.games << "  lost: " << p.losses();
  return o.str();
}

std::string markdown(const std::vector<PairStats>& pairs, const std::string& command, int games,
                     const std::vector<std::string>& notes, const std::string& footer) {
  std::ostringstream o;
  o << "# Win rates by level and mode\n\n"
    << "The balance player's results: " << games << " seeded games for every level and mode, played to the end "
    << "on the virtual clock by a player that plays as a person would (it works toward the objectives, makes and "
    << "fires specials, plays combos, takes a second or two over each swap and does not always find the best "
    << "one). Made by `" << command << "` (`scripts/balance`); run it again to bring this page up to date.\n\n"
    << "Bands: RELAX at least 95%, EASY 85-98%, MEDIUM 50-85%, HARD 30-65%, EXPERT 15-45%. Levels 1 to 4 are "
    << "given as they are; their rates are reported, not tuned.\n\n"
    << "Swaps and time are the means over all games against the mode's limit (- for none); score is the mean "
    << "final score in percent of the mode's score target; lost games are counted by what ended them (out of "
    << "swaps, out of time) and by the objectives they were still short of.\n\n"
    << "| Level | Mode | Win rate | Band | Swaps used | Swap limit | Time used (s) | Time limit | Score / cap | Lost to |\n"
    << "|---:|---|---:|---|---:|---:|---:|---:|---:|---|\n";
  for (const PairStats& p : pairs) {
    const Band b = band(p.mode);
    o << "| " << p.level << " | " << kModeLabels[static_cast<std::size_t>(p.mode - 1)] << " | " << fixed(p.rate(), 1)
      << "% | " << fixed(b.low, 0) << "-" << fixed(b.high, 0) << (b.holds(p.rate()) || p.level < 5 ? "" : " (out)")
      << " | " << fixed(p.meanswaps(), 1) << " | " << limit(p.movesleft) << " | " << fixed(p.meanseconds(), 0)
      << " | " << limit(p.expires) << " | "
      << (p.scorecap > 0 ? fixed(p.meanscore(), 0) + "% of " + std::to_string(p.scorecap) : std::string("-"))
      << " | " << p.losses() << " |\n";
  }
  o << "\n## Notes\n\n";
  if (!footer.empty()) o << footer << "\n\n";
  o << "A level counts as much harder than one of the five after it in the same mode when its rate is more than "
    << "15 points lower.\n\n";
  if (notes.empty()) o << "Every pair of levels 5 to 60 lies within its band, and no level is much harder than the five after it.\n";
  for (const std::string& n : notes) o << "- " << n << "\n";
  return o.str();
}

std::vector<std::string> bandproblems(const std::vector<PairStats>& pairs, double slack) {
  std::vector<std::string> out;
  for (const PairStats& p : pairs) {
    if (p.level < 5) continue;
    const char* label = kModeLabels[static_cast<std::size_t>(p.mode - 1)];
    if (!band(p.mode).holds(p.rate()))
      out.push_back("level " + std::to_string(p.level) + " " + label + ": " + fixed(p.rate(), 1) + "% lies outside " +
                    fixed(band(p.mode).low, 0) + "-" + fixed(band(p.mode).high, 0));
    // Compares with the next five levels of the same mode, as far as they were played, so one
    // level can yield several notes. With a slack of 15, a rate of 50% is noted against 66% but
    // not against 65%.
    for (const PairStats& q : pairs)
      if (q.mode == p.mode && q.level > p.level && q.level <= p.level + 5 && p.rate() + slack < q.rate())
        out.push_back("level " + std::to_string(p.level) + " " + label + " (" + fixed(p.rate(), 1) +
                      "%) is much harder than level " + std::to_string(q.level) + " (" + fixed(q.rate(), 1) + "%)");
  }
  return out;
}

// Gives the percentage of games that would have been won under these limits, where -1 stands for
// no limit. An empty list gives 0.
double ratewith(const std::vector<GameResult>& games, int movesleft, int expires, int scorecap) {
  if (games.empty()) return 0;
  int wins = 0;
  for (const GameResult& g : games) {
    for (const Step& s : g.steps) {
      // Swaps and time only grow from step to step, so the first step past a limit ends the game.
      // With a limit of 20 a win at swap 20 counts, one at 21 doesn't.
      if (movesleft > -1 && s.swaps > movesleft) break;
      if (expires > -1 && s.seconds > expires) break;
      // Leaves after the first winning step, so a game counts once.
      if (s.objectives && (scorecap < 0 || s.score >= scorecap)) {
        ++wins;
        break;
      }
    }
  }
  return 100.0 * wins / static_cast<double>(games.size());
}


namespace {

// The end is included only if a step lands on it: 30 to 95 in tens stops at 90. The step must be
// above 0, or the loop wouldn't end.
std::vector<int> span(int from, int to, int step) {
  std::vector<int> v;
  for (int x = from; x <= to; x += step) v.push_back(x);
  return v;
}

}  // namespace

// Tries each combination of swap limit, time limit and score target and keeps the one with the
// least error summed over the five modes. The candidates are base limits, scaled for each mode
// before the games are counted.
Fit fitlimits(int level, const game::LevelDef& def, const std::array<std::vector<GameResult>, 5>& runs) {
  const bool pest = def.pest.cell > 0;
  // Every level keeps a swap limit (without one the two easy modes cannot be lost), a time
  // limit when it has one, and a score target when it has one.
  const int m0 = def.movesleft > 0 ? def.movesleft : 30;
  // From a third of the present limit to twice it, but not below 6: a limit of 30 tries 10 to 60.
  const std::vector<int> ms = span(std::max(6, m0 / 3), m0 * 2, 1);
  const std::vector<int> ts = def.expires > 0 ? span(std::max(30, def.expires / 3), def.expires * 2, 10) : std::vector<int>{-1};
  // Dividing by 500 and multiplying again rounds down to whole steps of 500. A target of 20000
  // tries 4000 to 100000 in steps of 1000. For 6000 the step would round to 0, and the lower bound
  // of 500 keeps the loop in span moving.
  const std::vector<int> ss = def.scorecap > 0 ? span(std::max(1000, def.scorecap / 5 / 500 * 500), def.scorecap * 5, std::max(500, def.scorecap / 20 / 500 * 500))
                                               : std::vector<int>{-1};
  Fit best;
  struct Reach {
    int swaps;
    double seconds;
  };
  // Depends on the score target but not on swaps or time, so it is worked out once per target and
  // the inner loops needn't walk through the steps again.
  std::array<std::vector<Reach>, 5> reach;
  for (int s : ss) {
    // Per mode, where each game first met everything with this mode's share of the target.
    for (int m = 0; m < 5; ++m) {
      const int cap = game::scalelimits({-1, -1, s}, std::to_string(m + 1), pest).scorecap;
      reach[static_cast<std::size_t>(m)].clear();
      for (const GameResult& g : runs[static_cast<std::size_t>(m)]) {
        // Stands for a game that never got there: both numbers lie beyond any limit tried, so it
        // counts as lost.
        Reach r{1 << 30, 1e300};
        for (const Step& st : g.steps)
          if (st.objectives && (cap < 0 || st.score >= cap)) {
            // The first step that meets everything has the fewest swaps and the least time, so if
            // it breaks a limit, later ones do too.
            r = {st.swaps, st.seconds};
            break;
          }
        reach[static_cast<std::size_t>(m)].push_back(r);
      }
    }
    for (int mv : ms)
      for (int t : ts) {
        Fit f;
        f.limits = {mv, t, s};
        f.error = 0;
        for (int m = 0; m < 5; ++m) {
          const game::LevelLimits lim = game::scalelimits(f.limits, std::to_string(m + 1), pest);
          const auto& rs = reach[static_cast<std::size_t>(m)];
          int wins = 0;
          for (const Reach& r : rs)
            if (r.swaps <= lim.movesleft && (lim.expires < 0 || r.seconds <= lim.expires)) ++wins;
          const double rate = rs.empty() ? 0 : 100.0 * wins / static_cast<double>(rs.size());
          f.rates[static_cast<std::size_t>(m)] = rate;
          const Band b = band(m + 1);
          // Keeps a margin of 4 points above the band's low end and 3 below its high end. For a
          // band of 50 to 85 the rate should lie within 54 to 82; a rate of 50 misses by 4 and
          // adds 50 * 16 = 800 to the squared distance from the target.
          const double miss = rate < b.low + 4 ? b.low + 4 - rate : rate > b.high - 3 ? rate - b.high + 3 : 0;
          const double d = rate - target(m + 1, level);
          f.error += d * d + 50 * miss * miss;
        }
        // Strictly less, so on a tie the earlier candidate stays: the lower score target, then
        // fewer swaps, then the shorter time.
        if (f.error < best.error) best = f;
      }
  }
  return best;
}

}  // namespace balance
