// A whole headless game through the playtest commands: level 1 in the middle mode, thirty
// swipes picked from the board's possible moves, the board left to settle after each.
#include <gtest/gtest.h>

#include "level/play/level_json.h"
#include "play_world.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

struct Outcome {
  json board;
  int scorebuffer = 0;
  int cascaders = 0;
};

std::string point(pf::Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

Outcome play(std::uint64_t seed) {
  playtest::DriverOptions o;
  o.seed = seed;
  playtest::Driver d(o);
  EXPECT_EQ(d.run("level 3 1")["ok"], true);
  // Play begins when the objective panel's close button is tapped: the board drops in.
  d.run("advance 600");
  d.run("tap 160 425");
  d.run("advance 1600");
  game::Level& level = d.game().level();
  // A score target out of reach, so that all thirty swipes play before the level is won.
  level.currentlevel().scorecap = 10000000;
  int score = level.getlevelstatus().scorebuffer;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(testing::Message() << "swipe " << i + 1);
    const auto moves = leveltest::possiblemoves(level);
    if (moves.empty()) {
      ADD_FAILURE() << "no move left on the board";
      break;
    }
    const auto [from, to] = moves[(static_cast<std::size_t>(i) * 7) % moves.size()];
    const pf::Point a = level.cells().at(from).candy->localToContent(0, 0);
    const pf::Point b = level.cells().at(to).candy->localToContent(0, 0);
    EXPECT_EQ(d.run("drag " + point(a) + " " + point(b) + " 100")["ok"], true);
    EXPECT_EQ(d.run("idle 20000")["settled"], true);
    // Every picked swap matched: it scored and stayed.
    EXPECT_GT(level.getlevelstatus().scorebuffer, score);
    score = level.getlevelstatus().scorebuffer;
  }
  // The board is full and at rest.
  for (const game::BoardCell& c : level.cells()) {
    if (c.isBlackhole) continue;
    EXPECT_TRUE(game::pieceid::iscolour(c.ctypeid) || c.ctypeid == "z") << "cell " << c.index << " " << c.ctypeid;
    const game::CandyPiece* p = c.candy.get();
    EXPECT_NE(p, nullptr) << "cell " << c.index;
    if (!p) continue;
    EXPECT_EQ(p->index, c.index);
    EXPECT_FLOAT_EQ(p->y, c.y) << "cell " << c.index;
    EXPECT_EQ(p->ctypeid, c.ctypeid) << "cell " << c.index;
  }
  const game::LevelStatus& s = level.getlevelstatus();
  EXPECT_EQ(s.animationcount, 0);
  EXPECT_FALSE(s.swapping || s.cascading || s.gotmatch);
  EXPECT_EQ(level.movetransitions().activeCount(), 0u);
  EXPECT_EQ(level.paneltransitions().activeCount(), 0u);
  EXPECT_FALSE(game::haslineofthree(level.cells(), level.boardsize()));
  return {d.run("board"), s.scorebuffer, s.cascaders};
}

TEST(ScriptedGame, ThirtySwipesOnLevelOneEndOnAFullBoardTheSameWayTwice) {
  const Outcome first = play(20240607);
  const Outcome second = play(20240607);
  EXPECT_GT(first.scorebuffer, 30 * 150);
  EXPECT_EQ(first.scorebuffer, second.scorebuffer);
  EXPECT_EQ(first.board, second.board);
  const Outcome other = play(11);
  EXPECT_NE(first.board, other.board);
}

}  // namespace
