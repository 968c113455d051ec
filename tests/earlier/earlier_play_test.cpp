// Both earlier screens play levels 1 to 4 of the live table to an end in every mode, with
// fixed seeds, through the playtest commands: the board settles after every move, and the
// level ends on its panel (the completion with its statistics block, or the game over).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "level/play/level_json.h"
#include "level/play_world.h"
#include "tools/playtest/driver.h"

namespace {

std::string pointtext(pf::Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

bool hastext(const pf::DisplayObject* o, const std::string& start) {
  if (!o) return false;
  if (auto* t = dynamic_cast<const pf::Text*>(o); t && t->text->rfind(start, 0) == 0) return true;
  if (!o->isGroup()) return false;
  for (const auto& c : static_cast<const pf::Group*>(o)->children())
    if (hastext(c.get(), start)) return true;
  return false;
}

class EarlierPlay : public testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(EarlierPlay, LevelsOneToFourPlayToAnEndAndSettleAfterEveryMove) {
  const auto& [screen, mode] = GetParam();
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    playtest::DriverOptions o;
    o.seed = 1000 + static_cast<std::uint64_t>(n) * 17 + static_cast<std::uint64_t>(mode[0]);
    playtest::Driver d(o);
    ASSERT_EQ(d.run("level " + mode + " " + std::to_string(n) + " " + screen)["ok"], true);
    game::Level& level = d.game().runninglevel();
    ASSERT_NE(&level, &d.game().level());
    d.run("advance 600");
    d.run("tap 160 425");
    d.run("advance 1600");
    int moves = 0;
    int waits = 0;
    while ((level.getlevelstatus().status == "playing" || level.getlevelstatus().status == "reshuffling") &&
           moves < 80) {
      // After a few moves the score target is met, and later one swap is left, so that every
      // level reaches its end whatever its other objectives.
      if (moves == 6) d.run("scorecap 1");
      if (moves == 30) {
        level.getlevelstatus().hasmovesleft = true;
        level.currentlevel().movesleft = 1;
      }
      const auto possible = leveltest::possiblemoves(level);
      if (level.getlevelstatus().status != "playing") {
        // A reshuffle runs its course.
        ASSERT_LT(++waits, 10) << "still " << level.getlevelstatus().status << " after " << moves << " moves";
        d.run("advance 2000");
        continue;
      }
      if (possible.empty()) {
        // The game's own finder sees moves the simple search does not (a special or a mystery
        // box that takes a swap): play the hinted one.
        const nlohmann::json hint = d.run("hint")["move"];
        ASSERT_FALSE(hint.is_null()) << "no move after " << moves << " moves";
        d.run("swipe " + std::to_string(hint["cell"].get<int>()) + " " + hint["way"].get<std::string>());
        ++moves;
        EXPECT_EQ(d.run("idle 20000")["settled"], true) << "move " << moves;
        continue;
      }
      const auto [from, to] = possible[(static_cast<std::size_t>(moves) * 5) % possible.size()];
      const pf::Point a = level.cells().at(from).candy->localToContent(0, 0);
      const pf::Point b = level.cells().at(to).candy->localToContent(0, 0);
      d.run("drag " + pointtext(a) + " " + pointtext(b) + " 100");
      ++moves;
      EXPECT_EQ(d.run("idle 20000")["settled"], true) << "move " << moves;
      EXPECT_EQ(level.getlevelstatus().animationcount, 0) << "move " << moves;
    }
    d.run("advance 15000");
    const std::string status = level.getlevelstatus().status;
    EXPECT_TRUE(status == "completed" || status == "gameover") << status << " after " << moves << " moves";
    ASSERT_NE(level.endpanelgroup(), nullptr);
    EXPECT_GT(level.endpanelgroup()->numChildren(), 0);
    if (status == "completed") { EXPECT_TRUE(hastext(level.endpanelgroup(), "LEVEL STATISTICS ")); }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, EarlierPlay,
                         testing::Combine(testing::Values("copy", "copy2"), testing::Values("1", "2", "3", "4", "5")),
                         [](const testing::TestParamInfo<EarlierPlay::ParamType>& i) {
                           return std::get<0>(i.param) + "_mode" + std::get<1>(i.param);
                         });

}  // namespace
