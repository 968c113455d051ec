// The options panel opened from an earlier level screen acts on the live level, which is not
// the screen on view: every control of it must leave one level screen at most on view, the
// earlier one either playing on or gone with the level.
#include <gtest/gtest.h>

#include <string>

#include "app/gameconfig.h"
#include "level/play/level.h"
#include "screens/leveloptions.h"
#include "world.h"

namespace {

struct FromCopy : screentest::Menus {
  explicit FromCopy(bool oldest) : copy(oldest ? game->levelcopy() : game->levelcopy2()) {
    game->keysound().preloadDefaults();
    gc().openSettings();
    copy.jumpstart("3", 4);
    run(600);
    for (const auto& child : copy.objectivepanelgroup()->children())
      if (game::controlid(*child) == "objective_close") tap(child.get());
    run(1600);
  }
  game::Level& copy;
  game::Leveloptions& options() { return game->leveloptions(); }
  pf::DisplayObject* onPanel(const std::string& what) { return find(options().root(), what); }
  // Level screens with a board on view.
  int screensonview() {
    int n = 0;
    for (game::Level* l : {&game->level(), &game->levelcopy(), &game->levelcopy2()})
      if (l->piecesgroup() && l->piecesgroup()->numChildren() > 0) ++n;
    return n;
  }
};

TEST(EarlierOptions, EveryControlOfThePanelOpenedFromAnEarlierScreenLeavesOneScreenAtMost) {
  const char* controls[] = {"resume", "home",   "level", "restart", "speaker",
                            "ambience", "banner", "hint",  "otherapp", "fb", "rate"};
  for (bool oldest : {true, false}) {
    for (const std::string id : controls) {
      SCOPED_TRACE(std::string(oldest ? "level - Copy " : "level - Copy (2) ") + id);
      FromCopy w(oldest);
      ASSERT_EQ(w.copy.getlevelstatus().status, "playing");
      ASSERT_EQ(&w.game->runninglevel(), &w.copy);
      w.key("back");
      w.run(700);
      ASSERT_TRUE(w.options().isopen());
      // The panel paused and marked the live level, not the copy.
      EXPECT_EQ(w.game->level().getlevelstatus().status, "options");
      EXPECT_EQ(w.copy.getlevelstatus().status, "playing");
      pf::DisplayObject* control = w.onPanel(id);
      ASSERT_NE(control, nullptr);
      w.tap(control);
      w.run(1500);
      EXPECT_LE(w.screensonview(), 1);
      if (id == "home" || id == "level") {
        EXPECT_FALSE(w.options().isopen());
        EXPECT_TRUE(id == "home" ? w.menuShowing() : w.modesShowing());
        // The copy went with the level: no board, no keys, no clock.
        EXPECT_TRUE(w.copy.cells().empty());
        EXPECT_FALSE(w.copy.haskeylistener());
        EXPECT_FALSE(w.copy.clocktimer().active());
        EXPECT_EQ(w.screensonview(), 0);
      } else if (id == "restart") {
        // The live level has nothing to restart: the copy plays on, its button lit again.
        EXPECT_FALSE(w.options().isopen());
        EXPECT_EQ(w.copy.getlevelstatus().status, "playing");
        EXPECT_FLOAT_EQ(w.copy.settingsgroup()->alpha, 1);
        EXPECT_EQ(w.screensonview(), 1);
      } else if (id == "resume") {
        EXPECT_FALSE(w.options().isopen());
        EXPECT_EQ(w.copy.getlevelstatus().status, "playing");
        EXPECT_FLOAT_EQ(w.copy.settingsgroup()->alpha, 1);
      } else {
        // A toggle or a link leaves the panel open over the copy; closing it gives play back.
        EXPECT_TRUE(w.options().isopen());
        w.tap(w.onPanel("resume"));
        w.run(800);
        EXPECT_FALSE(w.options().isopen());
        EXPECT_EQ(w.copy.getlevelstatus().status, "playing");
        EXPECT_EQ(w.screensonview(), 1);
      }
      // The panel opens again over a copy that plays on, and the back key still reaches it.
      if (w.copy.getlevelstatus().status == "playing") {
        w.key("back");
        w.run(700);
        EXPECT_TRUE(w.options().isopen());
        w.tap(w.onPanel("resume"));
        w.run(800);
        EXPECT_FALSE(w.options().isopen());
      }
      w.run(3000);
    }
  }
}

}  // namespace
