// Games in child processes saving on one documents folder: the game each child runs, the lines
// it writes for every save that returned, and the check that the files keep what those saves
// promised.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/game.h"
#include "app/gameconfig.h"
#include "platform/json.h"
#include "platform/runtime.h"

namespace saved {

// The game of a child process on the folder; the child dies with the test.
struct ChildGame {
  std::unique_ptr<pf::Runtime> rt;
  std::unique_ptr<game::Game> game;
  explicit ChildGame(const std::string& docs) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs;
    rt = std::make_unique<pf::Runtime>(o);
    game = std::make_unique<game::Game>(*rt);
  }
  game::Gameconfig& store() { return game->gameconfig(); }
};

// Tells the parent of one returned save: "L MODE LEVEL SCORE" for a completion, "S STATE" for a
// toggle. A child that cannot tell ends.
inline void tellLine(int out, const std::string& line) {
  if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
}
inline void tellCompletion(int out, int mode, int n, long long score) {
  tellLine(out, "L " + std::to_string(mode) + " " + std::to_string(n) + " " + std::to_string(score) + "\n");
}
inline void tellToggle(int out, const std::string& state) { tellLine(out, "S " + state + "\n"); }

inline std::optional<std::string> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the returned saves have promised so far.
struct Promised {
  std::map<std::pair<int, int>, long long> best;  // (mode, level) -> score
  std::map<std::pair<int, int>, bool> unlocked;
  bool settings = false;
  int saves = 0;

  // Takes in the lines a child wrote.
  void add(const std::string& text) {
    std::istringstream lines(text);
    for (std::string kind; lines >> kind;) {
      if (kind == "L") {
        int mode = 0, n = 0;
        long long score = 0;
        lines >> mode >> n >> score;
        best[{mode, n}] = std::max(best[{mode, n}], score);
        unlocked[{mode, n + 1}] = true;
      } else {
        std::string state;
        lines >> state;
        settings = true;
      }
      ++saves;
    }
  }
};

// Checks the folder's files against every promise; false at the first broken one (`at` begins
// each failure).
inline bool holds(const std::string& docs, const Promised& p, const std::string& at) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(docs)) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name.find(".bad"), std::string::npos) << at << "a file was set aside: " << name;
  }
  const auto text = slurp(docs + "/" + game::Gameconfig::kLevelsFile);
  if (p.saves > 0 || text) {
    if (!text) {
      ADD_FAILURE() << at << "levels.json is gone";
      return false;
    }
    const auto doc = pf::decodeJson(*text);
    if (!doc || !doc->is_object()) {
      ADD_FAILURE() << at << "levels.json does not decode: " << text->substr(0, 200);
      return false;
    }
    const game::LevelMenuStats stats{*doc};
    for (const auto& [key, score] : p.best) {
      const game::LevelStat s = stats.stat(std::to_string(key.first), key.second);
      if (s.score < score) {
        ADD_FAILURE() << at << "mode " << key.first << " level " << key.second << " lost its best score " << score
                      << " (the file holds " << s.score << ")";
        return false;
      }
    }
    for (const auto& [key, on] : p.unlocked) {
      if (on && stats.stat(std::to_string(key.first), key.second).unlocked != game::flag::T) {
        ADD_FAILURE() << at << "mode " << key.first << " level " << key.second << " lost its unlock";
        return false;
      }
    }
  }
  if (p.settings) {
    const auto settings = slurp(docs + "/" + game::Gameconfig::kSettingsFile);
    const auto doc = settings ? pf::decodeJson(*settings) : std::nullopt;
    if (!doc || !doc->is_object() || !doc->contains("soundstate")) {
      ADD_FAILURE() << at << "settings.json is not whole";
      return false;
    }
  }
  return true;
}

}  // namespace saved
