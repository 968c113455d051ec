// The game executable's command line and start, and how the shared generator is first seeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/cli.h"
#include "level/play/level.h"
#include "support/game_world.h"

namespace {

// What one run of the game left behind. The code stays -1 when the pipe cannot be opened or the
// shell behind it does not exit normally, so neither case can be taken for the 0, 1 or 2 the tests
// look for.
struct GameRun {
  int exitCode = -1;
  std::string out;  // standard output and error together
  double seconds = 0;
};

GameRun rungame(const std::string& env, const std::string& args) {
  GameRun r;
  // The shell splits this line, so env may be variable assignments or a whole "env -u" command,
  // and an argument that contains a space would arrive as two. An empty env leaves only a leading
  // space.
  const std::string cmd = env + " " + PIRROWEN_GAME + " " + args + " 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  // The loop above has read to end of file first, because a child blocked on a full pipe would
  // never exit and pclose waits for it. The result is a wait status, so WEXITSTATUS means
  // something only once WIFEXITED holds.
  const int st = pclose(p);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Counts line ends, not lines of text: "a\nb" gives 1 and an unfinished single line gives 0. A
// test that expects 1 therefore also demands that the message ends with a newline.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// An empty file in a folder, where a documents folder might have been meant.
std::string plainfile(const testing_support::TempDir& dir) {
  const std::string file = dir.file("notes.txt");
  // Opening the stream is what creates the file; it is closed, still empty, when the function
  // returns.
  std::ofstream out(file);
  return file;
}

TEST(Entry, HelpListsEveryOptionAndTheModelsTheGameKnows) {
  const GameRun r = rungame("", "--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option : {"--docs", "--size", "--model", "--seed", "--help", "\"BNRV200\""})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Entry, WithoutADisplayItSaysSoInOneLineAndFails) {
  testing_support::TempDir docs("entry");
  // Three ways to be without a display: a driver name SDL does not have, no display variables at
  // all, and the offscreen driver, which does exist but is expected to be refused too.
  for (const std::string env : {"SDL_VIDEODRIVER=nonexistent", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                "SDL_VIDEODRIVER=offscreen"}) {
    SCOPED_TRACE(env);
    const GameRun r = rungame(env, "--docs " + docs.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(lines(r.out), 1) << r.out;
    EXPECT_NE(r.out.find("display"), std::string::npos) << r.out;
    // The time covers the whole process from popen to pclose, so a start that waits or retries
    // before giving up fails here.
    EXPECT_LT(r.seconds, 1.0);
  }
}

TEST(Entry, BadValuesAreOneErrorLineAndAFailure) {
  // The long seed is above the largest 64-bit value and the bare "--seed" has no value at all. The
  // sizes fail by letters, by a missing number, by a width too long for an int, by passing the
  // largest side, or by a zero width.
  for (const std::string args : {"--seed abc", "--seed 99999999999999999999999", "--seed -1", "--seed 1e3",
                                 "--seed", "--size abcxdef", "--size x", "--size 99999999999x5",
                                 "--size 100000x100000", "--size 0x480", "--bogus"}) {
    SCOPED_TRACE(args);
    // The unusable driver tells two failures apart: a value that was wrongly accepted would go on
    // to the display error and exit with 1, so 2 shows that the arguments were refused first.
    const GameRun r = rungame("SDL_VIDEODRIVER=nonexistent", args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(lines(r.out), 1) << r.out;
  }
}

// A documents folder the game could not keep its files in is refused before anything starts.
TEST(Entry, ADocumentsFolderThatIsNoFolderIsOneErrorLineAndAFailure) {
  testing_support::TempDir tmp("entry");
  const std::string file = plainfile(tmp);
  // The second path does not exist and could not be made either, because its parent is the plain
  // file.
  for (const std::string& docs : {file, file + "/saves"}) {
    SCOPED_TRACE(docs);
    const GameRun r = rungame("SDL_VIDEODRIVER=nonexistent", "--docs " + docs);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(lines(r.out), 1) << r.out;
    // The message quotes the path as it was typed, also for the second case, where the obstacle is
    // its parent.
    EXPECT_NE(r.out.find("--docs \"" + docs + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("not a folder"), std::string::npos) << r.out;
  }
}

// Without a display the game stops before it makes its documents folder.
TEST(Entry, WithoutADisplayNoDocumentsFolderIsMade) {
  testing_support::TempDir tmp("entry");
  const std::string docs = tmp.path() + "/x/y/z";
  const GameRun r = rungame("SDL_VIDEODRIVER=nonexistent", "--docs " + docs);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(lines(r.out), 1) << r.out;
  // Looking for the first missing level is enough, since y and z cannot exist without x.
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/x"));
}

// A model name the game does not know still plays, as an ordinary model, and says so; the
// limited model's name, letter case included, is taken without a word.
TEST(Entry, AnUnknownModelIsSaidToPlayAsAnOrdinaryOne) {
  // The name differs from the known one only in letter case, so this also shows that the
  // comparison is exact. Two lines are expected: the notice about the model, then the display
  // error.
  const GameRun unknown = rungame("SDL_VIDEODRIVER=nonexistent", "--model bnrv200");
  EXPECT_EQ(unknown.exitCode, 1);  // no display, as the game would say with any model
  EXPECT_EQ(lines(unknown.out), 2) << unknown.out;
  const std::string said = "--model \"bnrv200\" is not a model the game knows (\"BNRV200\"); it plays as an ordinary model\n";
  EXPECT_NE(unknown.out.find(said), std::string::npos) << unknown.out;
  const GameRun known = rungame("SDL_VIDEODRIVER=nonexistent", "--model BNRV200");
  EXPECT_EQ(lines(known.out), 1) << known.out;
  EXPECT_EQ(known.out.find("ordinary"), std::string::npos) << known.out;
}

TEST(Cli, ADocumentsFolderMustBeAFolderThatCanBeWrittenOrMade) {
  testing_support::TempDir tmp("cli");
  const std::string file = plainfile(tmp);
  struct Case {
    std::string dir;
    std::string problem;  // a part of the answer; "": none
  };
  // A missing folder is fine as long as it could be made below a writable one. When a plain file
  // stands in the way, the answer names that file and not the path asked about: "notes.txt/a/b" is
  // blamed on "notes.txt".
  for (const Case& k : {Case{tmp.path(), ""}, Case{tmp.path() + "/", ""}, Case{tmp.path() + "/a/b/c", ""},
                        Case{file, "is not a folder"},
                        Case{file + "/saves", "\"" + file + "\" is not a folder"},
                        Case{file + "/a/b", "\"" + file + "\" is not a folder"}, Case{"", "is not a folder"}}) {
    SCOPED_TRACE(k.dir);
    const auto problem = game::documentsproblem(k.dir);
    if (k.problem.empty()) {
      // An empty optional means the folder will do. The dereference is evaluated only when the
      // check fails, which is when there is a text to show.
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(k.problem), std::string::npos) << *problem;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/a")) << "it only looks";
}

TEST(Cli, ADocumentsFolderThatCannotBeWrittenIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "a folder's permissions do not hold back root";
  testing_support::TempDir tmp("cli");
  const std::string locked = tmp.file("locked");
  std::filesystem::create_directory(locked);
  // Read and execute let the folder be entered and listed, but nothing can be created in it.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const auto inside = game::documentsproblem(locked);
  const auto under = game::documentsproblem(locked + "/saves");
  // The rights come back before the checks, because a failed ASSERT_TRUE leaves the test at once
  // and the folder would stay locked.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  ASSERT_TRUE(inside);
  EXPECT_NE(inside->find("cannot be written"), std::string::npos) << *inside;
  ASSERT_TRUE(under);
  EXPECT_NE(under->find("cannot be written"), std::string::npos) << *under;
}

TEST(Cli, ValuesAreDigitsInRangeOrNothing) {
  EXPECT_EQ(game::parseseed("7"), 7u);
  // The largest 64-bit value, 2^64 - 1, is still taken; the list below holds the number one
  // higher, which must be refused and not wrap to 0.
  EXPECT_EQ(game::parseseed("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "-1", "+1", "1e3", "0x10", " 7", "7 ", "18446744073709551616", "abc"})
    EXPECT_FALSE(game::parseseed(bad)) << bad;
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  // 16384 is the largest side allowed, and one more is refused. The refused cases leave w and h at
  // zero, which is never compared because no size comes back.
  for (const Case& k : {Case{"480x720", true, 480, 720}, Case{"1x1", true, 1, 1}, Case{"16384x16384", true, 16384, 16384},
                        Case{"16385x10", false}, Case{"0x10", false}, Case{"x", false}, Case{"480", false},
                        Case{"480x", false}, Case{"480x720x3", false}, Case{"-4x5", false}}) {
    auto s = game::parsesize(k.text);
    ASSERT_EQ(s.has_value(), k.ok) << k.text;
    if (s) {
      EXPECT_EQ(s->width, k.w);
      EXPECT_EQ(s->height, k.h);
    }
  }
}

// A board's piece ids, as dealt by a fresh game on a runtime seeded as given.
std::vector<std::string> dealt(std::optional<std::uint64_t> seed) {
  // An empty seed is passed on as it is, which leaves the runtime to find its own.
  testing_support::GameWorld w([&](pf::RuntimeOptions& o) { o.seed = seed; });
  w.game->level().jumpstart("3", 5);
  std::vector<std::string> ids;
  // The ids keep the order of the cells, so two boards compare equal only if each position holds
  // the same piece.
  for (const game::BoardCell& c : w.game->level().cells()) ids.push_back(c.ctypeid);
  return ids;
}

TEST(Seeding, EveryLaunchDealsItsOwnBoardUnlessASeedIsGiven) {
  EXPECT_NE(dealt(std::nullopt), dealt(std::nullopt));
  EXPECT_EQ(dealt(7), dealt(7));
}

}  // namespace
