// The earlier level tables: both load and check with no refusal, in the live form less the
// pest field, and their first entries hold what the game's history gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "earlier/earlier_tables.h"
#include "platform/files.h"
#include "level/world.h"

namespace {

using game::LevelDef;
using nlohmann::json;

// Adds up layers, not cells, so a cell with three layers counts three. For the second levelscopy
// entry that is 16 x 1 + 8 x 2 + 1 x 3 = 35, the pulplayers given for it below.
int layers(const LevelDef& d) {
  return std::accumulate(d.jelly.begin(), d.jelly.end(), 0, [](int n, const game::JellyDef& j) { return n + j.layers; });
}
// Counts the cells with exactly k layers, so the counts for 1, 2 and 3 add up to the number of
// jelly cells when no other depth occurs: 2 + 12 + 20 = 34 for the fourth levelsorig entry.
int layered(const LevelDef& d, int k) {
  return static_cast<int>(std::count_if(d.jelly.begin(), d.jelly.end(), [k](const game::JellyDef& j) { return j.layers == k; }));
}

// One row of expected values. The table is held as a pointer to its name, so the name must outlive
// the row; level counts from 1, while entries are indexed from 0.
struct Given {
  const std::string* table;
  int level;
  std::size_t holes;
  std::size_t pulpcells;
  int pulplayers;
  int movesleft, expires, scorecap;
};

TEST(EarlierTables, BothLoadWithNoRefusalAndHoldTheirGivenEntries) {
  leveltest::World w;
  pf::Files& files = w.rt->files();
  const game::LevelTable copy = game::loadearliertable(files, game::earliertable::levelscopy);
  const game::LevelTable orig = game::loadearliertable(files, game::earliertable::levelsorig);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(copy.problems.empty()) << copy.problems.front();
  EXPECT_TRUE(orig.problems.empty()) << orig.problems.front();
  // Both hold further entries after the given ones.
  EXPECT_GT(copy.entries.size(), 3u);
  EXPECT_GT(orig.entries.size(), 4u);

  const Given given[] = {
      {&game::earliertable::levelscopy, 1, 32, 0, 0, -1, -1, 10000},
      {&game::earliertable::levelscopy, 2, 50, 25, 35, 35, 180, 35000},
      {&game::earliertable::levelscopy, 3, 45, 18, 36, 55, 240, 35000},
      {&game::earliertable::levelsorig, 1, 16, 0, 0, -1, -1, 10000},
      {&game::earliertable::levelsorig, 2, 20, 17, 34, 60, 300, 40000},
      {&game::earliertable::levelsorig, 3, 18, 18, 18, 70, 300, 60000},
      {&game::earliertable::levelsorig, 4, 18, 34, 86, 40, 300, 75000},
  };
  for (const Given& g : given) {
    SCOPED_TRACE(*g.table + " level " + std::to_string(g.level));
    // The names are compared by value, and both branches are const tables, so t refers to the one
    // already loaded and nothing is copied.
    const game::LevelTable& t = *g.table == game::earliertable::levelscopy ? copy : orig;
    // at() throws on a table that is too short, and the assertion ends the test on an empty entry.
    // The entries dereferenced after the loop rely on this, so each of them needs a row above.
    ASSERT_TRUE(t.entries.at(static_cast<std::size_t>(g.level - 1)).has_value());
    const LevelDef& d = *t.entries[static_cast<std::size_t>(g.level - 1)];
    EXPECT_EQ(d.boardsize, (game::BoardSize{9, 11}));
    EXPECT_EQ(d.tilesize, (std::pair{34, 34}));
    EXPECT_EQ(d.blackhole.size(), g.holes);
    EXPECT_EQ(d.jelly.size(), g.pulpcells);
    EXPECT_EQ(layers(d), g.pulplayers);
    EXPECT_EQ(d.movesleft, g.movesleft);
    EXPECT_EQ(d.expires, g.expires);
    EXPECT_EQ(d.scorecap, g.scorecap);
    EXPECT_EQ(d.pest, game::PestDef{});
  }

  const LevelDef& c2 = *copy.entries[1];
  EXPECT_EQ(layered(c2, 1), 16);
  EXPECT_EQ(layered(c2, 2), 8);
  EXPECT_EQ(layered(c2, 3), 1);
  ASSERT_EQ(c2.bomb.size(), 16u);
  // Each bomb must sit on a one-layer jelly cell. There are 16 of both, so if no cell is listed
  // twice the bombs cover those cells exactly.
  for (int b : c2.bomb)
    EXPECT_TRUE(std::any_of(c2.jelly.begin(), c2.jelly.end(), [b](const game::JellyDef& j) { return j.cell == b && j.layers == 1; }));
  const LevelDef& c3 = *copy.entries[2];
  EXPECT_EQ(c3.lock.size(), 9u);
  for (int n : c3.lock) { EXPECT_EQ(c3.boardsize.column(n), 5); }
  EXPECT_EQ(c3.icing.size(), 18u);
  const LevelDef& o2 = *orig.entries[1];
  EXPECT_EQ(o2.icing.size(), 30u);
  EXPECT_EQ(o2.worm.size(), 3u);
  const LevelDef& o3 = *orig.entries[2];
  // Has to stop the test on a mismatch, because the loop below indexes four elements unchecked.
  ASSERT_EQ(o3.ing.size(), 4u);
  const int crowncolumns[] = {1, 4, 6, 9};
  // Compared position by position, so the order of the list matters as well as the columns.
  for (std::size_t i = 0; i < 4; ++i) { EXPECT_EQ(o3.boardsize.column(o3.ing[i]), crowncolumns[i]); }
  EXPECT_EQ(o3.twirl.size(), 22u);
  EXPECT_EQ(o3.icing.size(), 10u);
  const LevelDef& o4 = *orig.entries[3];
  EXPECT_EQ(layered(o4, 1), 2);
  EXPECT_EQ(layered(o4, 2), 12);
  EXPECT_EQ(layered(o4, 3), 20);
  EXPECT_EQ(o4.parrot.start, 61);
  EXPECT_EQ(o4.parrot.skips, 5);
  EXPECT_EQ(o4.parrot.include.size(), 4u);

  // The oldest table's first level is the live first level less its pest.
  const LevelDef* live = w.levels().entry(1);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(*copy.entries[0], *live);
}

TEST(EarlierTables, EachFormRefusesTheOthersPestField) {
  leveltest::World w;
  const game::LevelTable copy = game::loadearliertable(w.rt->files(), game::earliertable::levelscopy);
  ASSERT_TRUE(copy.entries.at(0).has_value());
  // An earlier entry read as a live one lacks its pest; a live entry read as an earlier one has one.
  json doc = json::parse(*w.rt->files().read(game::earliertable::levelscopy, pf::BaseDir::Resource));
  std::string problem;
  EXPECT_FALSE(game::parseleveldef(doc["levels"][0], problem, game::TableForm::live));
  EXPECT_EQ(problem, "pest: missing");
  json withpest = doc["levels"][0];
  // The live form accepts these three zeros and the earlier form refuses the same entry, so it is
  // the field's presence that is refused, not its value.
  withpest["pest"] = json::array({0, 0, 0});
  EXPECT_TRUE(game::parseleveldef(withpest, problem, game::TableForm::live));
  EXPECT_FALSE(game::parseleveldef(withpest, problem, game::TableForm::nopest));
  EXPECT_EQ(problem.rfind("pest:", 0), 0u) << problem;
  // The other rules still hold in the earlier form.
  json bad = doc["levels"][1];
  // This level's board is 9 by 11, which makes 99 cells, so 200 lies outside it.
  bad["bomb"] = json::array({200});
  EXPECT_FALSE(game::parseleveldef(bad, problem, game::TableForm::nopest));
  // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
  // the rest of the wording free.
  EXPECT_EQ(problem.rfind("bomb:", 0), 0u) << problem;
  // A table that cannot be read says so.
  EXPECT_FALSE(game::loadearliertable(w.rt->files(), "no_such_table.json").problems.empty());
}

}  // namespace
