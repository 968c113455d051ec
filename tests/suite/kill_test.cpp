// Kills during saves: a child process completes levels and flips a toggle through the store in
// a loop, telling the parent each save that has returned, and is killed (SIGKILL) at a random
// moment, again and again on the same documents folder. After every kill the progress file is
// whole and of the form the game reads, and it holds every unlock and best score that a
// returned save wrote; a sound file is never set aside. 200 kills in all by default, spread
// over a few tests that run side by side; PIRROWEN_KILLS=N asks for N.
#include <gtest/gtest.h>

#include <chrono>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level_table.h"
#include "platform/files.h"
#include "platform/json.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShards = 4;
constexpr int kDefaultKills = 200;

int killsPerShard() {
  int total = kDefaultKills;
  if (const char* v = std::getenv("PIRROWEN_KILLS")) total = std::max(kShards, std::atoi(v));
  return (total + kShards - 1) / kShards;
}

// The child: saves until it is killed. Round r's scores are all above any earlier round's,
// so every completion it makes is a new best and is written.
[[noreturn]] void saver(const std::string& docs, int round, int out) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  pf::RuntimeOptions o = game::defaultOptions(true);
  o.documentsDir = docs;
  pf::Runtime rt(o);
  game::Game g(rt);
  game::Gameconfig& store = g.gameconfig();
  store.openSettings();
  store.getGamelevels();
  const int levels = g.levels().count();
  for (long j = 0;; ++j) {
    char line[96];
    int len = 0;
    if (j % 7 == 3) {
      std::string& sound = store.getAppConfig().soundstate;
      sound = sound == game::toggle::on ? game::toggle::off : game::toggle::on;
      store.saveSettings();
      len = std::snprintf(line, sizeof line, "S %s\n", sound.c_str());
    } else {
      const int mode = static_cast<int>(1 + j % 5);
      const int n = static_cast<int>(1 + (j / 5) % (levels - 1));
      const long long score = static_cast<long long>(round) * 1000000 + j + 1;
      store.UpdateLevelCompletion(std::to_string(mode), n, score);
      len = std::snprintf(line, sizeof line, "L %d %d %lld\n", mode, n, score);
    }
    if (::write(out, line, static_cast<std::size_t>(len)) != len) ::_exit(3);
  }
}

std::optional<std::string> slurp(const std::string& path) {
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
};

class KillDuringSave : public testing::TestWithParam<int> {
 protected:
  testing_support::TempDir docs{"kill"};

  // One child, killed `delayUs` after it starts (startup) or after its first returned save
  // (so that the machine's load does not decide where the kills fall); the lines it wrote.
  std::string killedsaver(int round, bool startup, int delayUs) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      saver(docs.path(), round, fds[1]);
    }
    ::close(fds[1]);
    std::string lines;
    char buf[4096];
    if (!startup) {
      pollfd p{fds[0], POLLIN, 0};
      while (lines.find('\n') == std::string::npos && ::poll(&p, 1, 30000) == 1) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        lines.append(buf, static_cast<std::size_t>(n));
      }
    }
    ::usleep(static_cast<useconds_t>(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) lines.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself: " << status;
    return lines;
  }

  // Checks the files against every promise; false at the first broken one.
  bool holds(const Promised& p, int round) {
    const std::string at = "after kill " + std::to_string(round) + ": ";
    for (const auto& e : fs::directory_iterator(docs.path())) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find(".bad"), std::string::npos) << at << "a file was set aside: " << name;
    }
    const auto text = slurp(docs.file(game::Gameconfig::kLevelsFile));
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
      const auto settings = slurp(docs.file(game::Gameconfig::kSettingsFile));
      const auto doc = settings ? pf::decodeJson(*settings) : std::nullopt;
      if (!doc || !doc->is_object() || !doc->contains("soundstate")) {
        ADD_FAILURE() << at << "settings.json is not whole";
        return false;
      }
    }
    return true;
  }

  // Runs `kills` killed savers on the folder; the number of returned saves they made.
  int killloop(int kills, std::uint64_t seed) {
    std::mt19937_64 rnd(seed);
    Promised p;
    for (int round = 1; round <= kills; ++round) {
      // Most kills fall in the saving loop, some during the start-up and the first open.
      const bool startup = std::uniform_int_distribution<int>(0, 3)(rnd) == 0;
      const int delayUs = std::uniform_int_distribution<int>(0, startup ? 150000 : 60000)(rnd);
      std::istringstream lines(killedsaver(round, startup, delayUs));
      for (std::string kind; lines >> kind;) {
        if (kind == "L") {
          int mode = 0, n = 0;
          long long score = 0;
          lines >> mode >> n >> score;
          p.best[{mode, n}] = std::max(p.best[{mode, n}], score);
          p.unlocked[{mode, n + 1}] = true;
        } else {
          std::string state;
          lines >> state;
          p.settings = true;
        }
        ++p.saves;
      }
      if (!holds(p, round)) break;
    }
    return p.saves;
  }
};

TEST_P(KillDuringSave, NoKillLosesProgressOrLeavesAFileHalfWritten) {
  const int kills = killsPerShard();
  const int saves = killloop(kills, static_cast<std::uint64_t>(GetParam()));
  // The kills let the saver get saves in, or the test proves nothing.
  EXPECT_GE(saves, kills / 2);
  std::printf("%d kills, %d returned saves\n", kills, saves);
}

INSTANTIATE_TEST_SUITE_P(Shards, KillDuringSave, testing::Range(1, kShards + 1));

// The temporary files of saves that a kill cut short go at the next start.
TEST_F(KillDuringSave, TheNextStartClearsTheTemporaryFilesOfCutSaves) {
  killloop(12, 99);
  {  // a cut save of our own, for sure
    pf::RuntimeOptions o = game::defaultOptions(true);
    o.documentsDir = docs.path();
    pf::Runtime rt(o);
    rt.files().simulateCrashBeforeRename = true;
    rt.files().write(game::Gameconfig::kLevelsFile, "{}");
  }
  std::ofstream(docs.file("notes.txt")) << "the player's own";  // not ours: it stays
  // The next start comes a while later: a temporary only seconds old may be another running
  // copy's save in progress, and is left alone.
  for (const auto& e : fs::directory_iterator(docs.path()))
    fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(10));
  pf::RuntimeOptions o = game::defaultOptions(true);
  o.documentsDir = docs.path();
  pf::Runtime rt(o);
  game::Game g(rt);
  g.start();
  rt.advance(6000);
  for (const auto& e : fs::directory_iterator(docs.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.rfind(".levels.json.", 0) == 0 || name.rfind(".settings.json.", 0) == 0)
        << "left behind: " << name;
  }
  EXPECT_TRUE(fs::exists(docs.file("notes.txt")));
}

}  // namespace
