// Starting a level: limits fitted to the mode, the running copy of the entry, the board of
// cells, tiles and pieces, the holes and the edge lists.
#include <gtest/gtest.h>

#include <set>

#include "level/play/level_json.h"
#include "world.h"

namespace {

using leveltest::World;

// One expected result of the limit table. The limits stand in the order moves, seconds, score cap,
// and -1 marks a limit the level does not have in that mode.
struct ModeCase {
  int level;
  const char* mode;
  game::LevelLimits limits;
};

// Mode "3" plays the entry's own numbers and the others shift them by a percentage, with fractions
// cut off. Level 4 has 35 moves: mode "2" adds 15 per cent, 40.25, and gives 40; mode "4" takes 10
// per cent off, 31.5, and gives 31. The score cap moves the other way, 35000 becoming 29750 and
// 38500. Modes "1" and "2" have no clock at all.
TEST(LevelSetup, LimitsAreScaledByTheMode) {
  const std::vector<ModeCase> cases = {
      {1, "1", {-1, -1, 8000}},      {1, "2", {-1, -1, 8500}},     {1, "3", {-1, -1, 10000}},
      {1, "4", {-1, -1, 11000}},     {1, "5", {-1, -1, 11500}},    {2, "1", {48, -1, 20000}},
      {2, "2", {46, -1, 21250}},     {2, "3", {40, 240, 25000}},   {2, "4", {36, 216, 27500}},
      {2, "5", {34, 204, 28750}},    {3, "1", {48, -1, 20000}},    {3, "2", {46, -1, 21250}},
      {3, "3", {40, 180, 25000}},    {3, "4", {36, 162, 27500}},   {3, "5", {34, 153, 28750}},
      {4, "1", {42, -1, 28000}},     {4, "2", {40, -1, 29750}},    {4, "3", {35, 180, 35000}},
      {4, "4", {31, 162, 38500}},    {4, "5", {29, 153, 40250}},
  };
  // One world serves all the rows, so each start must also replace the limits of the row before
  // it. A clock left over from level 2 in mode "5" would show up as soon as level 3 starts in mode
  // "1".
  World w;
  for (const ModeCase& k : cases) {
    w.start(k.mode, k.level);
    const game::CurrentLevel& cur = w.level().currentlevel();
    // The outer parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas and hand the macro too many arguments.
    EXPECT_EQ((game::LevelLimits{cur.movesleft, cur.expires, cur.scorecap}), k.limits)
        << "level " << k.level << " mode " << k.mode;
  }
}

TEST(LevelSetup, APestLevelKeepsItsClockOnlyInTheHardestMode) {
  World w;
  const game::LevelDef* def = w.levels().entry(46);
  // The entry must really have both a pest and a clock, or the -1 expected below would prove
  // nothing. The pointer is tested first, so a missing entry ends the test before it is read.
  ASSERT_TRUE(def && def->pest.cell > 0 && def->expires > 0);
  for (const char* mode : {"1", "2", "3", "4"}) {
    w.start(mode, 46);
    EXPECT_EQ(w.level().currentlevel().expires, -1) << mode;
  }
  // The hardest mode takes 15 per cent off the listed time, as in the table above, where 180
  // becomes 153.
  w.start("5", 46);
  EXPECT_EQ(w.level().currentlevel().expires, game::lowerlimit(def->expires, 15));
}

TEST(LevelSetup, TheStatusRecordOfAFreshStart) {
  World w;
  w.start("4", 2);
  const game::LevelStatus& s = w.status();
  EXPECT_FALSE(s.blank);
  EXPECT_EQ(s.levelmode, "4");
  EXPECT_EQ(s.levelmodelabel, "HARD");
  EXPECT_EQ(s.levelid, 2);
  EXPECT_EQ(s.levelcaption, "2");
  EXPECT_EQ(s.status, "playing");
  EXPECT_EQ(s.moves, 0);
  EXPECT_FALSE(s.nocurrentmove);
  EXPECT_EQ(s.jellynumber, 33);
  EXPECT_EQ(s.parrotcount, 5);
  EXPECT_TRUE(s.parrotinclude.active);
  // The expected cells are a set, so the order they are written in does not matter.
  EXPECT_EQ(s.parrotinclude.cells, (std::set<int>{28, 72, 47, 53, 39}));
  EXPECT_TRUE(s.parrotexlude.empty());
  EXPECT_EQ(s.wormnumber, 0);
  EXPECT_FALSE(s.wormcount.has_value());
  EXPECT_FALSE(s.swapcount.has_value());
  // In JSON the cells become string keys beside the "active" flag, and an optional without a value
  // is left out altogether rather than written as null.
  const nlohmann::json j = game::statusjson(s);
  EXPECT_EQ(j["parrotinclude"], nlohmann::json::parse(R"({"28": true, "39": true, "47": true, "53": true, "72": true, "active": true})"));
  EXPECT_FALSE(j.contains("swapcount"));
  // The second start runs over the first one's record, so the parrot count and the include flag
  // must be cleared and not merely left unset.
  w.start("3", 4);
  EXPECT_EQ(w.status().jellynumber, 35);
  EXPECT_EQ(w.status().parrotcount, 0);
  EXPECT_FALSE(w.status().parrotinclude.active);
}

TEST(LevelSetup, CountsOfOrbsBearsAndScarabs) {
  World w;
  w.start("3", 43);  // an orb key and three caged orbs
  // The orb key counts as an orb too: 1 + 3 = 4.
  EXPECT_EQ(w.status().orbcount, 4);
  w.start("3", 34);
  EXPECT_EQ(w.status().bearnumber, 4);
  w.start("3", 25);
  EXPECT_EQ(w.status().wormnumber, 4);
  EXPECT_EQ(w.level().currentlevel().netnumber, 0);
  w.start("3", 16);
  EXPECT_EQ(w.level().currentlevel().netnumber, static_cast<int>(w.levels().entry(16)->lock.size()));
}

TEST(LevelSetup, DynamiteDependsOnTheModeAndTheEntryIsNeverChanged) {
  World w;
  // This is a copy of the whole entry, not a pointer to it; comparing the entry with itself at the
  // end would pass whatever had been changed.
  const game::LevelDef before = *w.levels().entry(3);
  w.start("1", 3);
  EXPECT_TRUE(w.level().currentlevel().bomb.empty());
  // Modes with and without dynamite take turns. If a start without it emptied the entry's own list
  // instead of the running copy's, the 16 could not come back in the next one.
  w.start("3", 3);
  EXPECT_EQ(w.level().currentlevel().bomb.size(), 16u);
  w.start("2", 3);
  EXPECT_TRUE(w.level().currentlevel().bomb.empty());
  w.start("5", 3);
  EXPECT_EQ(w.level().currentlevel().bomb.size(), 16u);
  EXPECT_EQ(*w.levels().entry(3), before);
}

TEST(LevelSetup, FuseRangeAndMysteryItemsFollowTheMode) {
  struct Row {
    const char* mode;
    std::pair<int, int> range;
    std::vector<std::string> items;
  };
  World w;
  // Level 4 has dark pulp and mystery boxes, no nets and no scarabs.
  const std::vector<Row> rows = {
      {"3", {100, 180}, {"1", "L", "w", "PIE", "CRATE", "BOMB"}},
      {"1", {100, 180}, {"1", "L", "w", "PIE", "CRATE"}},  // the range is left as it was
      {"4", {80, 140}, {"1", "L", "w", "PIE", "CRATE", "BOMB"}},
      {"2", {80, 140}, {"1", "L", "w", "PIE", "CRATE"}},
      {"5", {60, 120}, {"1", "L", "w", "PIE", "CRATE", "BOMB"}},
  };
  // Before the first start the board has a range of its own, which the first row, mode "3", has to
  // overwrite.
  EXPECT_EQ(w.level().returnboardconfig().bombrange, (std::pair<int, int>{30, 120}));
  // The order of the rows matters, because modes "1" and "2" do not set the range. Mode "2" shows
  // 80 to 140 only because it follows mode "4"; moved behind mode "3" it would show 100 to 180.
  for (const Row& r : rows) {
    w.start(r.mode, 4);
    EXPECT_EQ(w.level().returnboardconfig().bombrange, r.range) << r.mode;
    EXPECT_EQ(w.level().returnboardconfig().mysteryitems, r.items) << r.mode;
  }
  w.start("3", 47);  // nets and a crate
  EXPECT_EQ(w.level().returnboardconfig().mysteryitems, (std::vector<std::string>{"1", "L", "w", "PIE", "CRATE", "LOCK", "BOMB"}));
  // The lists are compared in order: the extra kinds stand behind PIE, and BOMB comes last when
  // the mode has it.
  w.start("4", 48);  // scarabs, no dark pulp
  EXPECT_EQ(w.level().returnboardconfig().mysteryitems, (std::vector<std::string>{"1", "L", "w", "PIE", "WORM", "BOMB"}));
}

TEST(LevelSetup, CellsTilesAndPiecesAreLaidOutInCellOrder) {
  World w;
  w.start("3", 1);
  game::Level& l = w.level();
  const game::BoardConfig& bc = l.returnboardconfig();
  EXPECT_EQ((std::array<int, 6>{bc.width, bc.height, bc.cwidth, bc.cheight, bc.xindent, bc.yindent}),
            (std::array<int, 6>{34, 34, 32, 32, 35, 35}));
  ASSERT_EQ(l.cells().size(), 99);
  ASSERT_EQ(l.tilesgroup()->numChildren(), 99);
  ASSERT_EQ(l.piecesgroup()->numChildren(), 99);
  for (int n = 1; n <= 99; ++n) {
    const game::BoardCell& c = w.cell(n);
    // Cells are numbered from 1, column by column, 11 to a column. Cell 50 gives 49 / 11 + 1 =
    // column 5 and 49 % 11 + 1 = row 6, so its centre is x = 5 * 35 - 2 = 173 and y = 6 * 35 - 2 =
    // 208. Since y grows downward, row 1 is the bottom row, at y = 383.
    const int column = (n - 1) / 11 + 1, row = (n - 1) % 11 + 1;
    EXPECT_EQ(c.index, n);
    EXPECT_EQ(c.x, column * 35 - 2);
    EXPECT_EQ(c.y, (11 - row + 1) * 35 - 2);
    // Looking down or left takes two more cells in that direction, as many as a line of three
    // needs, so the first two rows and columns cannot.
    EXPECT_EQ(c.canlookdown, row >= 3);
    EXPECT_EQ(c.canlookleft, column >= 3);
    // Holes hold a piece as well, marked "-" and without a button. This has to be an ASSERT since
    // the piece is dereferenced next.
    ASSERT_TRUE(c.candy);
    const game::CandyPiece& p = *c.candy;
    EXPECT_EQ(p.index, n);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.origx, c.x);
    EXPECT_EQ(p.origy, c.y);
    if (c.isBlackhole) {
      EXPECT_EQ(c.ctypeid, "-");
      EXPECT_EQ(p.ctypeid, "-");
      EXPECT_FALSE(p.hasbutton);
    } else {
      EXPECT_TRUE(game::pieceid::iscolour(c.ctypeid)) << n;
      EXPECT_EQ(p.ctypeid, c.ctypeid);
      EXPECT_TRUE(p.hasbutton);
      EXPECT_TRUE(static_cast<bool>(p.touch));
    }
    EXPECT_EQ(l.tile(n)->jelly()->x, c.x);
    EXPECT_EQ(l.tile(n)->flash()->x, c.x - 1);
  }
  // Once play has begun, the board is centred on the screen, its middle 40 units below the
  // screen's; the tiles one unit higher.
  w.play();
  // This is the centre of cell 50, column 5 and row 6, the middle of the 9 by 11 board. It is
  // turned into screen coordinates because the group itself has been moved.
  const pf::Point mid = l.piecesgroup()->localToContent(5 * 35 - 2, 6 * 35 - 2);
  EXPECT_FLOAT_EQ(mid.x, 160);
  EXPECT_FLOAT_EQ(mid.y, 280);
  EXPECT_EQ(l.tilesgroup()->x, l.piecesgroup()->x);
  EXPECT_EQ(l.tilesgroup()->y, l.piecesgroup()->y - 1);
}

TEST(LevelSetup, JellyTilesAreOpaqueWhereTheLevelHasDarkPulp) {
  World w;
  w.start("3", 2);
  std::map<int, int> layers;
  for (const game::JellyDef& j : w.levels().entry(2)->jelly) layers[j.cell] = j.layers;
  for (int n = 1; n <= 99; ++n) {
    const game::JellyTile* t = w.level().tile(n);
    // The count check comes first because operator[] on a map would add an entry for a cell that
    // is not listed.
    const int expected = layers.count(n) ? layers[n] : 0;
    EXPECT_EQ(t->jelly()->set, expected) << n;
    // In a hole the whole tile is faded almost to nothing, so there the tile's own alpha is
    // checked instead of its jelly's.
    if (w.cell(n).isBlackhole)
      EXPECT_FLOAT_EQ(t->alpha, 0.01f);
    else
      EXPECT_FLOAT_EQ(t->jelly()->alpha, expected ? 1.0f : 0.9f) << n;
    // A tile with dark pulp is shaded by its layers and shows a faint flash.
    EXPECT_EQ(t->flash()->alpha, expected ? 0.2f : 0.01f) << n;
  }
  // The JSON list counts from 0 while the cells count from 1, so index 49 is cell 50.
  EXPECT_EQ(game::boardjson(w.level())["cells"][49]["jelly"], layers[50]);
}

std::vector<int> holes(World& w) {
  std::vector<int> out;
  for (const game::BoardCell& c : w.level().cells())
    if (c.isBlackhole) out.push_back(c.index);
  return out;
}

TEST(LevelSetup, RelaxKeepsOnlyTheHolesOfTheOuterRing) {
  World w;
  w.start("1", 3);
  // Columns 2 and 4 of level 3 are holes from top to bottom. Relax keeps just their ends, cells 12
  // and 22 and cells 34 and 44; mode "2" keeps both whole columns, 2 * 11 = 22.
  EXPECT_EQ(holes(w), (std::vector<int>{12, 22, 34, 44}));
  w.start("2", 3);
  EXPECT_EQ(holes(w).size(), 22u);
  w.start("1", 1);
  const std::vector<int>& ring = game::Level::ringholes();
  // The border of a board of 9 columns and 11 rows has 2 * 9 + 2 * 11 - 4 = 36 cells, the corners
  // being counted once.
  EXPECT_EQ(ring.size(), 36u);
  EXPECT_EQ(holes(w).size(), 20u);  // the inner cells of the cut corners stay in play
  for (int n : holes(w)) { EXPECT_NE(std::find(ring.begin(), ring.end(), n), ring.end()) << n; }
}

TEST(LevelSetup, EdgesOfLevelThreeOutsideRelax) {
  for (const char* mode : {"2", "3", "4", "5"}) {
    World w;
    w.start(mode, 3);
    const game::BoardConfig& bc = w.level().returnboardconfig();
    ASSERT_EQ(bc.edges.size(), 99u);
    // The list holds the lowest playable cell of each column. Columns 2 and 4 have none and are
    // skipped, which leaves seven entries instead of nine.
    EXPECT_EQ(bc.bottom, (std::vector<int>{1, 23, 45, 56, 67, 78, 89})) << mode;
    for (int r = 1; r <= 11; ++r) {
      for (int c : {2, 4}) {
        // The edge list is indexed from 0, so row 1 of column 2, cell 12, is at 11. An edge of 0
        // means that the line has no playable cell. Along the row the ends are still found, even
        // from a hole: cell r in column 1 and cell r + 88 in column 9.
        const game::CellEdges& e = bc.edges[static_cast<std::size_t>(r + 11 * (c - 1) - 1)];
        EXPECT_EQ(e.top, 0);
        EXPECT_EQ(e.bottom, 0);
        EXPECT_EQ(e.left, r);
        EXPECT_EQ(e.right, r + 88);
      }
    }
    EXPECT_EQ(bc.edges[0].top, 11);
  }
}

TEST(LevelSetup, EdgesOfLevelFourOutsideRelax) {
  World w;
  w.start("3", 4);
  const game::BoardConfig& bc = w.level().returnboardconfig();
  // This is the same case turned on its side: rows 2 and 10 are holes all the way across, so they
  // have no left or right end, while every column still has a bottom.
  for (int c = 1; c <= 9; ++c) {
    for (int r : {2, 10}) {
      const game::CellEdges& e = bc.edges[static_cast<std::size_t>(r + 11 * (c - 1) - 1)];
      EXPECT_EQ(e.left, 0);
      EXPECT_EQ(e.right, 0);
    }
  }
  EXPECT_EQ(bc.bottom.size(), 9u);
  EXPECT_EQ(bc.bottom.front(), 4);  // column 1: rows 1 to 3 are holes
}

TEST(LevelSetup, InRelaxEveryColumnAndRowKeepsAPlayableCell) {
  for (int level : {3, 4}) {
    World w;
    w.start("1", level);
    const game::BoardConfig& bc = w.level().returnboardconfig();
    // Nine bottoms mean that no column was skipped, and an edge of 0 in the loop below would mean
    // a column or row with nothing to play.
    EXPECT_EQ(bc.bottom.size(), 9u);
    for (const game::CellEdges& e : bc.edges) {
      EXPECT_NE(e.top, 0);
      EXPECT_NE(e.left, 0);
    }
  }
}

TEST(LevelSetup, SwipeFlagsAreSetAfterThePlacements) {
  World w;
  w.start("3", 3);
  // Column 5 cells cannot swipe left into column 4's holes.
  for (int r = 1; r <= 11; ++r) {
    // Adding 44 gives cells 45 to 55, which is column 5. The neighbour on the left exists, so
    // has_left holds, but it is a hole and cannot be swiped into. Flags worked out before the
    // holes were placed would allow that swipe.
    const game::BoardCell& c = w.cell(r + 44);
    EXPECT_TRUE(c.has_left);
    EXPECT_FALSE(c.canswipe_left);
    EXPECT_EQ(c.canswipe_right, true);
  }
}

TEST(LevelSetup, ANewBoardNeverHoldsALineOfThree) {
  World w;
  for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
    // Seeding before each board lets a failure be repeated from the seed and level in its message.
    w.rt->random().seed(seed);
    // The remainder runs through 0 to 59, so the levels are 1 to 60 and each comes up at least 16
    // times in the 1000 seeds.
    const int level = 1 + static_cast<int>(seed % 60);
    w.level().jumpstart("3", level);
    // This is a reference, so the loop below writes the types from before the holes into the
    // level's own cells, where the line check reads them.
    game::CellList& cells = w.level().cells();
    // Holes are made after the fill; the fill itself is what must hold no line.
    for (game::BoardCell& c : cells)
      if (game::CandyPiece* p = c.candy.get()) c.ctypeid = p->wastypeid;
    ASSERT_FALSE(game::haslineofthree(cells, w.level().boardsize())) << "seed " << seed << " level " << level;
  }
}

TEST(LevelSetup, EveryEntryStartsInEveryMode) {
  World w;
  // Stderr is collected over all 300 starts, so a single complaint from any of them fails the test
  // at the end.
  testing::internal::CaptureStderr();
  for (int n = 1; n <= 60; ++n) {
    for (const char* mode : {"1", "2", "3", "4", "5"}) {
      w.start(mode, n);
      ASSERT_EQ(w.status().levelid, n);
      ASSERT_EQ(w.status().levelmode, mode);
      ASSERT_EQ(w.status().status, "playing");
      ASSERT_EQ(w.level().cells().size(), 99);
      ASSERT_EQ(w.level().tilesgroup()->numChildren(), 99);
      for (const game::BoardCell& c : w.level().cells()) { ASSERT_TRUE(c.candy) << n << " " << mode; }
      // A quarter of a second passes before the next start, which therefore cuts into a level
      // already under way and not into an untouched one.
      w.run(250);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LevelSetup, ABadLevelNumberStartsNothingAndSaysSoOnce) {
  World w;
  w.start("3", 2);
  // Both snapshots are taken from a running level, to show that a refused start leaves that level
  // as it was, with neither its record nor its board cleared.
  const nlohmann::json before = game::statusjson(w.status());
  const nlohmann::json board = game::boardjson(w.level());
  // 0 and 61 lie just outside the 60 entries. The last pair has an unknown mode as well, and must
  // still give one line, not two.
  for (auto [mode, n] : std::vector<std::pair<std::string, int>>{{"3", 0}, {"3", 61}, {"2", -4}, {"x", 0}}) {
    testing::internal::CaptureStderr();
    w.start(mode, n);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(game::statusjson(w.status()), before);
    EXPECT_EQ(game::boardjson(w.level()), board);
  }
}

// A mode id outside the table still starts the level: the teardown's label stays, nothing is
// scaled, every listed dynamite is placed with the fuse range the last known mode set, and no
// mystery box can hold one.
TEST(LevelSetup, AModeOutsideTheTablePlaysTheLevelAsListed) {
  // "0" and "6" lie on either side of the known modes, and "x" is not a number at all.
  for (const char* mode : {"0", "6", "x"}) {
    World w;
    w.start("4", 3);  // leaves the hard mode's fuse range behind
    w.start(mode, 3);
    const game::LevelStatus& s = w.status();
    EXPECT_EQ(s.status, "playing") << mode;
    EXPECT_EQ(s.levelmode, mode);
    EXPECT_EQ(s.levelmodelabel, game::LevelStatus{}.levelmodelabel) << mode;
    const game::CurrentLevel& c = w.level().currentlevel();
    // These are the entry's own limits, the same as in mode "3". Values carried over from the hard
    // start would be 36, 162 and 27500.
    EXPECT_EQ(c.movesleft, 40) << mode;
    EXPECT_EQ(c.expires, 180) << mode;
    EXPECT_EQ(c.scorecap, 25000) << mode;
    EXPECT_EQ(c.bomb.size(), 16u) << mode;
    EXPECT_EQ(w.level().returnboardconfig().bombrange, (std::pair<int, int>{80, 140})) << mode;
    const auto& items = w.level().returnboardconfig().mysteryitems;
    EXPECT_EQ(std::count(items.begin(), items.end(), "BOMB"), 0) << mode;
    // A piece counts as placed dynamite when its fuse timer is running, so this checks the board
    // itself and not just the list of 16.
    int placed = 0;
    for (const game::BoardCell& cell : w.level().cells())
      if (cell.candy && cell.candy->bombtimer.active()) ++placed;
    EXPECT_EQ(placed, 16) << mode;
    // A board in an unknown mode keeps every hole, not just the border ones.
    EXPECT_EQ(w.level().returnboardconfig().bottom.size(), 7u) << mode;
  }
}

TEST(LevelSetup, ARestartBuildsAFreshBoardFromTheSameEntry) {
  World w;
  w.start("3", 2);
  std::vector<std::string> first;
  for (const game::BoardCell& c : w.level().cells()) first.push_back(c.ctypeid);
  // The score is made non-zero so that the 0 expected after the restart shows a real reset.
  w.status().scorebuffer = 900;
  w.start("3", 2);
  std::vector<std::string> second;
  for (const game::BoardCell& c : w.level().cells()) second.push_back(c.ctypeid);
  // The random source is not seeded again between the starts, so the second fill draws new pieces.
  // With equal seeds the two boards could be the same.
  EXPECT_NE(first, second);
  EXPECT_EQ(w.status().scorebuffer, 0);
  EXPECT_EQ(w.status().jellynumber, 33);
  // It must be 99 and not 198: the pieces of the first board have to leave the group before the
  // new ones go in.
  EXPECT_EQ(w.level().piecesgroup()->numChildren(), 99);
}

TEST(LevelSetup, PlayThenTeardownLeavesNothingRunning) {
  World w;
  // The count is taken before the start and compared with itself later, so timers that belong to
  // the world and not to the level do not matter.
  const std::size_t timers = w.rt->runningTimers();
  w.start("5", 3);
  w.status().gotmatch = w.status().cancascade = true;
  w.run(5000);
  w.level().free();
  w.run(500);
  EXPECT_EQ(w.rt->runningTimers(), timers);
  game::LevelGroupList g = w.level().getlevelgroups();
  // The group list is numbered from 1, and after the teardown each of these 24 groups must be
  // empty.
  for (int i = 1; i <= 24; ++i) { EXPECT_EQ(g.entry(i)->numChildren(), 0); }
}

TEST(LevelBoardJson, GivesEachCellWithItsPieceCentre) {
  World w;
  w.start("3", 1);
  w.play();
  const nlohmann::json j = game::boardjson(w.level());
  ASSERT_EQ(j["cells"].size(), 99u);
  const nlohmann::json& c = j["cells"][49];
  EXPECT_EQ(c["cell"], 50);
  EXPECT_EQ(c["column"], 5);
  EXPECT_EQ(c["row"], 6);
  // The JSON gives screen positions: cell 50 lies at 173, 208 inside its group but is reported at
  // 160, 280, so a tap can be aimed with these numbers once play has begun.
  EXPECT_FLOAT_EQ(c["x"].get<float>(), 160);
  EXPECT_FLOAT_EQ(c["y"].get<float>(), 280);
  EXPECT_EQ(c["ctypeid"], w.cell(50).ctypeid);
  // Only the presence of the fields is checked here; each has to be written for an ordinary piece
  // too, whatever its value.
  for (const char* f : {"special", "eng", "istwirl", "isicing", "islock", "ismystery", "isworm", "iskey", "iskeyhole",
                        "isbear", "isegg", "isparrot", "isorb", "isorbkey", "ispest", "isimmune", "isBlackhole", "jelly"})
    EXPECT_TRUE(c.contains(f)) << f;
  EXPECT_EQ(j["cells"][0]["isBlackhole"], true);
}

}  // namespace
