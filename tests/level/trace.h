// A scripted game through the playtest commands, recorded move by move: the level starts, its
// objective panel is closed, and swipes picked from the board's possible moves play until the
// level ends or the moves run out, the board left to settle after each. After every move the
// trace keeps the board, the status record and the score, so that two runs of the same game
// can be compared step by step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "level/play/level_json.h"
#include "play_world.h"
#include "tools/playtest/driver.h"

namespace leveltest {

struct TraceCase {
  std::string mode;
  int level = 1;
  std::uint64_t seed = 0;
  int moves = 12;
  // How the screen is started: "" for the live level, or the playtest's screen word.
  std::string screen;
};

struct TraceStep {
  int move = 0;
  int score = 0;
  std::string status;
  nlohmann::json board, levelstatus;
  bool settled = false;
};

// 64-bit FNV-1a of a text: a short, stable digest of a board or a status record.
inline std::string digest(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

inline std::string pointtext(pf::Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Plays the case; `level` names the screen the driver runs (the live one unless told).
inline std::vector<TraceStep> playtrace(const TraceCase& tc,
                                        const std::function<game::Level&(playtest::Driver&)>& level = {}) {
  playtest::DriverOptions o;
  o.seed = tc.seed;
  playtest::Driver d(o);
  auto screen = [&]() -> game::Level& { return level ? level(d) : d.game().level(); };
  std::vector<TraceStep> steps;
  const std::string start = "level " + tc.mode + " " + std::to_string(tc.level) + (tc.screen.empty() ? "" : " " + tc.screen);
  EXPECT_EQ(d.run(start)["ok"], true) << start;
  // Play begins when the objective panel's close button is tapped: the board drops in.
  d.run("advance 600");
  d.run("tap 160 425");
  d.run("advance 1600");
  auto record = [&](int move, bool settled) {
    game::Level& l = screen();
    TraceStep s;
    s.move = move;
    s.score = l.getlevelstatus().scorebuffer;
    s.status = l.getlevelstatus().status;
    s.board = d.run("board");
    s.levelstatus = d.run("status");
    s.settled = settled;
    steps.push_back(std::move(s));
  };
  record(0, true);
  for (int i = 0; i < tc.moves; ++i) {
    game::Level& l = screen();
    if (l.getlevelstatus().status != "playing") break;
    const auto moves = possiblemoves(l);
    if (moves.empty()) break;
    const auto [from, to] = moves[(static_cast<std::size_t>(i) * 7) % moves.size()];
    const pf::Point a = l.cells().at(from).candy->localToContent(0, 0);
    const pf::Point b = l.cells().at(to).candy->localToContent(0, 0);
    d.run("drag " + pointtext(a) + " " + pointtext(b) + " 100");
    const bool settled = d.run("idle 20000")["settled"] == true;
    record(i + 1, settled);
  }
  // A level that ended runs on to its end panel, with the completion's tally.
  if (screen().getlevelstatus().status != "playing") {
    d.run("advance 12000");
    record(-1, game::levelsettled(screen()));
  }
  return steps;
}

// The trace as the golden file keeps it: per move the score, the status and the digests.
inline nlohmann::json tracejson(const std::vector<TraceStep>& steps) {
  nlohmann::json out = nlohmann::json::array();
  for (const TraceStep& s : steps)
    out.push_back({{"move", s.move},
                   {"score", s.score},
                   {"status", s.status},
                   {"board", digest(s.board.dump())},
                   {"levelstatus", digest(s.levelstatus.dump())}});
  return out;
}

}  // namespace leveltest
