// What the playtest's `advance` and `scorecap` take: the clock moves by the sum of the
// advances however short each is, and a score target may be any score the level can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/play/level.h"
#include "tools/playtest/driver.h"

namespace {

using nlohmann::json;

TEST(PlaytestValues, ManyShortAdvancesRunAsLongAsTheirSum) {
  struct Case {
    double ms;  // each advance
    int times;
  };
  for (const Case& k : std::vector<Case>{{16, 100}, {5, 10}, {8.5, 4}, {0.5, 200}, {0, 20}, {1000, 1}, {25, 7}}) {
    SCOPED_TRACE(std::to_string(k.ms) + " ms, " + std::to_string(k.times) + " times");
    playtest::Driver d({});
    const double frame = 1000.0 / d.runtime().fps();
    double now = 0;
    for (int i = 0; i < k.times; ++i) now = d.run("advance " + std::to_string(k.ms))["now"].get<double>();
    // Whole frames only: the clock stands within one frame short of the sum, never past it.
    const double total = k.ms * k.times;
    EXPECT_LE(now, total + 1e-6);
    EXPECT_GT(now, total - frame);
    EXPECT_DOUBLE_EQ(d.runtime().now(), now);
  }
}

TEST(PlaytestValues, ScorecapTakesAnyScoreTheLevelHoldsAndNamesTheLimit) {
  struct Case {
    const char* word;
    int target;        // the target taken, or -1 when refused
    const char* says;  // part of the refusal
    const char* shown; // the Score Cap box's value when taken
  };
  const std::vector<Case> cases = {
      {"1000000000", 1000000000, "", "1,000,000,000"},
      {"2147483647", 2147483647, "", "2,147,483,647"},
      {"0012", 12, "", "12"},
      {"2147483648", -1, "more than the highest score, 2147483647", ""},
      {"99999999999999999999999999999999", -1, "more than the highest score", ""},
      {"-5", -1, "N >= 0", ""},
      {"-99999999999", -1, "N >= 0", ""},
      {"1e5", -1, "not a whole number", ""},
      {"12x", -1, "not a whole number", ""},
  };
  playtest::Driver d({});
  ASSERT_EQ(d.run("level 3 1")["ok"], true);
  game::Level& level = d.game().level();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    level.currentlevel().scorecap = 777;
    const json a = d.run(std::string("scorecap ") + k.word);
    if (k.target >= 0) {
      EXPECT_EQ(a, json({{"ok", true}, {"scorecap", k.target}}));
      EXPECT_EQ(level.currentlevel().scorecap, k.target);
      EXPECT_EQ(game::Level::boxvalue(level.scorecapbox())->text, k.shown);
    } else {
      ASSERT_TRUE(a.contains("error"));
      EXPECT_NE(a["error"].get<std::string>().find(k.says), std::string::npos) << a.dump();
      EXPECT_EQ(level.currentlevel().scorecap, 777);
    }
  }
}

}  // namespace
