// The back and menu keys on every menu screen, as one table: what is handled, the click, and
// where the press leads.
#include <gtest/gtest.h>

#include "world.h"

using screentest::Menus;

namespace {

// One table drives the test. Each row starts a fresh game, brings up the screen named by On, sends
// a single key event straight to it, and compares the return value, the clicks made and, after a
// wait, what is showing, named by After.
enum class On { menu, menuWithQuitBox, modes, levels };
enum class After { menu, menuWithQuitBox, modes, levels };

// As an example, the row for levels, back, up expects the key to be handled with one click and the
// mode choice to show afterwards.
struct Row {
  On on;
  const char* key;
  const char* phase;
  bool handled;
  int clicks;
  After after;
};

TEST(Keys, BackAndMenuOnEveryScreen) {
  const Row rows[] = {
      {On::menu, "back", "up", true, 0, After::menuWithQuitBox},
      {On::menu, "menu", "up", true, 0, After::menuWithQuitBox},
      {On::menu, "back", "down", false, 0, After::menu},
      {On::menuWithQuitBox, "back", "up", true, 0, After::menu},
      {On::menuWithQuitBox, "menu", "up", true, 0, After::menu},
      {On::menuWithQuitBox, "back", "down", false, 0, After::menuWithQuitBox},
      {On::modes, "back", "up", true, 0, After::menu},
      {On::modes, "menu", "up", true, 0, After::menu},
      {On::modes, "back", "down", false, 0, After::modes},
      {On::levels, "back", "up", true, 1, After::modes},
      {On::levels, "menu", "up", true, 1, After::modes},
      {On::levels, "back", "down", false, 0, After::levels},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(r.on)) + " " + r.key + " " + r.phase);
    Menus w;
    w.toMenu();
    // With the quit box open the event still goes to the menu, which passes it on by closing the
    // box.
    game::Screen* screen = &w.menu();
    switch (r.on) {
      case On::menu: break;
      case On::menuWithQuitBox: w.quitbox().show(); break;
      case On::modes:
        // The menu is freed first so that its key listener goes with it; the count below allows
        // only one.
        w.menu().free();
        w.modes().show();
        screen = &w.modes();
        break;
      case On::levels:
        w.menu().free();
        w.levels().show("3", 1, "right");
        screen = &w.levels();
        break;
    }
    w.run(700);
    ASSERT_EQ(w.rt->keyListenerCount(), 1u);  // only the screen that shows listens
    const int clicks = w.clicks();
    EXPECT_EQ(screen->key({r.key, r.phase}), r.handled);
    EXPECT_EQ(w.clicks(), clicks + r.clicks);
    // Leaves time for the change of screen to finish.
    w.run(500);
    // The menu still counts as showing beneath an open quit box.
    EXPECT_EQ(w.menuShowing(), r.after == After::menu || r.after == After::menuWithQuitBox);
    EXPECT_EQ(w.quitBoxOpen(), r.after == After::menuWithQuitBox);
    EXPECT_EQ(w.modesShowing(), r.after == After::modes);
    EXPECT_EQ(w.levelsShowing(), r.after == After::levels);
  }
}

}  // namespace
