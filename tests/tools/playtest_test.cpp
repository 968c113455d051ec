// The playtest tool, run as a program: one well-formed JSON line per command.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/headless.h"

using testing_support::TempDir;

namespace {

// The result of one run of the program. The exit code stays -1 when the program could not be
// started or did not exit by itself.
struct ToolRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

// Runs the tool through the shell and collects its standard output. The arguments are pasted in
// unquoted, so the shell splits them at spaces, and a path with a space in it would arrive as two.
// Standard error is dropped, so the lines hold answers only.
ToolRun runPlaytest(const std::string& args) {
  ToolRun r;
  std::string cmd = std::string(PIRROWEN_PLAYTEST) + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1 << 16];
  // The whole output is gathered before it is split, since an answer such as a tree may run across
  // two reads of the buffer.
  std::string all;
  while (size_t n = fread(buf, 1, sizeof buf, p)) all.append(buf, n);
  // pclose waits for the program and returns a wait status, not the exit code, which has to be
  // unpacked; a shell ended by a signal gives -1.
  int st = pclose(p);
  r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::istringstream in(all);
  // The newline that ends the last answer adds no empty line, but a blank line between answers
  // would count and upset the size checks.
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

TEST(Playtest, EveryCommandAnswersWithOneJsonLine) {
  TempDir dir("pt");
  std::string shot = dir.file("shot.png");
  // The stream is a temporary that closes at the end of this statement, so the script is fully on
  // disk before the tool reads it.
  std::ofstream(dir.file("script.txt")) << "start\n"
                                           "advance 100\n"
                                           "tap 160 240\n"
                                           "drag 10 10 100 100 50\n"
                                           "drag 10 10 100 100\n"
                                           "key back down\n"
                                           "shot " << shot << "\n"
                                           "tree\n"
                                           "bogus 1 2\n"
                                           "advance\n"
                                           "\n"
                                           "# a comment\n"
                                           "quit\n"
                                           "advance 100\n";
  ToolRun r = runPlaytest("--seed 1 --docs " + dir.path() + " " + dir.file("script.txt"));
  EXPECT_EQ(r.exitCode, 0);
  // Ten commands from start to the bare advance, plus quit, make 11. The answers are therefore
  // numbered by command: 6 is shot, 7 is tree, 8 is bogus and 10 is quit.
  ASSERT_EQ(r.lines.size(), 11u);  // blank lines and comments answer nothing; nothing after quit
  std::vector<nlohmann::json> answers;
  for (auto& l : r.lines) {
    // With exceptions turned off a malformed line gives a discarded value, so the assertion can
    // print the line itself.
    auto j = nlohmann::json::parse(l, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << l;
    ASSERT_TRUE(j.is_object()) << l;
    answers.push_back(j);
  }
  EXPECT_EQ(answers[0]["ok"], true);
  // The clock moves in whole frames and may stop short of 100; 17 leaves room for one frame at 60
  // a second.
  EXPECT_NEAR(answers[1]["now"].get<double>(), 100, 17);
  EXPECT_TRUE(answers[6].contains("file"));
  EXPECT_TRUE(std::ifstream(shot).good());
  ASSERT_TRUE(answers[7].contains("tree"));
  EXPECT_EQ(answers[7]["tree"]["kind"], "group");
  EXPECT_FALSE(answers[7]["tree"]["children"].empty());
  EXPECT_TRUE(answers[8].contains("error"));
  EXPECT_TRUE(answers[9].contains("error"));
  EXPECT_EQ(answers[10]["ok"], true);
}

TEST(Playtest, UnreadableScriptIsExitCodeTwo) {
  ToolRun r = runPlaytest("/nonexistent/script.txt");
  // A code of its own, with no answer at all, sets a script that cannot be opened apart from one
  // whose commands fail: those still end with 0, as the first test shows.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.lines.empty());
}

TEST(Playtest, TreeNodesCarryContentBounds) {
  TempDir dir("pt");
  std::ofstream(dir.file("s.txt")) << "start\ntree\n";
  ToolRun r = runPlaytest("--docs " + dir.path() + " " + dir.file("s.txt"));
  ASSERT_EQ(r.lines.size(), 2u);
  auto tree = nlohmann::json::parse(r.lines[1])["tree"];
  // One child with four numbers is enough, as a node may come without bounds.
  bool sawBounds = false;
  for (auto& c : tree["children"])
    if (c.contains("bounds") && c["bounds"].size() == 4) sawBounds = true;
  EXPECT_TRUE(sawBounds);
}

}  // namespace

namespace {

// Tries a directory as the script, two scripts, a seed that is not a number, one too large for 64
// bits, a negative one and an unknown option. Each must stop the program before it answers
// anything.
TEST(Playtest, BadProgramArgumentsAreExitCodeTwo) {
  TempDir dir("pt");
  std::ofstream(dir.file("a.txt")) << "status\n";
  for (const std::string& args : std::vector<std::string>{dir.path(), dir.file("a.txt") + " " + dir.file("a.txt"), "--seed abc",
                                 "--seed 99999999999999999999999", "--seed -1", "--bogus"}) {
    SCOPED_TRACE(args);
    ToolRun r = runPlaytest(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.lines.empty());
  }
}

// The first six commands are refused before the game starts, and status then shows that no level
// came of them. The rest are mixed with valid commands, to show that an error does not end the
// script.
TEST(Playtest, CommandsWithWordsThatDoNotFitAreErrorsThatChangeNothing) {
  TempDir dir("pt");
  std::ofstream(dir.file("s.txt")) << "level 3 1.5\n"
                                      "level 1 1 extra\n"
                                      "advance 86400001\n"
                                      "advance -5\n"
                                      "drag 1 2 3 4 999999999\n"
                                      "tap 1 nan\n"
                                      "status\n"
                                      "start\n"
                                      "start\n"
                                      "level 3 1\n"
                                      "special 40 1 diagonal\n"
                                      "scorecap -3\n"
                                      "key escape up\n"
                                      "advance 1000\n";
  ToolRun r = runPlaytest(dir.file("s.txt"));
  ASSERT_EQ(r.lines.size(), 14u);
  std::vector<nlohmann::json> a;
  for (auto& l : r.lines) a.push_back(nlohmann::json::parse(l));
  // Index 8 is the second start, refused because the game is already running; the others are
  // commands with a bad, missing or surplus word.
  for (int i : {0, 1, 2, 3, 4, 5, 8, 10, 11, 12}) { EXPECT_TRUE(a[i].contains("error")) << r.lines[i]; }
  EXPECT_EQ(a[6], nlohmann::json::parse(R"({"levelstatus": {}})"));  // no level was started
  EXPECT_EQ(a[7]["ok"], true);
  EXPECT_EQ(a[9]["ok"], true);
  EXPECT_EQ(a[13]["ok"], true);
}

}  // namespace
