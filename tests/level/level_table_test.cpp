// The level table: the shipped entries and the checks that refuse a bad one.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "app/object_records.h"
#include "level/play/level_table.h"
#include "level/rules/modes.h"
#include "world.h"

namespace {

using nlohmann::json;

int layers(const game::LevelDef& d) {
  int n = 0;
  for (const game::JellyDef& j : d.jelly) n += j.layers;
  return n;
}

// Counts the cells with exactly l layers. Together with layers() it pins a level's whole
// distribution, since the counts times their layers must give the sum.
int layercount(const game::LevelDef& d, int l) {
  return static_cast<int>(std::count_if(d.jelly.begin(), d.jelly.end(), [l](const game::JellyDef& j) { return j.layers == l; }));
}

TEST(LevelTable, HoldsSixtyCheckedEntries) {
  leveltest::World w;
  EXPECT_EQ(w.levels().count(), 60);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(w.levels().problems().empty()) << w.levels().problems().front();
  for (int n = 1; n <= 60; ++n) {
    const game::LevelDef* d = w.levels().entry(n);
    ASSERT_NE(d, nullptr) << n;
    EXPECT_EQ(d->id, std::to_string(n));
    EXPECT_EQ(d->boardsize, (game::BoardSize{9, 11}));
    EXPECT_EQ(d->tilesize, (std::pair<int, int>{34, 34}));
    EXPECT_LE(game::hudboxcount(*d), game::maxhudboxes) << n;
  }
  EXPECT_EQ(w.levels().entry(0), nullptr);
  EXPECT_EQ(w.levels().entry(61), nullptr);
}

TEST(LevelTable, TheFirstFourLevels) {
  leveltest::World w;
  const game::LevelDef& l1 = *w.levels().entry(1);
  EXPECT_EQ(l1.blackhole.size(), 32u);
  // Cells are numbered down the columns, 11 to a column: cell = r + 11 * (c - 1), so row 9 of
  // column 8 is 9 + 77 = 86. These 24 corner cells must be holes; the other 8 of the 32 are not
  // pinned.
  for (int c : {1, 2, 8, 9})
    for (int r : {1, 2, 3, 9, 10, 11}) { EXPECT_NE(std::find(l1.blackhole.begin(), l1.blackhole.end(), r + 11 * (c - 1)), l1.blackhole.end()); }
  EXPECT_EQ(game::LevelContent(l1), (game::LevelContent{l1.blackhole}));
  EXPECT_EQ((game::LevelLimits{l1.movesleft, l1.expires, l1.scorecap}), (game::LevelLimits{-1, -1, 10000}));

  const game::LevelDef& l2 = *w.levels().entry(2);
  EXPECT_EQ(l2.blackhole.size(), 36u);
  EXPECT_EQ(l2.jelly.size(), 15u);
  EXPECT_EQ(layercount(l2, 3), 6);
  EXPECT_EQ(layercount(l2, 2), 6);
  EXPECT_EQ(layercount(l2, 1), 3);
  // 6 * 3 + 6 * 2 + 3 * 1 = 33, and 6 + 6 + 3 gives the 15 jelly cells above.
  EXPECT_EQ(layers(l2), 33);
  EXPECT_EQ(l2.parrot.start, 50);
  EXPECT_EQ(l2.parrot.skips, 5);
  EXPECT_EQ(l2.parrot.include.size(), 5u);
  EXPECT_EQ((game::LevelLimits{l2.movesleft, l2.expires, l2.scorecap}), (game::LevelLimits{40, 240, 25000}));

  const game::LevelDef& l3 = *w.levels().entry(3);
  std::vector<int> cols24, cols13;
  for (int r = 1; r <= 11; ++r) {
    // r + 11 and r + 33 walk down columns 2 and 4, r and r + 22 down columns 1 and 3: row 1 gives
    // cells 12 and 34, then 1 and 23. Each list ends with 22 cells.
    cols24.insert(cols24.end(), {r + 11, r + 33});
    cols13.insert(cols13.end(), {r, r + 22});
  }
  // Takes its list by value, so the table's own lists stay as they are, and the comparisons ignore
  // the order in which the entry names its cells.
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(l3.blackhole), sorted(cols24));
  EXPECT_EQ(sorted(l3.icing), sorted(cols13));
  EXPECT_EQ(l3.jelly.size(), 16u);
  EXPECT_EQ(layers(l3), 16);
  std::vector<int> jellycells;
  for (const game::JellyDef& j : l3.jelly) jellycells.push_back(j.cell);
  // Every jelly cell of level 3 also carries a bomb and no other cell does; a bomb may share a
  // cell with jelly, while one on a hole is refused.
  EXPECT_EQ(sorted(l3.bomb), sorted(jellycells));
  EXPECT_EQ((game::LevelLimits{l3.movesleft, l3.expires, l3.scorecap}), (game::LevelLimits{40, 180, 25000}));

  const game::LevelDef& l4 = *w.levels().entry(4);
  EXPECT_EQ(l4.blackhole.size(), 34u);
  for (int c = 1; c <= 9; ++c)
    for (int r : {2, 10}) { EXPECT_NE(std::find(l4.blackhole.begin(), l4.blackhole.end(), r + 11 * (c - 1)), l4.blackhole.end()); }
  EXPECT_EQ(layercount(l4, 2), 10);
  EXPECT_EQ(layercount(l4, 3), 5);
  // 10 * 2 + 5 * 3 is already 35, which leaves no room for a cell with a single layer.
  EXPECT_EQ(layers(l4), 35);
  EXPECT_EQ(l4.mystery.size(), 12u);
  EXPECT_EQ(l4.egg, 0);
  EXPECT_EQ((game::LevelLimits{l4.movesleft, l4.expires, l4.scorecap}), (game::LevelLimits{35, 180, 35000}));

  // None of them has a pest, crowns, crates, nets, scarabs, keys, bears or orbs.
  for (int n = 1; n <= 4; ++n) {
    const game::LevelDef& d = *w.levels().entry(n);
    EXPECT_TRUE(d.ing.empty() && d.twirl.empty() && d.lock.empty() && d.worm.empty() && d.key.keys.empty() &&
                d.bear.empty() && d.orb.orbs.empty() && d.orb.key.empty() && d.pest.cell == 0)
        << n;
  }
}

// Levels 5 to 60 bring the mechanics in one at a time: each first appears alone with at most
// the ones met before it.
TEST(LevelTable, LaterLevelsIntroduceOneMechanicAtATime) {
  leveltest::World w;
  // Names the mechanics of an entry as a set, so ten nets count once. An orb level is known by its
  // key cell, because the parser refuses orbs without one but accepts the key cell alone.
  auto kinds = [](const game::LevelDef& d) {
    std::set<std::string> k;
    if (!d.jelly.empty()) k.insert("jelly");
    if (!d.twirl.empty()) k.insert("crate");
    if (!d.icing.empty()) k.insert("icing");
    if (!d.lock.empty()) k.insert("net");
    if (!d.mystery.empty()) k.insert("mystery");
    if (!d.ing.empty()) k.insert("crown");
    if (!d.worm.empty()) k.insert("scarab");
    if (!d.bomb.empty()) k.insert("dynamite");
    if (!d.key.keys.empty()) k.insert("key");
    if (!d.bear.empty()) k.insert("bear");
    if (d.egg > 0) k.insert("star");
    if (d.parrot.start) k.insert("falcon");
    if (!d.orb.key.empty()) k.insert("orb");
    if (d.pest.cell) k.insert("pest");
    return k;
  };
  // Both sets live across the loop, so the levels have to be visited in rising order for a
  // mechanic to count as new where it first appears.
  std::set<std::string> met;
  std::set<std::string> limits;
  for (int n = 1; n <= 60; ++n) {
    const game::LevelDef& d = *w.levels().entry(n);
    int fresh = 0;
    for (const std::string& k : kinds(d)) fresh += met.insert(k).second;
    EXPECT_LE(fresh, n <= 4 ? 3 : 1) << "level " << n;
    if (d.movesleft > -1) limits.insert("swaps");
    if (d.expires > -1) limits.insert("clock");
    if (d.movesleft == -1 && d.expires == -1) limits.insert("score only");
  }
  EXPECT_EQ(met.size(), 14u);
  EXPECT_EQ(limits.size(), 3u);
}

// A valid entry that the cases below change one at a time. They rely on its cells: holes 1 and 11
// and mystery cell 30 are what the overlap cases run into.
json goodentry() {
  return json::parse(R"({"id": "9", "boardsize": [9, 11], "tilesize": [34, 34], "blackhole": [1, 11],
    "jelly": [[50, 2]], "ing": [], "twirl": [], "icing": [], "lock": [], "mystery": [30, 31], "worm": [],
    "key": [[], []], "bomb": [], "bear": [], "parrot": [null, null, [], []], "egg": 1, "orb": [[], []],
    "pest": [0, 0, 0], "movesleft": 20, "expires": -1, "scorecap": 5000})");
}

TEST(LevelTable, ABadEntryIsRefusedWithItsField) {
  // problem is the expected start of the message; an empty one means that the changed entry must
  // still be accepted.
  struct Case {
    const char* change;
    std::function<void(json&)> apply;
    std::string problem;
  };
  // json::array() gives the empty lists because an empty brace pair would assign null. Where two
  // fields claim a cell, the one checked later is named: twirl put on 30 is reported under
  // mystery, which already held it.
  const std::vector<Case> cases = {
      {"missing field", [](json& e) { e.erase("bear"); }, "bear: missing"},
      {"cell past the board", [](json& e) { e["blackhole"].push_back(100); }, "blackhole: cell 100 outside 1..99"},
      {"cell zero", [](json& e) { e["lock"] = {0}; }, "lock: cell 0 outside 1..99"},
      {"small board", [](json& e) { e["boardsize"] = {3, 3}; e["blackhole"] = {9}; e["jelly"] = json::array();
                                    // On 3 by 3 the cells run from 1 to 9, so hole 11, the jelly
                                    // on 50 and the mystery cells 30 and 31 all have to move or
                                    // go. Cell 1 is free here because the only hole is now 9.
                                    e["mystery"] = {1, 2}; }, ""},
      {"cell past a small board", [](json& e) { e["boardsize"] = {3, 3}; }, "blackhole: cell 11 outside 1..9"},
      {"cell twice", [](json& e) { e["ing"] = {5, 5}; }, "ing: cell 5 named twice"},
      {"text cell", [](json& e) { e["bear"] = {"5"}; }, "bear: must be a list of cells"},
      {"four layers", [](json& e) { e["jelly"] = {{50, 4}}; }, "jelly: cell 50 needs 1 to 3 layers"},
      {"jelly shape", [](json& e) { e["jelly"] = {50}; }, "jelly: must have the shape {cell, layers}"},
      {"jelly on a hole", [](json& e) { e["jelly"] = {{11, 1}}; }, "jelly: cell 11 is a hole"},
      {"keys without frame", [](json& e) { e["key"] = {json::array(), {4, 5}}; }, "key: keys without a gold-frame cell"},
      {"key shape", [](json& e) { e["key"] = json::array(); }, "key: must have the shape"},
      {"orbs without key", [](json& e) { e["orb"] = {json::array(), {4}}; }, "orb: orbs without an orb-key cell"},
      {"orb key alone", [](json& e) { e["orb"] = {{4}, json::array()}; }, ""},
      {"falcon without skips", [](json& e) { e["parrot"] = {40, nullptr, json::array(), json::array()}; },
       "parrot: a start cell needs its skips"},
      {"falcon lists only", [](json& e) { e["parrot"] = {nullptr, nullptr, {3}, json::array()}; },
       "parrot: landing lists without a falcon"},
      {"falcon include past board", [](json& e) { e["parrot"] = {40, 2, json::array(), {120}}; },
       "parrot: cell 120 outside 1..99"},
      {"more stars than boxes: played with none", [](json& e) { e["egg"] = 3; }, ""},
      {"pest shape", [](json& e) { e["pest"] = {0, 0}; }, "pest: must have the shape {cell, strength, seconds}"},
      {"pest without strength", [](json& e) { e["pest"] = {40, 0, 10}; }, "pest: needs a strength"},
      {"pest past board", [](json& e) { e["pest"] = {400, 2, 10}; }, "pest: cell 400 outside 1..99"},
      {"limit below -1", [](json& e) { e["expires"] = -5; }, "expires: must be -1 (no limit) or at least 0"},
      {"fractional limit", [](json& e) { e["movesleft"] = 20.5; }, "movesleft: must be a whole number"},
      {"empty id", [](json& e) { e["id"] = ""; }, "id: must be a caption text"},
      {"two makers on one cell", [](json& e) { e["twirl"] = {30}; }, "mystery: cell 30 is already used by twirl"},
      {"overlay on a hole", [](json& e) { e["bomb"] = {1}; }, "bomb: cell 1 is already used by blackhole"},
      {"too many HUD boxes", [](json& e) {
         // Each addition gets a cell of its own from 60 to 67, so no overlap is reported first and
         // the box count is what refuses the entry, at 13 against 12.
         e["expires"] = 100; e["ing"] = {60}; e["lock"] = {61}; e["worm"] = {62}; e["key"] = {{63}, {64}};
         e["bear"] = {65}; e["parrot"] = {66, 1, json::array(), json::array()}; e["orb"] = {{67}, json::array()};
       }, "entry: needs 13 HUD boxes, at most 12 fit"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    json e = goodentry();
    k.apply(e);
    std::string problem;
    auto def = game::parseleveldef(e, problem);
    if (k.problem.empty()) {
      EXPECT_TRUE(def.has_value()) << problem;
    } else {
      EXPECT_FALSE(def.has_value());
      // Only the start is compared, so a case may give just the part of the message it cares
      // about.
      EXPECT_EQ(problem.substr(0, k.problem.size()), k.problem);
    }
  }
}

TEST(LevelTable, ARefusedEntryKeepsItsPositionAndIsReportedWithItsLevel) {
  json bad = goodentry();
  bad["blackhole"] = {1, 150};
  json doc = {{"levels", {goodentry(), bad, goodentry()}}};
  game::LevelTable t = game::parseleveltable(doc);
  ASSERT_EQ(t.entries.size(), 3u);
  EXPECT_TRUE(t.entries[0] && t.entries[2]);
  EXPECT_FALSE(t.entries[1]);
  // All three entries carry id 9, so the number in the report comes from the position in the list,
  // counted from 1.
  EXPECT_EQ(t.problems, (std::vector<std::string>{"level 2: blackhole: cell 150 outside 1..99"}));
  EXPECT_FALSE(game::parseleveltable(json::array()).problems.empty());
}

TEST(LevelTable, TheModuleReportsARefusedEntryAndNeverStartsIt) {
  testing_support::TempDir res("res");
  json bad = goodentry();
  bad["worm"] = {0};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // module reads it.
  std::ofstream(res.file(game::Levels::file)) << json{{"levels", {goodentry(), bad}}}.dump();
  leveltest::World w(7, res.path());
  // Capture starts after the world is built and before count(), so the test also needs the table
  // to be reported no earlier than that first request.
  testing::internal::CaptureStderr();
  EXPECT_EQ(w.levels().count(), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("level 2: worm: cell 0 outside 1..99"), std::string::npos) << err;
  EXPECT_NE(w.levels().entry(1), nullptr);
  EXPECT_EQ(w.levels().entry(2), nullptr);
  testing::internal::CaptureStderr();
  w.start("3", 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no level 2"), std::string::npos);
  EXPECT_TRUE(w.status().blank);
}

TEST(LevelTable, AMissingFileGivesAnEmptyTable) {
  testing_support::TempDir res("res");
  leveltest::World w(7, res.path());
  testing::internal::CaptureStderr();
  EXPECT_EQ(w.levels().count(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read leveltable.json"), std::string::npos);
}

}  // namespace

namespace {

// The HUD boxes (and the settings button) of a level started in a mode that stand over the
// tile of a playable cell, as "label:cell", with the board at its place of rest.
std::vector<std::string> hudoverlaps(const std::string& mode, int n) {
  leveltest::World w;
  w.start(mode, n);
  game::Level& level = w.level();
  pf::Group* container = level.boardcontainer();
  // Put the board at rest before any bounds are read; otherwise the tiles would be measured
  // wherever the start left the container.
  if (container) container->y = container->attach<game::RestingPlace>().origy;
  struct Box {
    std::string label;
    pf::Bounds b;
  };
  std::vector<Box> boxes;
  for (const auto& child : level.hudroot()->children()) {
    auto* box = dynamic_cast<pf::Group*>(child.get());
    auto* image = box ? dynamic_cast<pf::Image*>(box->child(1)) : nullptr;
    if (!image) continue;
    if (image->path == "skins/hudbox2.png") {
      auto* label = dynamic_cast<pf::Text*>(box->child(3));
      boxes.push_back({label ? label->text.get() : "?", image->contentBounds()});
    } else if (game::controlid(*box) == "settings") {
      boxes.push_back({"settings", image->contentBounds()});
    }
  }
  std::vector<std::string> out;
  for (const game::BoardCell& c : level.cells()) {
    if (c.isBlackhole) continue;
    const game::JellyTile* tile = level.tile(c.index);
    if (!tile || !tile->jelly()) continue;
    const pf::Bounds t = tile->jelly()->contentBounds();
    // Bounds overlap only when they cross on both axes, and shared edges don't count: a box ending
    // at x 100 and a tile starting there give 100 < 100, false. A cell under two boxes is listed
    // twice.
    for (const Box& b : boxes)
      if (t.xMin < b.b.xMax && b.b.xMin < t.xMax && t.yMin < b.b.yMax && b.b.yMin < t.yMax)
        out.push_back(b.label + ":" + std::to_string(c.index));
  }
  return out;
}

}  // namespace

// No HUD box stands over a playable cell of levels 5 to 60, in any mode (the modes differ in
// their boxes and, in RELAX, in their holes). Level 2, given as it is, shows what the check finds.
TEST(LevelTable, TheHudCheckFindsABoxOverAPlayableCell) {
  // Cell 44 is row 11 of column 4 (11 + 33). A check that found no boxes or tiles would also
  // return an empty list, so this known hit shows that the empty results below mean something.
  EXPECT_EQ(hudoverlaps("3", 2), (std::vector<std::string>{"Falcon Skip:44"}));
}

class HudClear : public testing::TestWithParam<const char*> {};

TEST_P(HudClear, NoHudBoxCoversAPlayableCellOfOurLevels) {
  const char* mode = GetParam();
  // Starts at 5 because level 2 is known to overlap. A failed expectation doesn't stop the loop,
  // so one run lists every level with an overlap in this mode.
  for (int n = 5; n <= 60; ++n) {
    const std::vector<std::string> over = hudoverlaps(mode, n);
    std::string list;
    for (const std::string& o : over) list += " " + o;
    EXPECT_TRUE(over.empty()) << "level " << n << " mode " << mode << ":" << list;
  }
}

// Runs the test above once per mode: 56 levels in 5 modes make 280 worlds, since hudoverlaps()
// builds a new one per call.
INSTANTIATE_TEST_SUITE_P(LevelTable, HudClear, testing::Values("1", "2", "3", "4", "5"));
