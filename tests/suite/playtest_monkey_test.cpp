// The playtest driver fed random command lines: every command, with values in and out of
// range, for a fixed set of seeds, with the play invariants of play_watch.h checked on every
// frame. Every line answers with one JSON object, and none throws.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "play_watch.h"
#include "tools/playtest/driver.h"

namespace {

struct DriverUnderTest {
  playtest::Driver driver;
  suite::Watch watch;
  explicit DriverUnderTest(std::uint64_t seed)
      : driver(playtest::DriverOptions{"", "", seed}), watch(driver.runtime(), driver.game(), "seed " + std::to_string(seed)) {}

  // One line as the playtest tool runs it; the answer, or a note of what went wrong.
  nlohmann::json run(const std::string& line) {
    try {
      nlohmann::json a = driver.run(line);
      if (!a.is_object()) ADD_FAILURE() << "\"" << line << "\" answered " << a.dump();
      return a;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "\"" << line << "\" threw: " << e.what();
      return nlohmann::json::object();
    }
  }
  const std::vector<std::string>& faults() const { return watch.faults(); }
};

class Lines {
 public:
  explicit Lines(std::uint64_t seed) : rnd_(seed) {}
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd_); }
  int between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd_); }
  std::string coord() { return std::to_string(between(-20, 500)); }
  std::string cell() { return std::to_string(between(-2, 105)); }
  std::string dir() {
    static const char* d[] = {"left", "right", "down", "up"};
    return d[pick(4)];
  }
  std::string ms() { return std::to_string(between(0, 600)); }

  // A command with values a script could give, on the board or off it.
  std::string next() {
    std::ostringstream l;
    switch (pick(19)) {
      case 0: l << "advance " << between(0, 4000); break;
      case 1: l << "tap " << coord() << " " << coord(); break;
      case 2: l << "drag " << coord() << " " << coord() << " " << coord() << " " << coord() << " " << ms(); break;
      case 3: l << "key " << (pick(2) ? "back" : "menu") << " " << (pick(3) ? "up" : "down"); break;
      case 4: l << "level " << between(0, 6) << " " << between(0, 62); break;
      case 5: l << "status"; break;
      case 6: l << "board"; break;
      case 7: l << "scorecap " << between(0, 3000); break;
      case 8: l << "hud"; break;
      case 9: case 10: l << "swipe " << cell() << " " << dir() << " " << ms(); break;
      case 11: l << "idle " << between(0, 8000); break;
      case 12: l << "burst " << (pick(2) ? "star" : "nosuchpool") << " " << cell(); break;
      case 13: l << "bolt " << cell() << " " << cell(); break;
      case 14: l << "beam " << cell() << " " << (pick(2) ? "lineh" : "linev"); break;
      case 15: l << "hint"; break;
      case 16: {
        static const char* codes[] = {"1", "2", "z"};
        l << "special " << cell() << " " << codes[pick(3)] << " " << (pick(2) ? "horizontal" : "vertical");
        break;
      }
      case 17: l << "tree"; break;
      default: l << (pick(2) ? "" : "nosuchcommand 1 2"); break;
    }
    return l.str();
  }

 private:
  std::mt19937_64 rnd_;
};

class PlaytestMonkey : public testing::TestWithParam<int> {};

TEST_P(PlaytestMonkey, EveryLineAnswersAndPlayHolds) {
  const auto seed = static_cast<std::uint64_t>(GetParam());
  DriverUnderTest d(seed);
  Lines lines(seed);
  d.run("start");
  d.run("advance 6000");
  d.run("level " + std::to_string(1 + lines.pick(5)) + " " + std::to_string(1 + lines.pick(60)));
  for (int i = 0; i < 400 && d.faults().empty(); ++i) d.run(lines.next());
  suite::expectclean(d);
}

// 393945760 and 875407085 once found a level left swapping for good (a special put under a swap).
INSTANTIATE_TEST_SUITE_P(Seeds, PlaytestMonkey, testing::Values(1, 2, 3, 4, 393945760, 875407085));

// Values no script should give are refused with an error, not taken as something else.
TEST(PlaytestMonkey, OutOfRangeValuesAreErrors) {
  DriverUnderTest d(3);
  d.run("start");
  d.run("advance 6000");
  ASSERT_FALSE(d.run("level 3 1").contains("error"));
  d.run("idle 10000");
  for (const char* line : {"level 3 1.5", "level 1 1 extra", "key nosuch up", "special 40 1 sideways",
                           "scorecap -5", "start", "advance 86400001", "drag 1 1 2 2 86400001",
                           "swipe 40 left 86400001", "tap 1 2 3"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(d.run(line).contains("error"));
  }
  suite::expectclean(d);
}

// ---- scripts the monkeys found, kept ----

// True while a bear's bloom, which holds the board, runs on the stage.
bool blooming(const pf::Group& stage) {
  for (const auto& c : stage.children()) {
    const auto* g = dynamic_cast<const pf::Group*>(c.get());
    const auto* open = g && g->numChildren() == 2 ? dynamic_cast<const pf::Image*>(g->child(2)) : nullptr;
    if (open && open->path.ends_with("bb.png")) return true;
  }
  return false;
}

// Plays the first move the hint search sees; the answer of its swipe.
nlohmann::json playfirstmove(DriverUnderTest& d) {
  const nlohmann::json m = d.run("hint")["move"];
  if (m.is_null()) return nlohmann::json::object();
  return d.run("swipe " + std::to_string(m["cell"].get<int>()) + " " + m["way"].get<std::string>());
}

// A level started while a bear of the last one still blooms, and a move played on it at
// once: the bloom ends during that move, which must keep its whole count (the watch sees the
// counter on every frame), and the board comes to rest and takes the next move.
TEST(PlaytestMonkey, ABloomOutlivingItsLevelTakesNothingFromTheNextLevelsMove) {
  DriverUnderTest d(126614243);
  const game::LevelStatus& s = d.driver.game().level().getlevelstatus();
  d.run("level 1 34");
  ASSERT_EQ(d.run("swipe 14 right")["ok"], true);
  d.run("advance 175");
  ASSERT_TRUE(blooming(d.driver.runtime().stage())) << "the move no longer clears a bear";
  ASSERT_EQ(d.run("level 1 35")["ok"], true);
  ASSERT_EQ(d.run("swipe 6 down")["ok"], true);
  ASSERT_TRUE(s.swapping);
  ASSERT_TRUE(blooming(d.driver.runtime().stage()));
  EXPECT_EQ(d.run("idle 30000")["settled"], true);
  d.run("advance 1500");
  EXPECT_FALSE(blooming(d.driver.runtime().stage()));
  EXPECT_EQ(s.animationcount, 0);
  EXPECT_EQ(s.moves, 1);
  EXPECT_EQ(playfirstmove(d)["ok"], true);
  EXPECT_EQ(d.run("idle 30000")["settled"], true);
  EXPECT_EQ(s.moves, 2);
  EXPECT_EQ(s.animationcount, 0);
  suite::expectclean(d);
}

// `special` while the board moves is refused, as a player's touch would be: the piece it
// replaced would never arrive, and the level would wait for it for good.
TEST(PlaytestMonkey, ASpecialIsRefusedWhileTheBoardMovesAndTakenAtRest) {
  struct Case {
    const char* what;
    const char* move;     // starts the board moving
    double after;         // ms later
    const char* special;  // the special asked for then
  };
  const std::vector<Case> cases = {
      {"on the swiped piece during its swap", "swipe 50 up", 0, "special 50 z"},
      {"on the piece it swaps with", "swipe 50 up", 50, "special 49 2"},
      {"on a plain piece while the swap slides", "swipe 50 up", 100, "special 72 1 horizontal"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DriverUnderTest d(7);
    const game::LevelStatus& s = d.driver.game().level().getlevelstatus();
    ASSERT_EQ(d.run("level 3 5")["ok"], true);
    ASSERT_EQ(d.run(k.move)["ok"], true);
    d.run("advance " + std::to_string(k.after));
    ASSERT_TRUE(s.swapping);
    const nlohmann::json refused = d.run(k.special);
    ASSERT_TRUE(refused.contains("error"));
    EXPECT_NE(refused["error"].get<std::string>().find("moving"), std::string::npos) << refused.dump();
    EXPECT_EQ(d.run("idle 30000")["settled"], true);
    EXPECT_FALSE(s.swapping);
    EXPECT_EQ(d.run(k.special)["ok"], true);
    EXPECT_EQ(d.run("idle 30000")["settled"], true);
    suite::expectclean(d);
  }
}

}  // namespace
