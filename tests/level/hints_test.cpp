// The move finder on small boards, and on the virtual clock the hint delay, the pulse, and
// the reshuffle of a board without moves, also under the options panel.
#include <gtest/gtest.h>

#include "tools/playtest/driver.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "hazard_timer.h"
#include "level/rules/move_finder.h"
#include "play_world.h"
#include "screens/leveloptions.h"
#include "tiny_board.h"

namespace {

using leveltest::PlayWorld;
using leveltest::HazardTimer;
using leveltest::TinyBoard;

// ---------------------------------------------------------------- the finder

// A cell of a tiny board by column and row.
struct At {
  int c, r;
};

TEST(MoveFinder, TheFirstMoveAndItsHintCellsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // top row first; 'o' pieces that never match
    std::function<void(TinyBoard&)> dress;
    std::vector<At> hint;  // the partners, then the cell to move; empty: no move
  };
  auto none = [](TinyBoard&) {};
  const std::vector<Case> cases = {
      {"two in a row and one below the next cell: that one moves up",
       {"oooo", "aaoo", "ooao"}, none, {{2, 2}, {1, 2}, {3, 1}}},
      {"two beyond the cell moved into", {"aoaa"}, none, {{3, 1}, {4, 1}, {1, 1}}},
      {"moving left", {"aaoa"}, none, {{2, 1}, {1, 1}, {4, 1}}},
      {"moving down a column", {"a", "o", "a", "a"}, none, {{1, 2}, {1, 1}, {1, 4}}},
      {"one on each side of the cell moved into", {"oa", "ao", "oa"}, none, {{2, 3}, {2, 1}, {1, 2}}},
      {"a line piece beside a wrapper wins over the line it would also make",
       {"abaa"},
       [](TinyBoard& b) {
         b.special(1, 1, "1");
         b.special(2, 1, "2");
       },
       {{2, 1}, {1, 1}}},
      {"a colour bomb beside a plain piece", {"zb"}, [](TinyBoard& b) { b.special(1, 1, "z"); }, {{2, 1}, {1, 1}}},
      {"a colour bomb beside a colour bomb", {"zz"},
       [](TinyBoard& b) {
         b.special(1, 1, "z");
         b.special(2, 1, "z");
       },
       {{2, 1}, {1, 1}}},
      {"a colour bomb beside an opened gold frame", {"za"},
       [](TinyBoard& b) {
         b.special(1, 1, "z");
         b.special(2, 1, "4");
       },
       {{2, 1}, {1, 1}}},
      {"a colour bomb beside a mystery box", {"zb"},
       [](TinyBoard& b) {
         b.special(1, 1, "z");
         b.at(2, 1).ismystery = true;
       },
       {}},
      {"a colour bomb beside a crown", {"z*"},
       [](TinyBoard& b) {
         b.special(1, 1, "z");
         b.at(2, 1).eng = true;
       },
       {}},
      {"two last orb keys side by side are no pair", {"ab"},
       [](TinyBoard& b) {
         b.special(1, 1, "5");
         b.special(2, 1, "5");
       },
       {}},
      {"a gold frame is no partner", {"oao", "aoa"},
       [](TinyBoard& b) { b.at(3, 1).iskeyhole = "a"; }, {}},
      {"the same board with a plain piece there", {"oao", "aoa"}, none, {{1, 1}, {3, 1}, {2, 2}}},
      {"nothing moves into a gold frame", {"aoo", "oaa"},
       [](TinyBoard& b) { b.at(1, 1).iskeyhole = "o"; }, {}},
      {"nothing moves into a hole", {"a-aa"}, none, {}},
      {"a board of diagonals has no move", {"abcab", "bcabc", "cabca", "abcab", "bcabc"}, none, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TinyBoard b(k.rows);
    k.dress(b);
    game::setswipeflags(b.cells, b.size);
    std::vector<int> expected;
    for (At a : k.hint) expected.push_back(b.n(a.c, a.r));
    const game::FoundMove m = game::findmove(b.cells, b.size);
    EXPECT_EQ(m.hint, expected);
    if (!expected.empty()) {
      EXPECT_EQ(m.cell, expected.back());
    }
    EXPECT_EQ(game::listmoves(b.cells, b.size).empty(), expected.empty());
  }
}

// True when cell t stands in a line of three of its own id.
bool linethrough(const game::CellList& cells, game::BoardSize size, int t) {
  const std::string& id = cells.id(t);
  const int c = size.column(t), r = size.row(t);
  auto same = [&](int dc, int dr) { return cells.id(size.cell(c + dc, r + dr)) == id && size.cell(c + dc, r + dr); };
  for (auto [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}})
    for (int k = -2; k <= 0; ++k)
      if (same(k * dc, k * dr) && same((k + 1) * dc, (k + 1) * dr) && same((k + 2) * dc, (k + 2) * dr)) return true;
  return false;
}

// On random boards the finder lists exactly the swaps whose moving piece lands in a line.
TEST(MoveFinder, ItListsExactlyTheSwapsThatMakeALineOnRandomBoards) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    pf::Random random(seed);
    std::vector<std::string> rows(7, std::string(6, 'a'));
    for (std::string& row : rows)
      for (char& ch : row) ch = static_cast<char>('a' + random.random(4) - 1);
    TinyBoard b(rows);
    const int step[] = {b.size.rows, -1, -b.size.rows, 1};
    std::set<std::pair<int, int>> listed;
    for (const game::FoundMove& m : game::listmoves(b.cells, b.size))
      listed.insert({m.cell, m.cell + step[static_cast<int>(m.way)]});
    for (game::BoardCell& a : b.cells) {
      for (auto [can, d] : {std::pair{a.canswipe_right, step[0]}, std::pair{a.canswipe_down, step[1]},
                            std::pair{a.canswipe_left, step[2]}, std::pair{a.canswipe_up, step[3]}}) {
        if (!can) continue;
        game::BoardCell& t = b.cells.at(a.index + d);
        // The moving piece in its new place; the piece it displaces left out of the count.
        const std::string mine = a.ctypeid, theirs = t.ctypeid;
        t.ctypeid = mine;
        a.ctypeid = "#";
        const bool line = linethrough(b.cells, b.size, t.index);
        t.ctypeid = theirs;
        a.ctypeid = mine;
        EXPECT_EQ(listed.count({a.index, t.index}) == 1, line) << a.index << " to " << t.index;
      }
    }
  }
}

// ---------------------------------------------------------------- the hint on the clock

// The background with one move: two "d" side by side in row 5 and a third below the cell
// to their right, which moves up.
struct HintWorld : PlayWorld {
  HintWorld() {
    paint(at(4, 5), "d");
    paint(at(5, 5), "d");
    paint(at(6, 4), "d");
    level().setswipeflags();
  }
  std::vector<int> expected() { return {at(5, 5), at(4, 5), at(6, 4)}; }
  float scale(int n) { return piece(n).xScale; }
  int delay() { return game->gameconfig().getAppConfig().hintdelay; }
};

TEST(Hint, AfterTheDelayTheMovesPiecesPulseTogether) {
  HintWorld w;
  ASSERT_EQ(w.delay(), 5000);
  w.level().starthint();
  w.run(4950);
  EXPECT_TRUE(w.level().hintcells().empty());
  const double armed = w.rt->now() + 100;
  while (w.level().hintcells().empty() && w.rt->now() < armed) w.rt->step();
  const std::vector<int> hint = w.level().hintcells();
  ASSERT_EQ(hint, w.expected());
  for (int n : hint) { EXPECT_FLOAT_EQ(w.scale(n), 1); }
  // The pieces come to the front, in the hint's order.
  pf::Group* pieces = w.level().piecesgroup();
  const int count = pieces->numChildren();
  EXPECT_EQ(pieces->child(count), &w.piece(hint[2]));
  // One shared scale stepped by 0.02 for each piece: they stand 0.02 apart and turn back at 1.5.
  std::vector<std::vector<float>> ticks;
  float last = w.scale(hint[0]);
  const double end = w.rt->now() + 1000;
  while (w.rt->now() < end) {
    w.rt->step();
    if (w.scale(hint[0]) != last) {
      last = w.scale(hint[0]);
      ticks.push_back({w.scale(hint[0]), w.scale(hint[1]), w.scale(hint[2])});
    }
  }
  ASSERT_GE(ticks.size(), 10u);
  EXPECT_NEAR(ticks[0][0], 1.02f, 1e-5);
  EXPECT_NEAR(ticks[0][1], 1.04f, 1e-5);
  EXPECT_NEAR(ticks[0][2], 1.06f, 1e-5);
  EXPECT_NEAR(ticks[8][0], 1.50f, 1e-5);
  EXPECT_NEAR(ticks[8][1], 1.48f, 1e-5);
  EXPECT_NEAR(ticks[8][2], 1.46f, 1e-5);
  // Each tick is 50 ms: about 20 in a second.
  EXPECT_NEAR(static_cast<double>(ticks.size()), 20, 1);
  // A move start ends it and sets the pieces back.
  w.level().cancelhint();
  for (int n : hint) { EXPECT_FLOAT_EQ(w.scale(n), 1); }
  w.run(200);
  for (int n : hint) { EXPECT_FLOAT_EQ(w.scale(n), 1); }
}

TEST(Hint, ASecondSearchRestartsThePulseFromRest) {
  HintWorld w;
  w.level().updateanimation(1);  // busy: the search arms a new delay and still runs
  w.level().starthint();
  w.run(5050);
  ASSERT_EQ(w.level().hintcells(), w.expected());
  EXPECT_TRUE(w.level().hintdelaytimer().active());
  w.run(300);
  EXPECT_GT(w.scale(w.at(5, 5)), 1.1f);
  // The next search, 5 s on, finds the same move and pulses it again from 1.
  w.level().updateanimation(-1);
  const double end = w.rt->now() + 5000;
  while (w.level().hintdelaytimer().active() && w.rt->now() < end) w.rt->step();
  EXPECT_FALSE(w.level().hintdelaytimer().active());
  EXPECT_EQ(w.level().hintcells(), w.expected());
  for (int n : w.expected()) { EXPECT_FLOAT_EQ(w.scale(n), 1); }
  w.run(60);
  EXPECT_NEAR(w.scale(w.at(5, 5)), 1.02f, 1e-5);
}

TEST(Hint, ArmedOnlyWhilePlayingAndSilentOnceTheLevelIsLost) {
  for (const char* status : {"options", "reshuffling", "encore", "gameover"}) {
    SCOPED_TRACE(status);
    HintWorld w;
    w.status().status = status;
    w.level().starthint();
    EXPECT_FALSE(w.level().hintdelaytimer().active());
  }
  // A delay armed in play does nothing once the game is over.
  HintWorld w;
  w.level().starthint();
  w.status().status = "gameover";
  w.run(5100);
  EXPECT_TRUE(w.level().hintcells().empty());
  EXPECT_EQ(w.plays("bonus"), 0);
}

TEST(Hint, WithHintsOffNothingPulsesYetADeadBoardIsStillReshuffled) {
  {
    HintWorld w;
    w.game->gameconfig().getAppConfig().hintstate = "off";
    w.level().starthint();
    w.run(5100);
    EXPECT_EQ(w.level().hintcells(), w.expected());
    w.run(500);
    for (int n : w.expected()) { EXPECT_FLOAT_EQ(w.scale(n), 1); }
    EXPECT_FALSE(w.level().hintpulsetimer().active());
  }
  PlayWorld w;  // the background: no move
  w.game->gameconfig().getAppConfig().hintstate = "off";
  w.level().starthint();
  w.run(5100);
  EXPECT_EQ(w.status().status, "reshuffling");
}

// ---------------------------------------------------------------- the reshuffle

// The background with pieces that a reshuffle leaves where they are.
struct DeadBoard : PlayWorld {
  std::map<int, pf::Ref<game::CandyPiece>> kept;
  explicit DeadBoard(std::uint64_t seed = 7) : PlayWorld(5, seed) {
    paint(at(2, 3), background(at(2, 3)), "1");
    paint(at(6, 8), background(at(6, 8)), "2");
    level().addnet(at(4, 4));
    level().placecrown(at(8, 9));
    for (auto [c, r, set] : std::vector<std::tuple<int, int, void (*)(game::BoardCell&)>>{
             {3, 7, [](game::BoardCell& c) { c.ismystery = true; }},
             {7, 3, [](game::BoardCell& c) { c.isbear = true; }},
             {5, 9, [](game::BoardCell& c) { c.isegg = true; }},
             {2, 6, [](game::BoardCell& c) { c.iskey = true; }},
             {8, 5, [](game::BoardCell& c) { c.isorbkey = true; }},
             {4, 10, [](game::BoardCell& c) { c.isparrot = true; }}}) {
      set(cell(at(c, r)));
      static_cast<game::PieceKind&>(piece(at(c, r))) = static_cast<game::PieceKind&>(cell(at(c, r)));
    }
    level().setswipeflags();
    for (game::BoardCell& c : level().cells())
      if (c.isBlackhole || !c.special.empty() || c.islock || c.eng || c.ismystery || c.isbear || c.isegg || c.iskey ||
          c.isorbkey || c.isparrot)
        kept[c.index] = c.candy.ref();
  }
};

TEST(Reshuffle, ADeadBoardIsReshuffledAroundWhatMustStay) {
  DeadBoard w;
  HazardTimer dynamite(w, w.at(5, 2));
  w.kept[w.at(5, 2)] = dynamite.piece;
  ASSERT_TRUE(game::findmove(w.level().cells(), w.level().boardsize()).hint.empty());
  const leveltest::PieceSnapshot before(w.level());
  w.level().starthint();
  w.run(5050);
  EXPECT_EQ(w.status().status, "reshuffling");
  EXPECT_EQ(w.plays("bonus"), 1);
  EXPECT_TRUE(dynamite.paused());
  EXPECT_EQ(w.level().saidvoices(), std::vector<std::string>{"reshuffle"});
  // No touch is taken while it runs.
  w.swipe(w.at(5, 6), 35, 0);
  EXPECT_FALSE(w.status().swapping);
  // The plain pieces shrink, then new ones grow in their place.
  w.run(300);
  EXPECT_LT(w.piece(w.at(5, 6)).xScale, 0.5f);
  EXPECT_FLOAT_EQ(w.piece(w.at(2, 3)).xScale, 1);
  w.run(700);
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_FALSE(dynamite.paused());
  EXPECT_TRUE(w.level().hintdelaytimer().active());
  for (game::BoardCell& c : w.level().cells()) {
    if (w.kept.count(c.index)) {
      ASSERT_NE(w.kept[c.index].get(), nullptr) << c.index;
      EXPECT_EQ(c.candy.get(), w.kept[c.index].get()) << c.index;
    } else {
      EXPECT_FALSE(before.holds(c.candy.get())) << c.index;
      EXPECT_FLOAT_EQ(c.candy->xScale, 1) << c.index;
      EXPECT_TRUE(c.candy->hasbutton) << c.index;
    }
  }
  EXPECT_EQ(w.cell(w.at(2, 3)).special, "1");
  EXPECT_TRUE(w.cell(w.at(8, 9)).eng);
  EXPECT_TRUE(w.cell(w.at(4, 4)).islock);
}

TEST(Reshuffle, ALevelThatEndsMeanwhileKeepsItsEnd) {
  DeadBoard w;
  w.level().reshuffleboard();
  ASSERT_EQ(w.status().status, "reshuffling");
  w.status().status = "gameover";  // the clock ran out under the reshuffle
  w.run(1100);
  EXPECT_EQ(w.status().status, "gameover");
  EXPECT_FALSE(w.level().hintdelaytimer().active());
}

// A reshuffle asked for a frame after a swipe waits for the move to settle; then, with a move
// on the board, it is dropped: the board still settles, full, and takes the next swipe.
TEST(Reshuffle, AskedForDuringAMoveItWaitsAndIsDroppedWhenTheBoardHasAMove) {
  playtest::Driver d({});
  d.run("level 3 5");
  d.run("advance 700");
  d.run("tap 160 425");  // the objective panel's close
  d.run("advance 2000");
  game::Level& level = d.game().level();
  auto swipehint = [&] {
    const nlohmann::json move = d.run("hint")["move"];
    ASSERT_FALSE(move.is_null());
    d.run("swipe " + std::to_string(move["cell"].get<int>()) + " " + move["way"].get<std::string>());
  };
  swipehint();
  d.run("advance 17");
  const nlohmann::json r = d.run("reshuffle");
  EXPECT_EQ(r["waiting"], true);
  EXPECT_NE(r["status"], "reshuffling");
  EXPECT_EQ(d.run("idle 10000")["settled"], true);
  EXPECT_FALSE(level.reshufflewaiting());
  for (const game::BoardCell& c : level.cells()) {
    if (!c.isBlackhole) {
      ASSERT_TRUE(c.candy) << c.index;
      EXPECT_FLOAT_EQ(c.candy->y, c.y) << c.index;
    }
  }
  const int moves = level.getlevelstatus().moves;
  swipehint();
  EXPECT_EQ(d.run("idle 10000")["settled"], true);
  EXPECT_EQ(level.getlevelstatus().moves, moves + 1);
}

// On a board without a move, the waiting reshuffle runs once the board comes to rest.
TEST(Reshuffle, AskedForWhileBusyOnADeadBoardItRunsOnceTheBoardRests) {
  DeadBoard w;
  w.level().updateanimation(1);  // something counted is still playing
  w.level().reshuffleboard();
  EXPECT_TRUE(w.level().reshufflewaiting());
  w.run(500);
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_EQ(w.plays("bonus"), 0);
  w.level().updateanimation(-1);
  w.run(250);  // the next driver tick
  EXPECT_EQ(w.status().status, "reshuffling");
  EXPECT_FALSE(w.level().reshufflewaiting());
  w.run(1100);
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_FALSE(game::findmove(w.level().cells(), w.level().boardsize()).hint.empty());
}

TEST(Reshuffle, TheNewBoardHasAMoveAndNoLineOverManySeeds) {
  for (std::uint64_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    DeadBoard w(seed);
    w.level().starthint();
    w.run(6100);
    ASSERT_EQ(w.status().status, "playing");
    EXPECT_FALSE(game::haslineofthree(w.level().cells(), w.level().boardsize()));
    EXPECT_FALSE(game::findmove(w.level().cells(), w.level().boardsize()).hint.empty());
    for (auto [n, piece] : w.kept) { EXPECT_EQ(w.cell(n).candy.get(), piece) << n; }
  }
}

TEST(Reshuffle, ABoardWhoseOnlyPairsDoNotFireIsReshuffled) {
  struct Case {
    const char* what;
    std::function<void(PlayWorld&)> paint;
  };
  const std::vector<Case> cases = {
      {"a colour bomb beside a crown, in a corner of holes",
       [](PlayWorld& w) {
         // Every other neighbour of the bomb is a hole.
         w.paint(w.at(1, 3), "z", "z");
         w.level().makehole(w.at(1, 4));
         w.level().placecrown(w.at(2, 3));
         w.level().makehole(w.at(3, 3));
         w.level().makehole(w.at(2, 4));
       }},
      {"two last orb keys side by side",
       [](PlayWorld& w) {
         w.paint(w.at(5, 5), w.background(w.at(5, 5)), "5");
         w.paint(w.at(6, 5), w.background(w.at(6, 5)), "5");
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlayWorld w;
    k.paint(w);
    w.level().setswipeflags();
    w.level().starthint();
    w.run(5100);
    EXPECT_TRUE(w.level().hintcells().empty());
    EXPECT_EQ(w.status().status, "reshuffling");
  }
}

// ---------------------------------------------------------------- under the options panel

struct PanelWorld : DeadBoard {
  game::Leveloptions& options() { return game->leveloptions(); }
  void open() {
    options().show(*level().settingsgroup());
    run(700);
  }
  void resume() {
    pf::DisplayObject* button = nullptr;
    for (const auto& child : options().root()->children())
      if (game::controlid(*child) == "resume") button = child.get();
    ASSERT_NE(button, nullptr);
    tap(button->localToContent(0, 0));
    run(350);
  }
};

TEST(Reshuffle, EndingUnderTheOpenPanelKeepsTheLevelPausedUntilItCloses) {
  PanelWorld w;
  HazardTimer dynamite(w, w.at(5, 2));
  w.level().starthint();
  w.open();
  EXPECT_EQ(w.status().status, "options");
  w.run(4400);  // the armed hint runs on under the panel
  EXPECT_EQ(w.status().status, "reshuffling");
  w.run(1100);
  // Over: the panel still shows, so the level stays in options with its hazards held; the new
  // board will be searched one delay later all the same.
  EXPECT_TRUE(w.options().isopen());
  EXPECT_EQ(w.status().status, "options");
  EXPECT_TRUE(dynamite.paused());
  EXPECT_TRUE(w.level().hintdelaytimer().active());
  w.resume();
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_FALSE(dynamite.paused());
  w.run(5000);
  EXPECT_FALSE(w.level().hintcells().empty());
}

TEST(Reshuffle, ThePanelClosingDuringItLeavesTheEndToPlayOn) {
  PanelWorld w;
  HazardTimer dynamite(w, w.at(5, 2));
  w.level().starthint();
  w.open();
  w.run(4400);
  ASSERT_EQ(w.status().status, "reshuffling");
  w.resume();
  // The panel has gone; the reshuffle still runs with the hazards held.
  EXPECT_FALSE(w.options().isopen());
  EXPECT_EQ(w.status().status, "reshuffling");
  EXPECT_TRUE(dynamite.paused());
  w.run(800);
  EXPECT_EQ(w.status().status, "playing");
  EXPECT_FALSE(dynamite.paused());
  EXPECT_TRUE(w.level().hintdelaytimer().active());
  w.run(1100);
  EXPECT_EQ(dynamite.ticks, 1);
}

}  // namespace
