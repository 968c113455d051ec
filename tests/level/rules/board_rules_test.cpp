// Board geometry rules that need no display: neighbour and swipe flags, the seven-by-seven
// area, edges and crown exits, the colour rule's exclusions, and mode scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "level/rules/board.h"
#include "level/rules/modes.h"
#include "platform/random.h"

namespace {

using game::BoardSize;
using game::CellList;

// Checks the board rules as plain functions over cells built in memory: a test makes a board, sets
// the fields it needs, runs one rule and reads back flags or cell numbers. This board has nine
// columns of eleven rows, and its numbers run up each column in turn, so one step up adds 1 and
// one step right adds 11. Cell 50 is column 5, row 6, the exact centre. Tests that read swipe
// flags must call setswipeflags first.
const BoardSize kBoard{9, 11};

CellList board(BoardSize size) {
  CellList cells;
  cells.reset(size.count());
  return cells;
}

// Piece ids from a picture: one string per row, top row first, one character per column
// ('.' for an empty cell).
CellList picture(const std::vector<std::string>& rows, BoardSize& size) {
  // The size is handed back to the caller and comes from the first string, so the picture needs at
  // least one row and rows of equal length.
  size = {static_cast<int>(rows.front().size()), static_cast<int>(rows.size())};
  CellList cells = board(size);
  for (int r = 1; r <= size.rows; ++r)
    for (int c = 1; c <= size.columns; ++c) {
      // Strings run from the top down but board rows count from the bottom: with five rows, row 5
      // reads rows[0] and row 1 reads rows[4].
      char ch = rows[static_cast<std::size_t>(size.rows - r)][static_cast<std::size_t>(c - 1)];
      cells.at(size.cell(c, r)).ctypeid = ch == '.' ? "" : std::string(1, ch);
    }
  for (game::BoardCell& cell : cells) {
    // Looking down or left needs two cells on that side, so it starts at row or column 3, where
    // the cells looked at are 2 and 1.
    cell.canlookdown = size.row(cell.index) >= 3;
    cell.canlookleft = size.column(cell.index) >= 3;
  }
  return cells;
}

TEST(CellNumbers, CountColumnByColumnFromTheBottomLeft) {
  EXPECT_EQ(kBoard.cell(1, 1), 1);
  EXPECT_EQ(kBoard.cell(1, 11), 11);
  EXPECT_EQ(kBoard.cell(2, 1), 12);
  EXPECT_EQ(kBoard.cell(9, 11), 99);
  EXPECT_EQ(kBoard.cell(0, 5), 0);
  EXPECT_EQ(kBoard.cell(5, 12), 0);
  // The round trip covers the last cell of each column, where a plain division goes wrong: 11 / 11
  // is 1, yet cell 11 still belongs to the first column.
  for (int n = 1; n <= 99; ++n) { EXPECT_EQ(kBoard.cell(kBoard.column(n), kBoard.row(n)), n); }
  CellList cells = board(kBoard);
  // Lookups outside the board differ: find gives null, id gives an empty string and at throws, so
  // only at needs a number known to be valid.
  EXPECT_EQ(cells.find(0), nullptr);
  EXPECT_EQ(cells.find(100), nullptr);
  EXPECT_EQ(cells.id(-3), "");
  EXPECT_THROW(cells.at(100), std::out_of_range);
}

TEST(SwipeFlags, NeighboursExistOnlyInsideTheBoard) {
  CellList cells = board(kBoard);
  game::setswipeflags(cells, kBoard);
  const game::BoardCell& first = cells.at(1);
  EXPECT_FALSE(first.has_left);
  EXPECT_FALSE(first.has_down);
  EXPECT_TRUE(first.has_right);
  EXPECT_TRUE(first.has_up);
  EXPECT_FALSE(first.canswipe_left || first.canswipe_down);
  EXPECT_TRUE(first.canswipe_right && first.canswipe_up);
  const game::BoardCell& last = cells.at(99);
  EXPECT_FALSE(last.has_right || last.has_up || last.canswipe_right || last.canswipe_up);
  EXPECT_TRUE(last.has_left && last.has_down);
  // Cell 11 ends the first column. Cell 12 exists but is the bottom of column 2, so a test on the
  // number alone would wrongly find a neighbour above.
  const game::BoardCell& top = cells.at(11);
  EXPECT_FALSE(top.has_up);
  EXPECT_TRUE(top.has_down);
}

// What a neighbour (or the cell itself) carries, and whether a swipe between them may start.
TEST(SwipeFlags, BlockersStopSwipesIntoThemAndNetsStopSwipesOutOfThem) {
  struct Case {
    const char* what;
    std::function<void(game::BoardCell&)> set;
    bool intoit;    // a neighbour may swipe into the cell
    bool outofit;   // the cell's own piece may swipe out
  };
  // A blocker closes the flags of its neighbours that point at it, while its own flags stay open,
  // even for a hole. Only the net and the gold frame close both ways.
  const std::vector<Case> cases = {
      {"plain", [](game::BoardCell&) {}, true, true},
      {"hole", [](game::BoardCell& c) { c.isBlackhole = true; }, false, true},
      {"crate", [](game::BoardCell& c) { c.istwirl = true; }, false, true},
      {"icing", [](game::BoardCell& c) { c.isicing = true; }, false, true},
      {"net", [](game::BoardCell& c) { c.islock = true; }, false, false},
      {"scarab", [](game::BoardCell& c) { c.isworm = 2; }, false, true},
      {"gold frame", [](game::BoardCell& c) { c.iskeyhole = "a"; }, false, false},
      {"crown", [](game::BoardCell& c) { c.eng = true; }, true, true},
      {"mystery box", [](game::BoardCell& c) { c.ismystery = true; }, true, true},
      {"orb", [](game::BoardCell& c) { c.isorb = true; }, true, true},
      {"pest", [](game::BoardCell& c) { c.ispest = 3; }, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CellList cells = board(kBoard);
    // Cell 50 has all four neighbours (49, 51, 39 and 61), so a closed flag can come only from the
    // blocker and not from the board's edge.
    const int mid = kBoard.cell(5, 6);
    k.set(cells.at(mid));
    game::setswipeflags(cells, kBoard);
    EXPECT_EQ(cells.at(mid - 1).canswipe_up, k.intoit);
    EXPECT_EQ(cells.at(mid + 1).canswipe_down, k.intoit);
    EXPECT_EQ(cells.at(mid - 11).canswipe_right, k.intoit);
    EXPECT_EQ(cells.at(mid + 11).canswipe_left, k.intoit);
    const game::BoardCell& c = cells.at(mid);
    // The four flags are folded into one value: true needs all of them open, false needs just one
    // closed.
    EXPECT_EQ(c.canswipe_up && c.canswipe_down && c.canswipe_left && c.canswipe_right, k.outofit);
  }
}

TEST(SwipeFlags, FollowTheBlockersOfTheLastRun) {
  CellList cells = board(kBoard);
  cells.at(50).istwirl = true;
  game::setswipeflags(cells, kBoard);
  EXPECT_FALSE(cells.at(49).canswipe_up);
  cells.at(50).istwirl = false;  // the crate breaks
  // The flags are stored, not worked out when read, so a change of blocker shows only after
  // setswipeflags runs again.
  EXPECT_FALSE(cells.at(49).canswipe_up);
  game::setswipeflags(cells, kBoard);
  EXPECT_TRUE(cells.at(49).canswipe_up);
}

TEST(BlastArea, SevenBySevenInItsOrderAndClippedToTheBoard) {
  // The order matters here: the centre comes first, then the cells below it, then the same rows in
  // each column to the right. From the top left corner that is four columns of four cells.
  EXPECT_EQ(game::blastarea(11, kBoard), (std::vector<int>{11, 10, 9, 8, 22, 21, 20, 19, 33, 32, 31, 30, 44, 43, 42, 41}));
  const std::vector<int> mid = game::blastarea(50, kBoard);
  EXPECT_EQ(mid.size(), 49u);
  EXPECT_EQ(mid.front(), 50);
  // A set drops duplicates, so an equal count shows that no cell is listed twice. The area spans
  // columns 2 to 8 and rows 3 to 9.
  EXPECT_EQ(std::set<int>(mid.begin(), mid.end()).size(), 49u);
  std::vector<int> corner = game::blastarea(1, kBoard);
  EXPECT_EQ(corner.size(), 16u);
  for (int n : corner) {
    EXPECT_LE(kBoard.column(n), 4);
    EXPECT_LE(kBoard.row(n), 4);
  }
  // A small board: every cell at most once, none outside it.
  const BoardSize small{3, 2};
  // The reach of three cells is wider than this board, so the area is the whole board. It is
  // sorted because only the membership counts here.
  std::vector<int> all = game::blastarea(4, small);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(game::blastarea(0, kBoard).empty());
  EXPECT_TRUE(game::blastarea(100, kBoard).empty());
}

TEST(Edges, ColumnsAndRowsWithoutPlayableCellsReadZero) {
  const BoardSize size{4, 3};
  CellList cells = board(size);
  // With three rows, column 2 is cells 4 to 6 and row 2 is cells 2, 5, 8 and 11. Once cell 7 is
  // out as well, the playable cells are 1, 3, 9, 10 and 12.
  for (int r = 1; r <= 3; ++r) cells.at(size.cell(2, r)).isBlackhole = true;  // column 2 out
  for (int c = 1; c <= 4; ++c) cells.at(size.cell(c, 2)).isBlackhole = true;  // row 2 out
  cells.at(size.cell(3, 1)).isBlackhole = true;                               // column 3 starts higher
  game::BoardEdges e = game::setedges(cells, size);
  ASSERT_EQ(e.edges.size(), 12u);
  // One entry per column that has a playable cell, its lowest one: column 2 is left out, and
  // column 3 starts at cell 9.
  EXPECT_EQ(e.bottom, (std::vector<int>{1, 9, 10}));
  // Cells count from 1 but the vector from 0, hence the minus one.
  auto at = [&](int c, int r) { return e.edges[static_cast<std::size_t>(size.cell(c, r) - 1)]; };
  // The first two numbers are the highest and lowest playable cell of the column, the last two the
  // leftmost and rightmost of the row. Column 2 has none and gives zeros, while row 1 still runs
  // from cell 1 to cell 10.
  EXPECT_EQ(at(2, 1), (game::CellEdges{0, 0, 1, 10}));
  EXPECT_EQ(at(3, 3), (game::CellEdges{9, 9, 3, 12}));
  EXPECT_EQ(at(1, 2), (game::CellEdges{3, 1, 0, 0}));
  EXPECT_EQ(at(4, 1).left, 1);
  EXPECT_EQ(at(4, 1).right, 10);
}

TEST(ColourRule, EachTestNamesTheColourThatWouldCompleteALine) {
  BoardSize size;
  // Rows top first; the cell under test is the '.' in the middle of a 5 by 5 board.
  struct Case {
    std::vector<std::string> rows;
    std::array<std::string, 6> expected;  // down, up, updown, left, right, leftright
  };
  // Each picture completes one direction only, so the other five answers must stay empty. In the
  // last one the two holes do come back as "-", which rules out nothing because no colour has that
  // id.
  const std::vector<Case> cases = {
      {{"xxxxx", "xxxxx", "xx.xx", "xxaxx", "xxaxx"}, {"a", "", "", "", "", ""}},
      {{"xxbxx", "xxbxx", "xx.xx", "xxxxx", "xxxxx"}, {"", "b", "", "", "", ""}},
      {{"xxxxx", "xxcxx", "xx.xx", "xxcxx", "xxxxx"}, {"", "", "c", "", "", ""}},
      {{"xxxxx", "xxxxx", "dd.xx", "xxxxx", "xxxxx"}, {"", "", "", "d", "", ""}},
      {{"xxxxx", "xxxxx", "xx.ee", "xxxxx", "xxxxx"}, {"", "", "", "", "e", ""}},
      {{"xxxxx", "xxxxx", "xf.fx", "xxxxx", "xxxxx"}, {"", "", "", "", "", "f"}},
      // Two holes or two empty cells never exclude a colour.
      {{"xxxxx", "xxxxx", "--.xx", "xx.xx", "xx.xx"}, {"", "", "", "-", "", ""}},
  };
  for (const Case& k : cases) {
    CellList cells = picture(k.rows, size);
    // 'x' cells get distinct filler ids so that they never pair.
    int filler = 0;
    for (game::BoardCell& c : cells) {
      if (c.ctypeid != "x") continue;
      ++filler;
      // The running number keeps the fillers apart: the first is "B1", the second "C2". Without
      // this, neighbouring "x" cells would count as a pair and be named too.
      c.ctypeid = std::string(1, static_cast<char>('A' + filler % 26)) + std::to_string(filler);
    }
    game::setswipeflags(cells, size);
    // In a 5 by 5 picture, column 3, row 3 is cell 13.
    EXPECT_EQ(game::exclusions(cells, size.cell(3, 3), size.rows), k.expected) << k.rows[2];
  }
}

TEST(ColourRule, AtTheBoardsEdgeTheTestsLookNoFurtherThanTheBoard) {
  BoardSize size;
  // With three rows a step sideways from cell 1 leads to cell 4 or -2, and from cell 3 to cell 6
  // or 0. None of them exists, so the tests must stop at the edge.
  CellList cells = picture({"a", "a", "."}, size);  // one column, empty cell at the bottom
  game::setswipeflags(cells, size);
  EXPECT_EQ(game::excludeup(cells, 1, size.rows), "a");
  EXPECT_EQ(game::excludedown(cells, 1, size.rows), "");
  EXPECT_EQ(game::excludeupdown(cells, 1, size.rows), "");
  EXPECT_EQ(game::excludeleft(cells, 1, size.rows), "");
  EXPECT_EQ(game::excluderight(cells, 1, size.rows), "");
  EXPECT_EQ(game::excludeleftright(cells, 3, size.rows), "");
}

TEST(ColourRule, TheDrawAvoidsEveryExclusionUnlessToldToIgnoreThem) {
  pf::Random random(11);
  // The repeated "a" and the empty entry exclude nothing further, which leaves "e" and "f" of the
  // six colours.
  const std::array<std::string, 6> four{"a", "b", "c", "d", "", "a"};
  std::set<std::string> seen, seenIgnoring;
  // Enough draws for each allowed colour to turn up, and the fixed seed makes the result the same
  // on every run.
  for (int i = 0; i < 400; ++i) {
    seen.insert(game::drawcolour(random, four, false));
    seenIgnoring.insert(game::drawcolour(random, four, true));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"e", "f"}));
  EXPECT_EQ(seenIgnoring.size(), 6u);
  // Should every colour ever be excluded, the draw still ends.
  const std::array<std::string, 6> all{"a", "b", "c", "d", "e", "f"};
  // A draw that simply repeated until it found an allowed colour would never return here, so a
  // colour must come back even though it is excluded.
  EXPECT_TRUE(game::pieceid::iscolour(game::drawcolour(random, all, false)));
}

TEST(LineOfThree, FindsRowsAndColumnsOfOneColourOnly) {
  BoardSize size;
  // The three "c" pieces on the diagonal do not make a line.
  EXPECT_FALSE(game::haslineofthree(picture({"abc", "bca", "cab"}, size), size));
  // The left column reads a, a, a from top to bottom; the next picture has its line in the middle
  // row.
  EXPECT_TRUE(game::haslineofthree(picture({"abc", "aca", "aab"}, size), size));
  EXPECT_TRUE(game::haslineofthree(picture({"abc", "ddd", "cab"}, size), size));
  EXPECT_FALSE(game::haslineofthree(picture({"---", "~~~", "***"}, size), size));
}

// Limits are listed as swaps, clock and score cap, and -1 stands for a limit that is not set.
struct ScaleCase {
  game::LevelLimits listed;
  const char* mode;
  bool pest;
  game::LevelLimits expected;
};

TEST(ModeScaling, RoundsDownWithWholeNumbersAndKeepsMinusOne) {
  const game::LevelLimits level2{40, 240, 25000};
  const game::LevelLimits level4{35, 180, 35000};
  // Easier modes give more swaps and a lower cap, harder ones the reverse. In mode 4, 35 swaps at
  // nine tenths are 31.5 and become 31, and a cap of 999 plus a tenth is 1098.9 and becomes 1098.
  // A limit of -1 must pass through unscaled.
  const std::vector<ScaleCase> cases = {
      {level2, "1", false, {48, -1, 20000}},
      {level2, "2", false, {46, -1, 21250}},
      {level2, "3", false, {40, 240, 25000}},
      {level2, "4", false, {36, 216, 27500}},
      {level2, "5", false, {34, 204, 28750}},
      {level4, "4", false, {31, 162, 38500}},
      {level4, "5", false, {29, 153, 40250}},
      {{-1, -1, 10000}, "1", false, {-1, -1, 8000}},
      {{-1, -1, -1}, "5", false, {-1, -1, -1}},
      {{7, 33, 999}, "4", false, {6, 29, 1098}},
      // A pest level has no clock, except in the hardest mode.
      {level2, "3", true, {40, -1, 25000}},
      {level2, "4", true, {36, -1, 27500}},
      {level2, "5", true, {34, 204, 28750}},
      // An unknown mode changes nothing.
      {level2, "6", true, level2},
  };
  for (const ScaleCase& k : cases)
    EXPECT_EQ(game::scalelimits(k.listed, k.mode, k.pest), k.expected) << "mode " << k.mode << " swaps " << k.listed.movesleft;
}

TEST(ModeScaling, TheModeTable) {
  struct Row {
    const char* id;
    const char* label;
    bool dynamite;
    std::pair<int, int> range;
    bool ring;
  };
  for (const Row& r : std::vector<Row>{{"1", "RELAX", false, {0, 0}, true},
                                       {"2", "EASY", false, {0, 0}, false},
                                       {"3", "MEDIUM", true, {100, 180}, false},
                                       {"4", "HARD", true, {80, 140}, false},
                                       {"5", "EXPERT", true, {60, 120}, false}}) {
    const game::ModeRule* m = game::findmode(r.id);
    // The assertion ends the test on a null result, before the lines below read through the
    // pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->label, r.label);
    EXPECT_EQ(m->dynamite, r.dynamite);
    EXPECT_EQ(m->bombrange, r.range);
    EXPECT_EQ(m->ringholes, r.ring);
  }
  EXPECT_EQ(game::findmode("0"), nullptr);
  EXPECT_EQ(game::findmode(""), nullptr);
  // The id must match exactly: a trailing space is not trimmed, and an unknown id gives null
  // rather than a default mode.
  EXPECT_EQ(game::findmode("3 "), nullptr);
}

}  // namespace
