// The rules behind the HUD, the objective panel and the win and loss test, without a display.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "level/rules/objective_rules.h"
#include "level/tiny_board.h"

namespace {

using game::BoardLeft;
using game::WinInputs;
using game::WinVerdict;

// Slots count from 1, with columns 80 pixels apart and rows 25 apart, starting at (40, 30). Slot 9
// is 8 when counted from zero: column 8 / 3 = 2 gives x = 40 + 160 = 200, and row 8 % 3 = 2 gives
// y = 30 + 50 = 80.
TEST(HudSlots, ColumnsOfThreeFilledTopToBottom) {
  const std::vector<std::pair<int, pf::Point>> cases = {
      {1, {40, 30}},  {2, {40, 55}},  {3, {40, 80}},  {4, {120, 30}}, {9, {200, 80}},
      {10, {280, 30}}, {12, {280, 80}}, {13, {360, 30}},
  };
  for (const auto& [k, p] : cases) {
    const pf::Point at = game::hudslot(k);
    EXPECT_EQ(at.x, p.x) << k;
    EXPECT_EQ(at.y, p.y) << k;
  }
}

// 239 seconds is 3 * 60 + 59, hence 03:59. The inputs 1 and 11 check that both parts are padded
// with zeros.
TEST(ClockText, MinutesAndSecondsOfTwoDigits) {
  EXPECT_EQ(game::clocktext(240), "04:00");
  EXPECT_EQ(game::clocktext(239), "03:59");
  EXPECT_EQ(game::clocktext(11), "00:11");
  EXPECT_EQ(game::clocktext(1), "00:01");
  EXPECT_EQ(game::clocktext(600), "10:00");
}

TEST(ScoreRoll, FortyPercentOfTheGapRoundedUpUntilItArrives) {
  // Collects the increments, not the shown scores, so that the rounding of each step is visible in
  // the expected lists.
  auto steps = [](int from, int to) {
    std::vector<int> out;
    for (int s = from; s != to;) {
      const int next = game::scorestep(s, to);
      out.push_back(next - s);
      s = next;
      // A step that never arrives would loop forever. Stopping after 101 entries makes the
      // comparison fail instead of hanging the test.
      if (out.size() > 100) break;
    }
    return out;
  };
  // With 36 left, 14.4 becomes 15; with 1 left, 0.4 becomes 1. Rounding down would give a step of
  // zero there and the roll would never end.
  EXPECT_EQ(steps(0, 100), (std::vector<int>{40, 24, 15, 9, 5, 3, 2, 1, 1}));
  EXPECT_EQ(steps(0, 1), (std::vector<int>{1}));
  EXPECT_EQ(steps(0, 2), (std::vector<int>{1, 1}));
  // A step leaves about 60% of the gap, so some 42 steps cover two billion. Even doubling this gap
  // exceeds a 32-bit int, which is why the percentage cannot be taken with plain int products.
  EXPECT_LT(steps(0, 2000000000).size(), 60u);  // no overflow on a huge gap
  // A shown score above the points earned comes back to them at once.
  EXPECT_EQ(game::scorestep(500, 300), 300);
}

TEST(BoardLeft, EveryCellCountsWhatItStillHolds) {
  // Rows are drawn top first but numbered from the bottom, so "e~f" is row 1 and the hole is (2,
  // 2).
  leveltest::TinyBoard b({
      "a~b",
      "c-d",
      "e~f",
  });
  b.at(2, 3).istwirl = true;                        // a crate: 4 units of dark pulp
  b.at(2, 1).isworm = 2;                            // a scarab
  b.at(1, 1).islock = true;                         // a net
  b.at(3, 1).isbear = true;
  b.at(1, 3).eng = true;                            // a crown
  b.at(3, 3).isegg = true;                          // a star
  // The mystery flag goes on both the cell and its piece, while the hidden item is named on the
  // piece alone.
  b.at(1, 2).ismystery = b.piece(1, 2).ismystery = true;
  b.piece(1, 2).theitem = "EGG";                    // a box that hides a star
  b.at(3, 2).ismystery = b.piece(3, 2).ismystery = true;
  b.piece(3, 2).theitem = "LOCK";                   // a box that hides no star
  // Pulp layers are keyed by cell number. They lie under the net and the star, so one cell can
  // count towards two objectives.
  std::map<int, int> layers{{b.n(1, 1), 2}, {b.n(3, 3), 1}};
  const BoardLeft left = game::countleft(b.cells, [&](int n) { return layers.count(n) ? layers[n] : 0; });
  BoardLeft expected;
  expected.crowns = 1;
  // The layer function supplies 2 and 1; the crate adds its 4 units without having an entry there.
  expected.jelly = 2 + 1 + 4;
  expected.nets = 1;
  expected.scarabs = 1;
  expected.bears = 1;
  // One star is in the open and one is in the EGG box. The LOCK box does not raise the net count,
  // which stays at 1.
  expected.stars = 2;
  // Nine cells less the one hole; crates, nets and boxes still count as playable.
  expected.playable = 8;
  EXPECT_EQ(left, expected);

  leveltest::TinyBoard holes({"--", "--"});
  // A board of holes gives 0, the value that judgewin reports as a loss in the last verdict case
  // below.
  EXPECT_EQ(game::countleft(holes.cells, {}).playable, 0);
}

TEST(ScoreCondition, ReadsThePointsEarned) {
  EXPECT_TRUE(game::scoremet(-1, false, 0));           // no target
  // The target is inclusive: exactly 10000 points meet it, and one fewer does not.
  EXPECT_TRUE(game::scoremet(10000, true, 10000));     // earned, whatever the roll shows
  EXPECT_FALSE(game::scoremet(10000, true, 9999));
}

TEST(WinVerdict, WinsBeforeAnyLossAndLosesOnSwapsTimeOrNoPlayableCell) {
  struct Case {
    const char* what;
    std::function<void(WinInputs&)> set;
    WinVerdict verdict;
  };
  // A level with everything met. Playable must be above zero here, because the cases treat a board
  // without playable cells as lost.
  auto met = [] {
    WinInputs in;
    in.left.playable = 50;
    in.scoreok = true;
    return in;
  };
  // The flags read, in order: won, lost on swaps, lost on time. A board without playable cells is
  // reported through the second flag.
  const WinVerdict won{true, false, false}, playing{false, false, false};
  // The loss cases also clear scoreok, since a met level wins even at zero swaps or zero time.
  // Limits apply only with their flag set: movesleft = 0 without hasmovesleft keeps the level
  // playing.
  const std::vector<Case> cases = {
      {"no objective at all", [](WinInputs&) {}, won},
      {"won on the last swap", [](WinInputs& i) { i.hasmovesleft = true; i.movesleft = 0; }, won},
      {"won with the clock at zero", [](WinInputs& i) { i.hastimer = true; i.expires = 0; }, won},
      {"score short", [](WinInputs& i) { i.scoreok = false; }, playing},
      {"a crown left", [](WinInputs& i) { i.left.crowns = 1; }, playing},
      {"dark pulp left", [](WinInputs& i) { i.left.jelly = 4; }, playing},
      {"a net left", [](WinInputs& i) { i.left.nets = 1; }, playing},
      {"a scarab left", [](WinInputs& i) { i.left.scarabs = 1; }, playing},
      {"the gold frame", [](WinInputs& i) { i.keyholecount = 1; }, playing},
      {"a bear left", [](WinInputs& i) { i.left.bears = 1; }, playing},
      {"a star left", [](WinInputs& i) { i.left.stars = 1; }, playing},
      {"falcon skips left", [](WinInputs& i) { i.parrotcount = 1; }, playing},
      {"orbs left", [](WinInputs& i) { i.orbcount = 2; }, playing},
      {"falcon and orbs counted below zero", [](WinInputs& i) { i.parrotcount = -1; i.orbcount = -1; }, won},
      {"swaps used up", [](WinInputs& i) { i.scoreok = false; i.hasmovesleft = true; i.movesleft = 0; },
       {false, true, false}},
      {"swaps left", [](WinInputs& i) { i.scoreok = false; i.hasmovesleft = true; i.movesleft = 1; }, playing},
      {"no swap limit at zero", [](WinInputs& i) { i.scoreok = false; i.movesleft = 0; }, playing},
      {"time up", [](WinInputs& i) { i.scoreok = false; i.hastimer = true; i.expires = 0; }, {false, false, true}},
      {"both at once", [](WinInputs& i) {
         i.scoreok = false;
         i.hasmovesleft = true;
         i.movesleft = 0;
         i.hastimer = true;
         // A clock past zero counts like one at zero, and neither loss hides the other.
         i.expires = -3;
       }, {false, true, true}},
      {"every cell a hole, with a target", [](WinInputs& i) { i.scoreok = false; i.left.playable = 0; },
       {false, true, false}},
  };
  for (const Case& k : cases) {
    // Each case starts from a fresh copy, so its changes cannot leak into the next.
    WinInputs in = met();
    k.set(in);
    EXPECT_EQ(game::judgewin(in), k.verdict) << k.what;
  }
}

TEST(ObjectiveLines, NumberedWithTheirPluralEndings) {
  game::ObjectiveCounts one;
  // The assignment order here has no effect on the lines, which come out in a fixed order with the
  // pulp first.
  one.crowns = one.netcount = one.wormnumber = one.egg = one.orbcount = 1;
  one.jellynumber = one.parrotcount = 1;
  const game::ObjectiveLines l1 = game::objectivelines(one);
  EXPECT_EQ(l1.score, "");  // no score target: its place stays empty
  EXPECT_EQ(l1.objectives, (std::vector<std::string>{
                               "1. Remove 1 dark pulps.", "2. Bring down 1 Crown.", "3. Free 1 item from net.",
                               "4. Remove 1 scarab.", "5. Find 1 Star.", "6. Skip Falcon 1 times.", "7. Remove 1 Orb."}));
  EXPECT_TRUE(l1.challenges.empty());

  game::ObjectiveCounts two;
  two.hasscorecap = true;
  two.scorecap = 1234567;
  // Pulp and falcon counts stay unset, so their lines are left out and the numbering closes up
  // without gaps.
  two.crowns = two.netcount = two.wormnumber = two.egg = two.orbcount = 2;
  two.keycount = 3;
  two.bearnumber = 4;
  two.hastimer = true;
  // 3725 = 3600 + 2 * 60 + 5, shown with an hours part as 01:02:05.
  two.expires = 3725;
  two.hasmovesleft = true;
  two.movesleft = 1;
  const game::ObjectiveLines l2 = game::objectivelines(two);
  EXPECT_EQ(l2.score, "1. Must score 1,234,567 points.");
  // The score line has taken number 1, so the objectives start at 2; the challenges below start
  // again at 1.
  EXPECT_EQ(l2.objectives, (std::vector<std::string>{"2. Bring down 2 Crowns.", "3. Free 2 item from nets.",
                                                     "4. Remove 2 scarabs.", "5. Get the Gold Frame.", "6. Get na",
                                                     "7. Find 2 Stars.", "8. Remove 2 Orbs."}));
  EXPECT_EQ(l2.challenges, (std::vector<std::string>{"1. Time limit 01:02:05", "2. Limited to 1 swaps."}));
}

}  // namespace
