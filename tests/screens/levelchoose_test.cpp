// The level choice: pages and slots, locks and best scores from the progress file, the arrow
// row, the slide gate, and the ways out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "world.h"

using screentest::Menus;

namespace {

// Each test builds its own world, may write a progress file, then calls open(), which shows one
// page and waits until it rests. Tiles and their texts live in the sliding group, while arrows,
// dots, page number and home button live in the fixed group, so the helpers below search one or
// the other.
struct LevelWorld : Menus {
  // The player has left the main menu.
  LevelWorld() {
    toMenu();
    // Freeing the menu also drops its key handler, so a back key sent later in a test is not taken
    // by the quit confirmation.
    menu().free();
  }
  // The progress file as a test wants it: mode -> level -> {unlocked, score}; levels not
  // named are left out of the file.
  void progress(const nlohmann::json& j) { writeDocs("levels.json", j.dump()); }
  void open(const std::string& mode, int page, const std::string& dir = "right") {
    levels().show(mode, page, dir);
    // The wait outlasts the entrance slide; checks of resting positions depend on it.
    run(250);
  }
  // A tile's texts are added right behind it in the sliding group: the number at offset 1, the
  // score, if there is one, at offset 2. The cast gives nullptr when another kind of object stands
  // there, which is how a missing score shows.
  const pf::Text* textOn(const game::ChoiceButton* tile, int after) {
    const pf::Group& g = *levels().slidinggroup();
    return dynamic_cast<const pf::Text*>(g.child(g.indexOf(*tile) + after));
  }
  // Arrows come in child order, left before right. On page 2 front() therefore leads back and
  // back() leads on, while pages 1 and 3 have a single arrow that is both.
  std::vector<const game::ChoiceButton*> arrows() {
    std::vector<const game::ChoiceButton*> out;
    for (auto& c : levels().fixedgroup()->children())
      if (auto* b = dynamic_cast<const game::ChoiceButton*>(c.get()); b && b->type == "arrow") out.push_back(b);
    return out;
  }
  int redDots() {
    int n = 0;
    for (auto& c : levels().fixedgroup()->children())
      if (c->kind() == pf::DisplayObject::Kind::Circle && c->fill->color.g < 0.5f) ++n;
    return n;
  }
};

// Levels run along the rows, five to a row and four rows to a page: (page - 1) * 20 + (row - 1) *
// 5 + column. Page 3, column 3, row 2 gives 40 + 5 + 3 = 48.
TEST(Levelchoose, PageAndSlotToLevelNumber) {
  struct Case {
    int page, column, row, level;
  };
  const Case cases[] = {{1, 1, 1, 1},  {1, 5, 4, 20}, {2, 1, 1, 21}, {2, 5, 1, 25},
                        {2, 1, 2, 26}, {3, 1, 1, 41}, {3, 5, 4, 60}, {3, 3, 2, 48}};
  LevelWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(game::Levelchoose::levelat(c.page, c.column, c.row), c.level);
    w.open("2", c.page);
    const game::ChoiceButton* t = w.levels().tile(c.level);
    ASSERT_NE(t, nullptr);
    // At rest the grid stands 5 to the left of where it was built.
    pf::Point p = Menus::centre(*t);
    // Tiles 53 wide on a pitch of 55 leave a gap of 2; column 5 is centred at 49 + 220 = 269.
    EXPECT_NEAR(p.x, 49 + 55 * (c.column - 1), 0.01);
    EXPECT_NEAR(p.y, 103 + 55 * (c.row - 1), 0.01);
    EXPECT_FLOAT_EQ(t->width(), 53);
  }
  // A page holds its 20 levels only.
  w.open("2", 3);
  // Level 40 is the last of page 2, and tile() answers nullptr for a level that is not on the page
  // shown.
  EXPECT_EQ(w.levels().tile(40), nullptr);
  EXPECT_NE(w.levels().tile(41), nullptr);
}

TEST(Levelchoose, LocksNumbersAndBestScores) {
  LevelWorld w;
  w.progress({{"3",
               {{"1", {{"unlocked", "T"}, {"score", 35000}}},
                {"2", {{"unlocked", "T"}, {"score", 0}}},
                {"3", {{"unlocked", "T"}, {"score", 1234567}}},
                {"4", {{"unlocked", "F"}, {"score", 900}}}}}});
  w.open("3", 1);
  struct Case {
    int level;
    const char* image;
    const char* number;
    const char* score;  // nullptr: no score text
  };
  // Level 2 shows that a score of 0 gets no text, and level 4 that a locked level hides its number
  // and even a stored score of 900.
  const Case cases[] = {
      {1, "skins/tunlocked2.png", "1", "35,000"}, {2, "skins/tunlocked2.png", "2", nullptr},
      {3, "skins/tunlocked2.png", "3", "1,234,567"}, {4, "skins/tlocked.png", "", nullptr},
      {5, "skins/tlocked.png", "", nullptr},  // no entry at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const game::ChoiceButton* t = w.levels().tile(c.level);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->path, c.image);
    EXPECT_EQ(w.textOn(t, 1)->text, c.number);
    EXPECT_FLOAT_EQ(w.textOn(t, 1)->size, 20);
    const pf::Text* next = w.textOn(t, 2);
    if (c.score) {
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->text, c.score);
      EXPECT_FLOAT_EQ(next->size, 10);
      EXPECT_GT(next->y, w.textOn(t, 1)->y);
    } else {
      EXPECT_EQ(next, nullptr);  // the next tile follows at once
    }
    // A locked tile has no touch listener at all, so its taps are dropped without any check of the
    // lock at tap time.
    EXPECT_EQ(static_cast<bool>(t->touch), std::string(c.image) == "skins/tunlocked2.png");
  }
}

TEST(Levelchoose, ALockedLevelIgnoresTaps) {
  LevelWorld w;
  w.open("3", 1);
  const int clicks = w.clicks();
  w.tap(w.levels().tile(2));
  // Long enough for a slide to have ended and a level to have started, had the tap counted.
  w.run(400);
  EXPECT_EQ(w.clicks(), clicks);
  EXPECT_TRUE(w.levelsShowing());
  EXPECT_TRUE(w.levels().touchgate());
  EXPECT_EQ(w.status().levelid, 0);
}

TEST(Levelchoose, DamagedProgressShowsLockedLevelsWithoutACrash) {
  // In turn: a score that is not a number beside an entry that is not an object, a mode that is an
  // array, text that does not parse, and an empty file.
  for (const char* stored : {"{\"3\": {\"1\": {\"unlocked\": \"T\", \"score\": \"lots\"}, \"2\": 7}}", "{\"3\": []}",
                             "not json at all", "{}"}) {
    SCOPED_TRACE(stored);
    LevelWorld w;
    // Written raw because progress() dumps a JSON value and so could not produce the unparsable
    // case.
    w.writeDocs("levels.json", stored);
    w.open("3", 1);
    // The loop starts at 2 because level 1 may be open: the first case stores it as unlocked with
    // a bad score. For that tile it is enough that it exists.
    for (int n = 2; n <= 20; ++n) { EXPECT_EQ(w.levels().tile(n)->path, "skins/tlocked.png") << n; }
    EXPECT_NE(w.levels().tile(1), nullptr);
  }
}

TEST(Levelchoose, ArrowsDotsAndPageNumberPerPage) {
  struct Case {
    int page;
    std::vector<std::string> arrows;  // kind
    std::vector<int> to;
  };
  const Case cases[] = {{1, {"right"}, {2}}, {2, {"left", "right"}, {1, 3}}, {3, {"left"}, {2}}};
  LevelWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    w.open("2", c.page);
    auto arrows = w.arrows();
    ASSERT_EQ(arrows.size(), c.arrows.size());
    for (std::size_t i = 0; i < arrows.size(); ++i) {
      EXPECT_EQ(arrows[i]->kind, c.arrows[i]);
      // An arrow's number is the page it leads to, not the page it stands on.
      EXPECT_EQ(arrows[i]->number, c.to[i]);
      EXPECT_EQ(arrows[i]->levelmode, "2");
      EXPECT_EQ(arrows[i]->path, c.arrows[i] == "left" ? "skins/homebtn2.png" : "skins/rightarrow.png");
      EXPECT_EQ(arrows[i]->x < 160, c.arrows[i] == "left");
    }
    // The red dots count up to the page: page 2 has two red ones among the three.
    EXPECT_EQ(w.redDots(), c.page);
    // The page number over the current page's dot, which is the page-th from the left.
    const pf::Text* number = nullptr;
    std::vector<const pf::DisplayObject*> dots;
    for (auto& o : w.levels().fixedgroup()->children()) {
      if (o->kind() == pf::DisplayObject::Kind::Circle) dots.push_back(o.get());
      if (auto* t = dynamic_cast<const pf::Text*>(o.get())) number = t;
    }
    ASSERT_EQ(dots.size(), 3u);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text, std::to_string(c.page));
    EXPECT_FLOAT_EQ(number->x, dots[static_cast<std::size_t>(c.page - 1)]->x);
    EXPECT_LT(number->y, dots[0]->y);
    EXPECT_FLOAT_EQ(dots[1]->x - dots[0]->x, 15);
    // The mode's title.
    EXPECT_NE(Menus::find(w.levels().slidinggroup(), "EASY"), nullptr);
  }
  EXPECT_EQ(game::Levelchoose::title("1"), "RELAXED");
  EXPECT_EQ(game::Levelchoose::title("5"), "EXPERT");
  // An unknown mode yields an empty title instead of failing.
  EXPECT_EQ(game::Levelchoose::title("9"), "");
}

TEST(Levelchoose, ArrowsPageBothWaysWithTheirSlides) {
  LevelWorld w;
  w.open("4", 1);
  const int clicks = w.clicks();
  w.press(w.arrows().back());
  EXPECT_FLOAT_EQ(w.arrows().back()->xScale, 1.2f);
  w.release(300, 330);
  EXPECT_EQ(w.clicks(), clicks + 1);
  // The gate shuts as soon as the release starts the slide.
  EXPECT_FALSE(w.levels().touchgate());
  w.run(100);
  // From rest at -5 the group has moved about 155 after 100 ms, roughly half of its way out. The
  // return trip below mirrors this to the right.
  EXPECT_NEAR(w.levels().slidinggroup()->x, -160, 20);  // page 1 leaves to the left
  w.run(120);
  ASSERT_NE(w.levels().tile(21), nullptr);
  EXPECT_GT(w.levels().slidinggroup()->x, 0);  // page 2 enters from the right
  // The gate opens again once the next page is built, while that page is still sliding in.
  EXPECT_TRUE(w.levels().touchgate());
  w.run(250);
  EXPECT_FLOAT_EQ(w.levels().slidinggroup()->x, -5);

  w.tap(w.arrows().front());  // back to page 1
  w.run(100);
  EXPECT_NEAR(w.levels().slidinggroup()->x, 155, 20);  // page 2 leaves to the right
  w.run(120);
  ASSERT_NE(w.levels().tile(1), nullptr);
  EXPECT_LT(w.levels().slidinggroup()->x, 0);  // page 1 enters from the left
  EXPECT_EQ(w.levels().tile(1)->levelmode, "4");
}

TEST(Levelchoose, TapsDuringASlideAreIgnoredAndTheFirstActionWins) {
  LevelWorld w;
  // Both levels are unlocked, so the silence of the second tile below comes from the gate and not
  // from a lock.
  w.progress({{"3", {{"1", {{"unlocked", "T"}, {"score", 0}}}, {"2", {{"unlocked", "T"}, {"score", 0}}}}}});
  w.open("3", 1);
  w.tap(w.levels().tile(1));
  const int clicks = w.clicks();
  w.tap(w.levels().tile(2));  // ignored: no click, no growth
  EXPECT_EQ(w.clicks(), clicks);
  w.tap(w.arrows().back());
  EXPECT_EQ(w.clicks(), clicks);
  w.key("back");  // the key still clicks, but its slide is cancelled by the first one's end
  EXPECT_EQ(w.clicks(), clicks + 1);
  // This runs past the end of the first slide, when level 1 starts and the level choice is torn
  // down. Had the back key's slide survived, the mode choice would be showing as well.
  w.run(300);
  EXPECT_EQ(w.status().levelid, 1);
  EXPECT_EQ(w.status().levelmode, "3");
  EXPECT_FALSE(w.modesShowing());
  EXPECT_FALSE(w.levelsShowing());
  EXPECT_EQ(w.levels().fixedgroup()->numChildren(), 0);
  EXPECT_FALSE(w.levels().haskeyhandler());
}

TEST(Levelchoose, LevelTilesKeepTheirSizeWhilePressed) {
  LevelWorld w;
  w.open("3", 1);
  w.press(w.levels().tile(1));
  EXPECT_FLOAT_EQ(w.levels().tile(1)->xScale, 1);
  // The focus proves that the press reached the tile; without this check the unchanged scale would
  // also hold for a tile that ignores touches. No progress was written here, so level 1 is open
  // from the start.
  EXPECT_EQ(w.rt->focus(), w.levels().tile(1));
}

TEST(Levelchoose, BackKeyLeadsToTheModeChoiceAndHomeToTheMainMenu) {
  struct Case {
    bool byKey;
    bool toModes;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.byKey ? "back key" : "home");
    LevelWorld w;
    w.open("5", 2);
    const int clicks = w.clicks();
    if (c.byKey) {
      // The key acts on its up phase. The click count was taken before this call, so the single
      // click expected below also shows that the down phase makes no sound.
      EXPECT_FALSE(w.levels().key({"back", "down"}));
      w.key("back");
    } else {
      const pf::DisplayObject* home = nullptr;
      for (auto& o : w.levels().fixedgroup()->children())
        if (auto* b = dynamic_cast<const game::ChoiceButton*>(o.get()); b && b->type == "home") home = b;
      ASSERT_NE(home, nullptr);
      EXPECT_FLOAT_EQ(home->x, 160);
      w.tap(home);
    }
    EXPECT_EQ(w.clicks(), clicks + 1);
    w.run(250);
    EXPECT_FALSE(w.levelsShowing());
    EXPECT_EQ(w.modesShowing(), c.toModes);
    EXPECT_EQ(w.menuShowing(), !c.toModes);
    EXPECT_FALSE(w.rt->exitRequested());
  }
}

TEST(Levelchoose, ShowsWhatACompletedLevelSaved) {
  LevelWorld w;
  w.open("3", 1);
  EXPECT_EQ(w.levels().tile(2)->path, "skins/tlocked.png");
  // Completing a level stores its score and unlocks the next one. The page has to be opened again
  // to show it, since tiles are built from the progress at that moment.
  w.gc().UpdateLevelCompletion("3", 1, 4200);
  w.open("3", 1);
  EXPECT_EQ(w.textOn(w.levels().tile(1), 2)->text, "4,200");
  EXPECT_EQ(w.levels().tile(2)->path, "skins/tunlocked2.png");
  w.open("2", 1);  // other modes keep their own progress
  EXPECT_EQ(w.levels().tile(2)->path, "skins/tlocked.png");
}

}  // namespace
