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
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level_table.h"
#include "platform/files.h"
#include "suite/saved_progress.h"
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
  saved::ChildGame child(docs);
  game::Gameconfig& store = child.store();
  store.openSettings();
  store.getGamelevels();
  const int levels = child.game->levels().count();
  for (long j = 0;; ++j) {
    if (j % 7 == 3) {
      std::string& sound = store.getAppConfig().soundstate;
      sound = sound == game::toggle::on ? game::toggle::off : game::toggle::on;
      store.saveSettings();
      saved::tellToggle(out, sound);
    } else {
      const int mode = static_cast<int>(1 + j % 5);
      const int n = static_cast<int>(1 + (j / 5) % (levels - 1));
      const long long score = static_cast<long long>(round) * 1000000 + j + 1;
      store.UpdateLevelCompletion(std::to_string(mode), n, score);
      saved::tellCompletion(out, mode, n, score);
    }
  }
}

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

  // Runs `kills` killed savers on the folder; the number of returned saves they made.
  int killloop(int kills, std::uint64_t seed) {
    std::mt19937_64 rnd(seed);
    saved::Promised p;
    for (int round = 1; round <= kills; ++round) {
      // Most kills fall in the saving loop, some during the start-up and the first open.
      const bool startup = std::uniform_int_distribution<int>(0, 3)(rnd) == 0;
      const int delayUs = std::uniform_int_distribution<int>(0, startup ? 150000 : 60000)(rnd);
      p.add(killedsaver(round, startup, delayUs));
      if (!saved::holds(docs.path(), p, "after kill " + std::to_string(round) + ": ")) break;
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
