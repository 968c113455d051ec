// Two copies of the game on one documents folder: two child processes, each with its own game,
// complete a level at the same moment, round after round (200 by default; PIRROWEN_COPY_ROUNDS=N
// asks for N). After every round the progress file holds every unlock and best score that
// either copy's returned saves wrote: neither save builds on a file read before the other's
// was in place.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "level/play/level_table.h"
#include "suite/saved_progress.h"
#include "support/headless.h"

namespace {

constexpr int kDefaultRounds = 200;
constexpr int kAnswerMs = 20000;  // a copy that says nothing for this long has failed

int rounds() {
  const char* v = std::getenv("PIRROWEN_COPY_ROUNDS");
  return v ? std::max(1, std::atoi(v)) : kDefaultRounds;
}

// One copy: at each "g" from the parent it completes a level of its own two modes (copy 0
// plays modes 1 and 2, copy 1 modes 3 and 4) with a score above all before, and says so; it
// ends at anything else.
[[noreturn]] void runCopy(const std::string& docs, int id, int in, int out) {
  saved::ChildGame child(docs);
  game::Gameconfig& store = child.store();
  store.getGamelevels();
  const int levels = child.game->levels().count();
  char go = 0;
  for (int round = 1; ::read(in, &go, 1) == 1 && go == 'g'; ++round) {
    const int mode = 1 + 2 * id + round % 2;
    const int n = 1 + (round / 2) % (levels - 1);
    const long long score = round * 10LL + id;
    store.UpdateLevelCompletion(std::to_string(mode), n, score);
    saved::tellCompletion(out, mode, n, score);
  }
  ::_exit(0);
}

// A running copy; it ends with this object (told to, and waited for).
struct Copy {
  pid_t pid = -1;
  int in = -1, out = -1;  // the parent's ends: to the copy, from it

  Copy(const std::string& docs, int id) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(down[1]);
      ::close(up[0]);
      runCopy(docs, id, down[0], up[1]);
    }
    ::close(down[0]);
    ::close(up[1]);
    in = down[1];
    out = up[0];
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  ~Copy() {
    if (::write(in, "q", 1) != 1 && pid > 0) ::kill(pid, SIGKILL);
    ::close(in);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    ::close(out);
  }
};

// The copy's line for one round, or "" when it says nothing in time.
std::string answer(const Copy& c) {
  std::string line;
  char ch = 0;
  pollfd p{c.out, POLLIN, 0};
  while (line.empty() || line.back() != '\n') {
    if (::poll(&p, 1, kAnswerMs) != 1 || ::read(c.out, &ch, 1) != 1) return "";
    line += ch;
  }
  return line;
}

TEST(TwoCopies, SavingAtTheSameMomentLoseNeitherCopysProgress) {
  testing_support::TempDir docs{"copies"};
  Copy copies[2] = {{docs.path(), 0}, {docs.path(), 1}};
  ASSERT_GT(copies[0].pid, 0);
  ASSERT_GT(copies[1].pid, 0);
  saved::Promised p;
  const int total = rounds();
  for (int round = 1; round <= total; ++round) {
    for (const Copy& c : copies) ASSERT_EQ(::write(c.in, "g", 1), 1);
    for (const Copy& c : copies) {
      const std::string line = answer(c);
      ASSERT_FALSE(line.empty()) << "round " << round << ": a copy gave no answer";
      p.add(line);
    }
    if (!saved::holds(docs.path(), p, "after round " + std::to_string(round) + ": ")) break;
  }
  EXPECT_EQ(p.saves, 2 * total);
}

}  // namespace
