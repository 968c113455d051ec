// How a match pass marks the board, without the display: the line analysis, the merge of
// column and row codes, the blasts' marking, the chain walk and the blocker hits.
#include <gtest/gtest.h>

#include "level/rules/marking.h"
#include "level/tiny_board.h"

namespace {

using leveltest::TinyBoard;

const game::ColourTable kTable = game::makecolourtable();

TEST(LineAnalysis, RunsAndTheirCodesLineByLine) {
  struct Case {
    const char* what;
    std::string line;
    int specialpos, movepos;
    std::string expected;
  };
  // A move or special position of -1 is a pass after a refill: the code goes to the first "x".
  const std::vector<Case> cases = {
      {"three", "baaab", -1, -1, "bxxxb"},
      {"four", "aaaab", -1, -1, "1xxxb"},
      {"five", "aaaaa", -1, -1, "wxxxx"},
      {"six leaves the last", "aaaaaa", -1, -1, "wxxxxa"},
      {"seven leaves two", "aaaaaaa", -1, -1, "wxxxxaa"},
      {"eight", "aaaaaaaa", -1, -1, "wxxxxxxx"},
      {"nine", "aaaaaaaaa", -1, -1, "wxxxxxxxx"},
      {"ten", "aaaaaaaaaa", -1, -1, "wxxxxxxxxx"},
      {"eleven leaves one", "aaaaaaaaaaa", -1, -1, "wxxxxxxxxxa"},
      {"three a then three b make six x for a later check", "aaabbb", -1, -1, "wxxxxx"},
      {"three c then three a", "cccaaa", -1, -1, "wxxxxx"},
      {"three a then three f: no later check", "aaafff", -1, -1, "xxxxxx"},
      {"refill: a line piece in the run of a, below four b", "aaabbbb", -1, -1, "1xxxxxx"},
      {"swap: the later swapped cell is the move position", "aaaab", -1, 5, "xxxxb"},
      {"swap: the line piece goes to the move position", "baaaa", -1, 2, "b1xxx"},
      {"the special position never takes the code", "aaaa", 1, -1, "x1xx"},
      {"an old special moved into a run of four is its only candidate", "caaaa", 3, 3, "cxxxx"},
      {"a run of five with the move in its middle", "aaaaa", -1, 3, "xxwxx"},
      {"a move position outside the run places nothing", "aaaabc", -1, 6, "xxxxbc"},
      {"0 before the first swapped cell matches nothing", "aaaa", -1, 0, "xxxx"},
      {"blockers, crowns and holes never match", "~~~**--", -1, -1, "~~~**--"},
      {"colour bombs never match", "zzz", -1, -1, "zzz"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(game::analyseline(k.line, k.specialpos, k.movepos, kTable), k.expected);
  }
}

// Patterns that are not one piece over and over are looked for as they are, and a line that
// holds "x" already is checked for a code as one that got them from a run.
TEST(LineAnalysis, PatternsOtherThanRunsOfOnePiece) {
  game::ColourTable table = game::makecolourtable();
  table[0].patterns = {"aba", "", ""};
  EXPECT_EQ(game::analyseline("cabac", -1, -1, table), "cxxxc");
  EXPECT_EQ(game::analyseline("caaac", -1, -1, table), "caaac");
  EXPECT_EQ(game::analyseline("xxxxb", -1, -1, kTable), "1xxxb");
}

TEST(LineAnalysis, TheMergeOfColumnAndRowCodes) {
  const std::string x = "x", one = "1", w = "w";
  EXPECT_EQ(game::mergecode(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(game::mergecode(nullptr, &one), "1");
  EXPECT_EQ(game::mergecode(&w, nullptr), "w");
  EXPECT_EQ(game::mergecode(&w, &x), "w");
  EXPECT_EQ(game::mergecode(&x, nullptr), "x");
  EXPECT_EQ(game::mergecode(&one, nullptr), "1");
  EXPECT_EQ(game::mergecode(&x, &w), "w");
  EXPECT_EQ(game::mergecode(&one, &w), "w");
  EXPECT_EQ(game::mergecode(&x, &x), "L");
  EXPECT_EQ(game::mergecode(&one, &x), "L");
  EXPECT_EQ(game::mergecode(&x, &one), "L");
}

TEST(BoardAnalysis, CrossingRunsGiveAWrapperAtTheCrossing) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int c, r;  // the crossing
    int marked;
  };
  const std::vector<Case> cases = {
      {"L", {"abcd", "abcd", "aaae", "bcde"}, 1, 2, 5},
      {"T", {"cadc", "dadb", "aaab", "bcde"}, 2, 2, 5},
      {"a run of four across a run of three", {"caeb", "daeb", "aaaa", "ecdb"}, 2, 2, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TinyBoard b(k.rows);
    // The crossing is one of the swapped cells.
    b.at(k.c, k.r).currentmove = true;
    game::BoardAnalysis a = game::analyseboard(b.cells, b.size, kTable, false);
    b.codes = a.codes;
    EXPECT_EQ(b.code(k.c, k.r), "L");
    EXPECT_EQ(static_cast<int>(a.codes.size()), k.marked);
    for (const auto& [n, code] : a.codes)
      if (n != b.n(k.c, k.r)) { EXPECT_EQ(code, "x") << "cell " << n; }
    EXPECT_EQ(a.cascaders, 2);
    EXPECT_FALSE(b.at(k.c, k.r).currentmove);
  }
}

TEST(BoardAnalysis, AFiveThroughTheCrossingMakesAColourBomb) {
  TinyBoard b({"bcaed", "cdaeb", "aaaaa", "deacb", "bcaed"});
  b.at(3, 3).currentmove = true;
  game::BoardAnalysis a = game::analyseboard(b.cells, b.size, kTable, false);
  b.codes = a.codes;
  EXPECT_EQ(b.code(3, 3), "w");
  EXPECT_EQ(b.code(1, 3), "x");
  EXPECT_EQ(b.code(3, 5), "x");
  EXPECT_EQ(a.codes.size(), 9u);
}

TEST(BoardAnalysis, ANewLinePieceOnAnOldOneDetonatesItInstead) {
  // After a refill the row's code goes to its first cell, which holds a line piece.
  TinyBoard b({"bcde", "aaaa", "cdeb"});
  b.special(1, 2, "1", "vertical");
  game::BoardAnalysis a = game::analyseboard(b.cells, b.size, kTable, true);
  b.codes = a.codes;
  for (int c = 1; c <= 4; ++c) { EXPECT_EQ(b.code(c, 2), "x") << c; }
  EXPECT_EQ(a.cascaders, 1);
}

TEST(BoardAnalysis, AnOpenedGoldFrameInARunDetonates) {
  // The row's line piece would go to its first cell, the opened frame's.
  TinyBoard b({"bcde", "aaaa", "cdeb"});
  b.piece(1, 2).special = "4";
  game::BoardAnalysis a = game::analyseboard(b.cells, b.size, kTable, true);
  b.codes = a.codes;
  for (int c = 1; c <= 4; ++c) { EXPECT_EQ(b.code(c, 2), "x") << c; }
}

TEST(BoardAnalysis, TheMovePositionCarriesFromLineToLine) {
  // The swapped cell (3, 4) sets the move position 4 in column 3; the rows below it keep
  // that row number as a column position, so the run of four in row 3 takes its code at
  // column 4.
  TinyBoard b({"bcdef", "eaaaa", "cdbeb", "decbc"});
  b.at(3, 4).currentmove = true;
  game::BoardAnalysis a = game::analyseboard(b.cells, b.size, kTable, false);
  b.codes = a.codes;
  EXPECT_EQ(b.code(4, 3), "1");
  EXPECT_EQ(b.code(3, 3), "x");
  EXPECT_EQ(b.code(2, 3), "x");
}

// ---------------------------------------------------------------- blasts

TEST(Blasts, WhatABlastMayTake) {
  TinyBoard b({"abzd", "abcd"});
  EXPECT_TRUE(game::isblastable(b.cells, b.n(1, 1)));
  EXPECT_FALSE(game::isblastable(b.cells, b.n(3, 2)));  // a colour bomb
  auto blocked = [&](auto set) {
    TinyBoard t({"ab", "cd"});
    set(t.at(1, 1));
    return !game::isblastable(t.cells, t.n(1, 1));
  };
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.eng = true; }));
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.isworm = 2; }));
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.iskeyhole = "a"; }));
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.special = "3"; }));
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.isorb = true; }));
  EXPECT_TRUE(blocked([](game::BoardCell& c) { c.isBlackhole = true; }));
  EXPECT_FALSE(blocked([](game::BoardCell& c) { c.istwirl = true; }));
  EXPECT_FALSE(blocked([](game::BoardCell& c) { c.islock = true; }));
  EXPECT_FALSE(blocked([](game::BoardCell& c) { c.special = "2"; }));
  EXPECT_FALSE(game::isblastable(b.cells, 0));
}

TEST(Blasts, ARowBlastPassesItsSkippedCellsBy) {
  // Row 1: plain, colour bomb, spent wrapper, crate, icing, scarab, net, pest, hole.
  TinyBoard b({"abcdefabc", "azb~~~cd-"});
  b.special(3, 1, "3");
  b.at(4, 1).istwirl = true;
  b.at(5, 1).isicing = true;
  b.at(6, 1).isworm = 3;
  b.at(7, 1).islock = b.piece(7, 1).islock = true;
  b.piece(8, 1).ispest = 2;
  game::MarkBoard m = b.mark();
  game::markrow(m, b.n(5, 1));
  EXPECT_EQ(b.code(1, 1), "x");
  EXPECT_EQ(b.at(1, 1).ctypeid, "");
  EXPECT_EQ(b.piece(1, 1).outtype, "e");
  for (int c : {2, 3, 4, 5, 6, 9}) { EXPECT_EQ(b.code(c, 1), "none") << c; }
  EXPECT_EQ(b.at(2, 1).ctypeid, "z");
  // The net and the pest are marked but keep their id and style.
  for (int c : {7, 8}) {
    EXPECT_EQ(b.code(c, 1), "x") << c;
    EXPECT_NE(b.at(c, 1).ctypeid, "") << c;
    EXPECT_EQ(b.piece(c, 1).outtype, "") << c;
  }
  EXPECT_EQ(b.code(1, 2), "none");
}

TEST(Blasts, AColumnBlastTakesItsColumnTopDown) {
  TinyBoard b({"ab", "ab", "ab"});
  game::MarkBoard m = b.mark();
  game::markcolumn(m, b.n(2, 2));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(b.code(2, r), "x");
    EXPECT_EQ(b.piece(2, r).outtype, "s");
    EXPECT_EQ(b.code(1, r), "none");
  }
}

TEST(Blasts, AWrapperGoesOverTwoStages) {
  TinyBoard b({"abc", "bca", "zab"});
  game::PieceRecord& w = b.special(2, 2, "2");
  b.at(2, 2).ctypeid = "";  // cleared by a line blast of the same detonation
  b.at(3, 3).istwirl = true;
  game::MarkBoard m = b.mark();
  EXPECT_TRUE(game::markwrapper(m, b.n(2, 2)));
  EXPECT_EQ(b.code(2, 2), "");
  EXPECT_EQ(w.special, "3");
  EXPECT_EQ(b.at(2, 2).special, "3");
  EXPECT_EQ(b.at(2, 2).ctypeid, "c");
  const std::vector<std::tuple<int, int, std::string>> styles = {
      {1, 2, "popw"}, {1, 3, "nw"}, {3, 2, "pope"}, {3, 3, "ne"}, {3, 1, "se"}, {2, 3, "popn"}, {2, 1, "pops"}};
  for (const auto& [c, r, style] : styles) {
    EXPECT_EQ(b.code(c, r), "x") << c << "," << r;
    EXPECT_EQ(b.piece(c, r).outtype, style) << c << "," << r;
  }
  EXPECT_EQ(b.code(1, 1), "none");  // a colour bomb is passed by
  EXPECT_EQ(b.at(3, 2).ctypeid, "a");  // a neighbour keeps its id

  // At the next pass: the wrapper goes, marking its neighbours again.
  b.codes.clear();
  EXPECT_FALSE(game::markwrapper(m, b.n(2, 2)));
  EXPECT_EQ(b.code(2, 2), "x");
  EXPECT_EQ(w.special, "");
  EXPECT_EQ(w.wasspecial, "2");
  EXPECT_EQ(b.at(2, 2).special, "");
  EXPECT_EQ(b.codes.size(), 8u);
}

TEST(Blasts, ACornerWrapperMarksOnlyItsThreeNeighbours) {
  TinyBoard b({"abc", "bca", "cab"});
  b.special(1, 1, "2");
  game::MarkBoard m = b.mark();
  game::markwrapper(m, b.n(1, 1));
  EXPECT_EQ(b.codes.size(), 4u);  // itself ("") and three neighbours
  EXPECT_EQ(b.piece(2, 1).outtype, "pope");
  EXPECT_EQ(b.piece(2, 2).outtype, "ne");
  EXPECT_EQ(b.piece(1, 2).outtype, "popn");
}

TEST(Blasts, ASpentWrapperSurvivesALineBlast) {
  TinyBoard b({"abcd"});
  b.special(2, 1, "3");
  game::MarkBoard m = b.mark();
  game::markrow(m, b.n(1, 1));
  EXPECT_EQ(b.code(2, 1), "none");
  EXPECT_EQ(b.at(2, 1).ctypeid, "b");
}

// ---------------------------------------------------------------- the chain walk

TEST(ChainWalk, ARowBlastThroughSpecialsAndBlockers) {
  // Row 2: a horizontal line piece that starts the chain, a vertical line piece, a colour
  // bomb, a spent wrapper, a crate, a net, a wrapper. Below the vertical one a wrapper that
  // only the column blast reaches, after the walk has passed row 1.
  TinyBoard b({"cdebcdeab", "abzc~abcd", "dbeabcdca"});
  b.special(1, 2, "1", "horizontal");
  b.special(2, 2, "1", "vertical");
  b.piece(3, 2).special = b.at(3, 2).special = "z";
  b.special(4, 2, "3");
  b.at(5, 2).istwirl = true;
  b.at(6, 2).islock = b.piece(6, 2).islock = true;
  b.special(7, 2, "2");
  b.special(2, 1, "2");
  b.codes[b.n(1, 2)] = "x";

  std::vector<std::string> fired;
  game::MarkBoard m = b.mark();
  game::ChainBlasts fire;
  fire.row = [&](int n) {
    fired.push_back("row " + std::to_string(n));
    game::markrow(m, n);
  };
  fire.column = [&](int n) {
    fired.push_back("column " + std::to_string(n));
    game::markcolumn(m, n);
  };
  fire.wrapper = [&](int n) {
    fired.push_back("wrapper " + std::to_string(n));
    game::markwrapper(m, n);
  };
  EXPECT_EQ(game::chainwalk(m, fire), 4);
  // Walk 1: row 2 from the left; walk 2 finds the wrapper of row 1.
  EXPECT_EQ(fired, (std::vector<std::string>{"row 2", "column 5", "wrapper 20", "wrapper 4"}));

  EXPECT_EQ(b.piece(1, 2).wasspecial, "1");
  EXPECT_EQ(b.piece(1, 2).special, "");
  EXPECT_EQ(b.piece(2, 2).wasspecial, "1");
  EXPECT_EQ(b.code(1, 2), "x");
  EXPECT_EQ(b.at(1, 2).ctypeid, "");
  EXPECT_EQ(b.code(9, 2), "x");
  EXPECT_EQ(b.at(9, 2).ctypeid, "");
  EXPECT_EQ(b.piece(9, 2).outtype, "e");
  EXPECT_EQ(b.piece(2, 3).outtype, "s");
  // Later blasts restyle what they reach again: the second walk's wrapper below.
  EXPECT_EQ(b.piece(2, 2).outtype, "popn");
  EXPECT_EQ(b.piece(1, 2).outtype, "nw");
  EXPECT_EQ(b.code(3, 2), "none");      // colour bomb
  EXPECT_EQ(b.at(3, 2).ctypeid, "z");
  EXPECT_EQ(b.code(4, 2), "none");      // spent wrapper
  EXPECT_EQ(b.code(5, 2), "none");      // crate: left to the blocker hits
  EXPECT_EQ(b.code(6, 2), "x");         // net: marked, keeps its id
  EXPECT_EQ(b.at(6, 2).ctypeid, "a");
  EXPECT_EQ(b.piece(6, 2).outtype, "popw");  // then reached by the wrapper
  // Both wrappers fired their first stage: they stay for the next pass.
  for (auto [c, r] : {std::pair{7, 2}, std::pair{2, 1}}) {
    EXPECT_EQ(b.code(c, r), "");
    EXPECT_EQ(b.piece(c, r).special, "3");
    EXPECT_EQ(b.at(c, r).ctypeid, b.piece(c, r).ctypeid);
  }
  EXPECT_EQ(b.code(2, 3), "x");
  EXPECT_EQ(b.code(6, 3), "x");
  EXPECT_EQ(b.piece(6, 3).outtype, "nw");
}

TEST(ChainWalk, OpenedGoldFrameAndLastOrbKeyFireEveryBlast) {
  for (const std::string code : {"4", "5"}) {
    SCOPED_TRACE(code);
    TinyBoard b({"abc", "bca", "cab"});
    b.special(2, 2, code);
    b.codes[b.n(2, 2)] = "x";
    std::vector<std::string> fired;
    game::MarkBoard m = b.mark();
    game::ChainBlasts fire;
    fire.row = [&](int n) { fired.push_back("row"); };
    fire.column = [&](int n) { fired.push_back("column"); };
    fire.wrapper = [&](int n) {
      fired.push_back("wrapper");
      game::markwrapper(m, n);
    };
    fire.goldframe = [&] { fired.push_back("goldframe"); };
    EXPECT_EQ(game::chainwalk(m, fire), 1);
    std::vector<std::string> expected{"row", "column", "wrapper"};
    if (code == "4") expected.push_back("goldframe");
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(b.piece(2, 2).wasspecial, code);
    EXPECT_EQ(b.piece(2, 2).special, "3");  // left as a spent wrapper
    EXPECT_EQ(b.code(2, 2), "");
  }
}

TEST(ChainWalk, UnmarkedAndCodedSpecialsDoNotFire) {
  TinyBoard b({"abc", "bca"});
  b.special(1, 1, "1", "horizontal");
  b.special(2, 1, "2");
  b.codes[b.n(2, 1)] = "L";
  int fires = 0;
  game::MarkBoard m = b.mark();
  game::ChainBlasts fire;
  fire.row = fire.column = fire.wrapper = [&](int) { ++fires; };
  EXPECT_EQ(game::chainwalk(m, fire), 0);
  EXPECT_EQ(fires, 0);
}

// ---------------------------------------------------------------- blocker hits

TEST(BlockerHits, EachBlockerIsHitOncePerPass) {
  // Row 1 is cleared up to column 3; (1, 2) is where a special is born; row 3 holds a crate,
  // icing and a scarab with three hits; (4, 2) a scarab with its last hit.
  TinyBoard b({"~~~c", "abb~", "aaab"});
  b.at(1, 3).istwirl = true;
  b.at(2, 3).isicing = true;
  b.at(3, 3).isworm = 3;
  b.at(4, 2).isworm = 1;
  for (int c = 1; c <= 3; ++c) b.codes[b.n(c, 1)] = "x";
  b.codes[b.n(1, 2)] = "1";  // a cell where a special is born hits nothing
  game::MarkBoard m = b.mark();
  const std::vector<game::BlockerHit> hits = game::markblockerhits(m);
  // The cleared cells of row 1 reach only row 2; the scarab with its last hit at (4, 2) is
  // hit from (3, 1), and once freed it is a plain cleared cell that hits its own neighbours.
  EXPECT_EQ(hits, (std::vector<game::BlockerHit>{{b.n(4, 2), game::BlockerKind::scarablast},
                                                 {b.n(3, 3), game::BlockerKind::scarab}}));
  EXPECT_EQ(b.at(4, 2).isworm, 0);
  EXPECT_EQ(b.code(4, 2), "x");
  EXPECT_EQ(b.code(3, 3), "");        // a scarab with hits left stays
  EXPECT_EQ(b.at(3, 3).isworm, 3);    // it is remade with one fewer after its wobble
  EXPECT_TRUE(b.at(3, 3).isimmune);
  EXPECT_EQ(b.code(1, 3), "none");    // out of reach of row 1
}

TEST(BlockerHits, ACrateNextToTwoClearedCellsBreaksOnce) {
  TinyBoard b({"aab", "~c~", "bad"});
  b.at(1, 2).istwirl = true;
  b.at(3, 2).isicing = true;
  b.codes[b.n(1, 3)] = "x";
  b.codes[b.n(2, 3)] = "x";
  b.codes[b.n(2, 2)] = "x";
  game::MarkBoard m = b.mark();
  const std::vector<game::BlockerHit> hits = game::markblockerhits(m);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0], (game::BlockerHit{b.n(1, 2), game::BlockerKind::crate}));
  EXPECT_EQ(hits[1], (game::BlockerHit{b.n(3, 2), game::BlockerKind::icing}));
  EXPECT_EQ(b.code(1, 2), "x");
  EXPECT_EQ(b.piece(1, 2).outtype, "twirl");
  EXPECT_TRUE(b.piece(1, 2).isimmune);
  EXPECT_EQ(b.piece(3, 2).outtype, "twirl");
}

}  // namespace
