// balance: plays seeded games of the levels in their modes with the balance player, many at
// once over worker processes, and prints per level and mode the win rate, the swaps, time
// and score used and why games were lost; writes the table as markdown.
//   balance [--level N|A-B|all] [--mode 1-5|LABEL|all] [--games G] [--jobs J] [--seed S]
//           [--table FILE] [--fit]
// --fit plays unbounded games instead and proposes each level's swap limit, time limit and
// score target for the five modes' bands.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/play/level_table.h"
#include "level/rules/modes.h"
#include "tools/balance/pool.h"
#include "tools/balance/report.h"

namespace {

using namespace balance;

// The level range counts both ends. A jobs value of 0 or less stands for one worker per online
// processor, filled in by parse, and command collects the arguments that the markdown page later
// quotes.
struct Options {
  int firstlevel = 1, lastlevel = 60;
  std::vector<int> modes{1, 2, 3, 4, 5};
  int games = 40;
  int jobs = 0;
  std::uint64_t seed = 1;
  std::string table;
  bool fit = false;
  std::string command;
};

// Ends the process with status 2 and never returns, which is why whole can call it from a catch
// block and still have a valid value afterwards. An empty problem prints the usage lines alone.
[[noreturn]] void usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "balance: " << problem << "\n";
  std::cerr << "usage: balance [--level N|A-B|all] [--mode 1-5|LABEL|all] [--games G] [--jobs J] [--seed S]\n"
               "               [--table FILE] [--fit]\n";
  std::exit(2);
}

// std::stoi throws on text without a leading number and on values too large for an int, and the
// catch turns both into a usage error. It also stops quietly at the first character that is no
// digit: "12x" gives 12 with used at 2, so the comparison with the text's length of 3 is what
// refuses it.
int whole(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(text, &used);
  } catch (const std::exception&) {
    usage(what + " needs a whole number, not \"" + text + "\"");
  }
  if (used != text.size()) usage(what + " needs a whole number, not \"" + text + "\"");
  return v;
}

// Walks the arguments once, recording them in command on the way. Checks that need the level table
// wait for checklevels; here only the form of the values is tested.
Options parse(int argc, char** argv) {
  Options o;
  o.command = "balance";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The number of workers changes no figure, so the command the table names leaves it out.
    const bool recorded = a != "--jobs";
    if (recorded) o.command += " " + a;
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it as an option again. Call it once per option, since each call consumes an argument.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + " needs a value");
      if (recorded) o.command += std::string(" ") + argv[i + 1];
      return argv[++i];
    };
    if (a == "--level") {
      const std::string v = value();
      if (v == "all") continue;
      const auto dash = v.find('-');
      // "3-7" splits at the dash into 3 and 7. Without a dash, find gives npos, substr returns the
      // whole text and both ends get the same level. A leading dash leaves an empty first part,
      // which whole refuses.
      o.firstlevel = whole(v.substr(0, dash), "--level");
      o.lastlevel = dash == std::string::npos ? o.firstlevel : whole(v.substr(dash + 1), "--level");
    } else if (a == "--mode") {
      const std::string v = value();
      if (v == "all") continue;
      int m = 0;
      for (int k = 0; k < 5; ++k)
        if (v == kModeLabels[static_cast<std::size_t>(k)] || v == std::to_string(k + 1)) m = k + 1;
      // m stays 0 when neither a label nor a number from 1 to 5 matched.
      if (!m) usage("--mode needs 1 to 5, a mode's label or all");
      o.modes = {m};
    } else if (a == "--games") {
      o.games = whole(value(), "--games");
    } else if (a == "--jobs") {
      o.jobs = whole(value(), "--jobs");
    } else if (a == "--seed") {
      o.seed = static_cast<std::uint64_t>(whole(value(), "--seed"));
    } else if (a == "--table") {
      o.table = value();
    } else if (a == "--fit") {
      o.fit = true;
    } else if (a == "--help" || a == "-h") {
      usage("");
    } else {
      usage("unknown option " + a);
    }
  }
  if (o.games < 1) usage("--games needs at least 1");
  // sysconf returns -1 when it can't tell the processor count, and the lower bound of 1 covers
  // that.
  if (o.jobs <= 0) o.jobs = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  return o;
}

game::LevelTable loadtable() {
  std::ifstream in(std::string(PIRROWEN_ASSET_DIR) + "/" + game::Levels::file);
  if (!in) throw std::runtime_error("cannot read the level table");
  return game::parseleveltable(nlohmann::json::parse(in));
}

// The seed of game g of a level in a mode: the same whether one pair or all are played.
std::uint64_t seedof(const Options& o, int level, int mode, int g) {
  // Level, mode and game each get their own decimal places: seed 1, level 3, mode 2, game 5 gives
  // 1000003 + 300000 + 20000 + 5 = 1320008.
  return o.seed * 1000003ULL + static_cast<std::uint64_t>(level) * 100000ULL + static_cast<std::uint64_t>(mode) * 10000ULL +
         static_cast<std::uint64_t>(g);
}

// Levels outside the table, or refused by it, cannot be played.
void checklevels(const Options& o, const game::LevelTable& table) {
  const int count = static_cast<int>(table.entries.size());
  // This test comes before the loop because the loop indexes the table with level - 1, which is
  // valid only within 1 to count.
  if (o.firstlevel < 1 || o.lastlevel > count || o.firstlevel > o.lastlevel)
    usage("--level needs levels within 1 to " + std::to_string(count));
  for (int level = o.firstlevel; level <= o.lastlevel; ++level)
    if (!table.entries[static_cast<std::size_t>(level - 1)])
      throw std::runtime_error("level " + std::to_string(level) + " was refused by the level table");
}

// Lists the games pair by pair, has runall play them, and sums the results per pair as they arrive
// in any order. Returns 1 when the table file can't be written; other failures leave as exceptions
// for main to report.
int play(const Options& o) {
  checklevels(o, loadtable());
  std::vector<GameSetup> setups;
  std::vector<PairStats> pairs;
  for (int level = o.firstlevel; level <= o.lastlevel; ++level)
    for (int mode : o.modes) {
      PairStats p;
      p.level = level;
      p.mode = mode;
      pairs.push_back(p);
      for (int g = 0; g < o.games; ++g) setups.push_back({std::to_string(mode), level, seedof(o, level, mode, g)});
    }
  // Games still to come for each pair. A row is printed once its own count and those of the rows
  // before it reach 0, so the output keeps the order of levels and modes although results arrive
  // mixed.
  std::vector<int> left(pairs.size(), o.games);
  std::size_t printed = 0;
  const auto t0 = std::chrono::steady_clock::now();
  runall(setups, o.jobs, [&](std::size_t i, const GameResult& r) {
    // The setups hold o.games neighbours per pair, so a division finds the pair: with 40 games,
    // result 85 belongs to pair 2. A change to the order of the loops above must keep this
    // grouping.
    const std::size_t pair = i / static_cast<std::size_t>(o.games);
    pairs[pair].add(r);
    --left[pair];
    while (printed < pairs.size() && left[printed] == 0) std::cout << rowtext(pairs[printed++]) << "\n" << std::flush;
  });
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::vector<std::string> problems = bandproblems(pairs);
  for (const std::string& p : problems) std::cout << "note: " << p << "\n";
  char took[160];
  std::snprintf(took, sizeof took, "%zu games in %.1f s on %d worker processes (%ld cores).", setups.size(), secs, o.jobs,
                ::sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%s\n", took);
  if (!o.table.empty()) {
    std::ofstream out(o.table);
    out << markdown(pairs, o.command, o.games, problems, took);
    // Tested after the writing, so a file that couldn't be opened is reported here as well.
    if (!out) {
      std::cerr << "balance: cannot write " << o.table << "\n";
      return 1;
    }
  }
  return 0;
}

// ---- --fit ----

int fit(const Options& o) {
  // Plays each level in the five modes whatever --mode says, because fitlimits weighs one set of
  // base limits against all of them together.
  const game::LevelTable table = loadtable();
  checklevels(o, table);
  std::vector<GameSetup> setups;
  for (int level = o.firstlevel; level <= o.lastlevel; ++level) {
    const auto& entry = table.entries.at(static_cast<std::size_t>(level - 1));
    for (int mode = 1; mode <= 5; ++mode) {
      const game::LevelLimits lim = game::scalelimits({entry->movesleft, entry->expires, entry->scorecap},
                                                      std::to_string(mode), entry->pest.cell > 0);
      for (int g = 0; g < o.games; ++g) {
        GameSetup s{std::to_string(mode), level, seedof(o, level, mode, g)};
        s.unbounded = true;
        // The games must run past the present limits, since fitlimits tries up to twice the swaps
        // and time and five times the score target. A scaled limit of 20 swaps plays on to 50, a
        // target of 1000 points to 6000. Where a limit is missing, 90 swaps or a practically
        // endless time stand in.
        s.scoreto = lim.scorecap > 0 ? lim.scorecap * 6 : 0;
        s.swapsto = lim.movesleft > 0 ? lim.movesleft * 2 + 10 : 90;
        s.secondsto = lim.expires > 0 ? lim.expires * 2.0 : 1e9;
        setups.push_back(s);
      }
    }
  }
  // Keyed by level, so the proposals print in ascending order however the results arrived. Within
  // a mode the order of the games is arbitrary, which doesn't matter because the fit only counts
  // wins.
  std::map<int, std::array<std::vector<GameResult>, 5>> runs;
  runall(setups, o.jobs, [&](std::size_t i, const GameResult& r) {
    runs[setups[i].level][static_cast<std::size_t>(std::stoi(setups[i].mode) - 1)].push_back(r);
  });
  for (auto& [level, byMode] : runs) {
    const game::LevelDef& def = *table.entries.at(static_cast<std::size_t>(level - 1));
    const Fit f = fitlimits(level, def, byMode);
    std::printf("level %2d fit: movesleft %d expires %d scorecap %d  rates", level, f.limits.movesleft,
                f.limits.expires, f.limits.scorecap);
    for (int m = 0; m < 5; ++m)
      std::printf(" %s %.0f (%.0f)", kModeLabels[static_cast<std::size_t>(m)], f.rates[static_cast<std::size_t>(m)],
                  target(m + 1, level));
    std::printf("\n");
  }
  return 0;
}

}  // namespace

// Exits with 0 on success, 1 on a failure while running and 2 from usage.
int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  try {
    return o.fit ? fit(o) : play(o);
  } catch (const std::exception& e) {
    std::cerr << "balance: " << e.what() << "\n";
    return 1;
  }
}
