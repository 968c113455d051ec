// The how-to-play pages against the game itself: a swap that a page draws on plain pieces is
// played by the game's own line rules and must leave the board the page shows after it; the
// page on falling shows pieces falling as the refill drops them and a line that the fall makes;
// the goal boxes of the last page carry the HUD's labels and a tick only where a goal is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/rules/marking.h"
#include "level/rules/play_rules.h"
#include "level/tiny_board.h"
#include "level/world.h"
#include "tools/assetgen/manual_pages.h"

namespace {

using assetgen::Page;
using Cells = std::vector<std::vector<std::string>>;  // a diagram's tokens, rows from the top

Cells tokens(const assetgen::Board& b) {
  Cells out;
  for (const std::string& row : b.rows) {
    std::istringstream in(row);
    std::vector<std::string> cells;
    for (std::string t; in >> t;) cells.push_back(t);
    out.push_back(cells);
  }
  return out;
}

bool plain(const std::string& t) { return t.size() == 1 && t[0] >= 'a' && t[0] <= 'f'; }

bool allplain(const Cells& cells) {
  for (const auto& row : cells)
    if (!std::all_of(row.begin(), row.end(), plain)) return false;
  return true;
}

// The rows as a TinyBoard reads them: one character a cell, '.' for an empty tile.
std::vector<std::string> picture(const Cells& cells) {
  std::vector<std::string> rows;
  for (const auto& row : cells) {
    std::string s;
    for (const std::string& t : row) s += plain(t) ? t[0] : '.';
    rows.push_back(s);
  }
  return rows;
}

// What the game leaves on each cell of a diagram once its line codes are taken: a cleared cell
// is empty, a new special stands where the game makes it (a line piece striped along the line
// that its swipe ran: "1h" for a row, "1" for a column), every other piece stays.
Cells afterlines(const Cells& before, leveltest::TinyBoard& b, const std::string& axis) {
  Cells out = before;
  const int rows = static_cast<int>(before.size());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < static_cast<int>(before[r].size()); ++c) {
      const std::string code = b.code(c + 1, rows - r);
      const std::string colour = before[r][c];
      if (code == game::matchcode::remove) out[r][c] = ".";
      else if (code == game::matchcode::line) out[r][c] = colour + (axis == game::swipe::horizontal ? "1h" : "1");
      else if (code == game::matchcode::wrapper) out[r][c] = colour + "2";
      else if (code == game::matchcode::colourbomb) out[r][c] = "z";
    }
  return out;
}

std::string show(const Cells& cells) {
  std::string s;
  for (const auto& row : cells) {
    for (const std::string& t : row) s += t + " ";
    s += "/ ";
  }
  return s;
}

const Page& page(const std::string& title) {
  for (const Page& p : assetgen::manual_pages())
    if (p.title == title) return p;
  ADD_FAILURE() << "no page " << title;
  return assetgen::manual_pages().front();
}

TEST(ManualPages, EverySwapOfPlainPiecesEndsAsTheGamesLineRulesLeaveIt) {
  int played = 0;
  std::set<std::string> made;  // the specials the swaps make
  for (const Page& pg : assetgen::manual_pages()) {
    if (pg.boards.size() != 2 || pg.arrows.size() != 1) continue;
    Cells before = tokens(pg.boards[0]);
    if (!allplain(before)) continue;
    const assetgen::Arrow& a = pg.arrows[0];
    std::swap(before[a.r0][a.c0], before[a.r1][a.c1]);
    leveltest::TinyBoard b(picture(before));
    const int rows = b.size.rows;
    b.at(a.c0 + 1, rows - a.r0).currentmove = true;
    b.at(a.c1 + 1, rows - a.r1).currentmove = true;
    b.codes = game::analyseboard(b.cells, b.size, game::makecolourtable(), false).codes;
    const std::string axis = a.r0 == a.r1 ? game::swipe::horizontal : game::swipe::vertical;
    const Cells want = afterlines(before, b, axis);
    EXPECT_EQ(show(tokens(pg.boards[1])), show(want)) << pg.title;
    for (const auto& row : want)
      for (const std::string& t : row)
        if (!plain(t) && t != ".") made.insert(t.substr(1));
    ++played;
  }
  EXPECT_GE(played, 4);
  // The pages that make a line piece, a wrapper and a colour bomb are among them.
  EXPECT_EQ(made, (std::set<std::string>{"1", "2", ""}));
}

TEST(ManualPages, TheFallPageDropsThePiecesAboveTheGapAndTheFallMakesALine) {
  const Page& pg = page("Falling and chains");
  ASSERT_EQ(pg.boards.size(), 2u);
  const Cells before = tokens(pg.boards[0]), after = tokens(pg.boards[1]);
  const int rows = static_cast<int>(before.size());
  // Each column's pieces keep their order and settle at its foot; new ones fill the top.
  for (std::size_t c = 0; c < before[0].size(); ++c) {
    std::vector<std::string> fallen;
    for (int r = rows - 1; r >= 0; --r)
      if (before[r][c] != ".") fallen.push_back(before[r][c]);
    for (std::size_t k = 0; k < fallen.size(); ++k)
      EXPECT_EQ(after[rows - 1 - k][c], fallen[k]) << "column " << c << ", piece " << k << " from the foot";
  }
  // The game finds a line on the board after the fall, and the page lights exactly its cells.
  ASSERT_TRUE(allplain(after));
  leveltest::TinyBoard b(picture(after));
  b.codes = game::analyseboard(b.cells, b.size, game::makecolourtable(), true).codes;
  std::set<std::pair<int, int>> cleared, lit;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < static_cast<int>(after[r].size()); ++c)
      if (b.code(c + 1, rows - r) == game::matchcode::remove) cleared.insert({c, r});
  for (const assetgen::Beam& beam : pg.beams) {
    EXPECT_EQ(beam.board, 1);
    for (int r = beam.r0; r <= beam.r1; ++r)
      for (int c = beam.c0; c <= beam.c1; ++c) lit.insert({c, r});
  }
  EXPECT_FALSE(cleared.empty());
  EXPECT_EQ(lit, cleared);
}

TEST(ManualPages, TheGoalBoxesAreLabelledAsTheHudLabelsThemAndTickedOnlyWhenMet) {
  // Level 2 has a clock, a swap limit, a score cap and dark pulp.
  leveltest::World w;
  w.start("3", 2);
  w.play();
  std::set<std::string> labels;
  for (pf::Group* box : {w.level().timeleftbox(), w.level().movesleftbox(), w.level().scorecapbox(),
                         w.level().darkpulpbox()}) {
    ASSERT_NE(box, nullptr);
    auto* label = dynamic_cast<pf::Text*>(box->child(3));
    ASSERT_NE(label, nullptr);
    labels.insert(label->text);
  }
  int met = 0;
  for (const assetgen::GoalBox& g : assetgen::manual_goals()) {
    EXPECT_TRUE(labels.count(g.label)) << g.label;
    int done = 0, target = 0;
    char slash = 0;
    std::istringstream count(g.value);
    const bool counted = static_cast<bool>(count >> done >> slash >> target) && slash == '/';
    if (counted) { EXPECT_EQ(g.met, done >= target) << g.label << " " << g.value; }
    met += g.met;
  }
  EXPECT_EQ(met, 1);
}

}  // namespace
