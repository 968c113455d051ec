// How a level ends: the game-over panel, the completion's celebration and tally with its
// bonuses, the saving of the progress, and the panels' buttons with the level's slide-out.
// On the painted board of level 5 in the middle mode (or another level where it matters).
#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "level/play/level_json.h"
#include "platform/network.h"
#include "platform/system.h"
#include "play_world.h"
#include "screens/choosemain.h"
#include "screens/mainscreen.h"
#include "support/loopback_http.h"
#include "tools/playtest/driver.h"

namespace {

using leveltest::PlayWorld;

// ---------------------------------------------------------------- reading the panels

pf::DisplayObject* findid(const pf::DisplayObject* o, const std::string& id) {
  // Searches depth first, the object itself before its children, and returns the first match. A
  // null root is accepted because the panel may not exist yet while until() is polling. The
  // const_cast lets one search serve both const screens and the tests that press what was found.
  if (!o) return nullptr;
  if (game::controlid(*o) == id) return const_cast<pf::DisplayObject*>(o);
  if (!o->isGroup()) return nullptr;
  for (const auto& c : static_cast<const pf::Group*>(o)->children())
    if (pf::DisplayObject* f = findid(c.get(), id)) return f;
  return nullptr;
}

// Walks parents before children and siblings in their drawing order, so tests may rely on
// positions such as t[0] for the title. The root must not be null; texts() checks the panel before
// it calls this.
void collecttexts(const pf::DisplayObject* o, std::vector<std::string>& out) {
  if (o->kind() == pf::DisplayObject::Kind::Text) out.push_back(static_cast<const pf::Text*>(o)->text);
  if (o->isGroup())
    for (const auto& c : static_cast<const pf::Group*>(o)->children()) collecttexts(c.get(), out);
}

// One bonus row as drawn: both texts keep their formatting, such as "+ 1,800", and y is the row
// group's place within the panel.
struct Row {
  std::string text, points;
  float y = 0;
};

// A world used as a plain local and not as a gtest fixture, so a test that loops over cases can
// build a new one for each of them.
struct Ended : PlayWorld {
  // Play has begun (the objective panel's click is behind it): what is counted from now on.
  explicit Ended(int levelno = 5) : PlayWorld(levelno) {
    play();
    rt->audio().clearCalls();
  }

  pf::Group* panel() { return level().endpanelgroup(); }
  pf::DisplayObject* button(const std::string& id) { return findid(panel(), id); }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    if (panel()) collecttexts(panel(), t);
    return t;
  }
  // The bonus rows, top to bottom.
  std::vector<Row> rows() {
    // Rows carry no id, so they are known by their make-up: a group whose first child is the bonus
    // bar's image, followed by the label and the points. Children count from 1. The image and the
    // child count are tested before the static_casts, so buttons and other groups are passed over.
    std::vector<Row> r;
    if (!panel()) return r;
    for (const auto& c : panel()->children()) {
      if (!c->isGroup()) continue;
      auto& g = static_cast<pf::Group&>(*c);
      auto* bar = dynamic_cast<pf::Image*>(g.child(1));
      if (!bar || bar->path != "skins/bonuspanel.png" || g.numChildren() < 3) continue;
      r.push_back({static_cast<pf::Text*>(g.child(2))->text, static_cast<pf::Text*>(g.child(3))->text, g.y});
    }
    return r;
  }
  // Steps frames until the object with the id stands on the end panel; false at the time limit.
  bool until(const std::string& id, double maxms = 8000) {
    // The limit is in the world's own clock, which step() advances. If the object is there already
    // no frame runs, and the final lookup still counts one that appeared in the very last frame.
    const double end = rt->now() + maxms;
    while (!button(id) && rt->now() < end) rt->step();
    return button(id) != nullptr;
  }
  // Steps frames until the panel has been built; the time it was built.
  double panelbuilt(double maxms = 8000) {
    // An empty panel group counts as not built. The clock is returned at the time limit as well,
    // so a caller has to check separately that the panel has content.
    const double end = rt->now() + maxms;
    while ((!panel() || panel()->numChildren() == 0) && rt->now() < end) rt->step();
    return rt->now();
  }
  // A level without any limit or objective, so that each case sets only what it tests.
  void nolimits() {
    // Call this before setting up a case: it switches off the score target, timer and swap limit
    // and removes dark pulp and ingredients, so every row seen later comes from what the case
    // sets.
    game::LevelStatus& s = status();
    s.hasscorecap = s.hastimer = s.hasmovesleft = false;
    s.jellynumber = 0;
    level().currentlevel().ing.clear();
  }
  // The object's origin is converted to screen coordinates at the moment of the tap, so the press
  // also lands while the panel is moving. A failed ASSERT here leaves only this helper; the
  // calling test goes on.
  void tapon(const std::string& id) {
    pf::DisplayObject* b = button(id);
    ASSERT_NE(b, nullptr) << id;
    tap(b->localToContent(0, 0));
  }
  game::AppConfig& cfg() { return game->gameconfig().getAppConfig(); }
  // Reads the result through the config's level statistics, not from the running level, so it
  // shows what was recorded for that mode and level.
  game::LevelStat stored(const std::string& mode, int n) { return game->gameconfig().openLevelMenuStats().stat(mode, n); }
  // The raw text of the save, for comparing before and after. A file that cannot be opened gives
  // an empty string.
  std::string levelsfile() {
    std::ifstream in(docs.file("levels.json"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// ---------------------------------------------------------------- the tally

TEST(CompletionTally, EachRowByWhatTheLevelHasLeftAndTheSavedScoreWithEveryBonus) {
  // One setup of the level with the rows it must produce, top to bottom, as pairs of label and
  // points.
  struct Case {
    const char* what;
    std::function<void(Ended&)> set;
    std::vector<std::pair<std::string, std::string>> rows;
    int bonus;  // the rows' points and the final 100
  };
  // The expected points follow fixed rates: 150 for a swap, 100 for a second, 250 for a dark pulp,
  // 300 for an ingredient and a flat 1,000 for the score target. So 12 swaps give 1,800, and with
  // the final 100 the bonus is 1,900.
  const std::vector<Case> cases = {
      {"12 swaps left",
       [](Ended& w) {
         w.status().hasmovesleft = true;
         w.level().currentlevel().movesleft = 12;
       },
       {{"MOVES LEFT X 12", "+ 1,800"}},
       1900},
      {"75 seconds left",
       [](Ended& w) {
         w.status().hastimer = true;
         w.level().currentlevel().expires = 75;
       },
       {{"TIME LEFT X 00:01:15", "+ 7,500"}},
       7600},
      {"the score target",
       [](Ended& w) {
         w.status().hasscorecap = true;
         w.level().currentlevel().scorecap = 8000;
       },
       {{"REACHED 8,000 PTS.", "+ 1,000"}},
       1100},
      {"dark pulp", [](Ended& w) { w.status().jellynumber = 9; }, {{"DARK PULP X 9", "+ 2,250"}}, 2350},
      {"two crowns", [](Ended& w) { w.level().currentlevel().ing = {20, 31}; }, {{"CANDY CANE X 2", "+ 600"}}, 700},
      {"everything, in the tally's order",
       [](Ended& w) {
         // The values are set in a different order from the rows expected below. 3,725 seconds are
         // 1 hour, 2 minutes and 5 seconds, worth 372,500; the five rows add up to 374,950 and the
         // final 100 makes 375,050.
         game::LevelStatus& s = w.status();
         game::CurrentLevel& cur = w.level().currentlevel();
         s.hasscorecap = s.hastimer = s.hasmovesleft = true;
         s.jellynumber = 4;
         cur.scorecap = 12500;
         cur.ing = {20};
         cur.expires = 3725;
         cur.movesleft = 1;
       },
       {{"REACHED 12,500 PTS.", "+ 1,000"},
        {"DARK PULP X 4", "+ 1,000"},
        {"CANDY CANE X 1", "+ 300"},
        {"TIME LEFT X 01:02:05", "+ 372,500"},
        {"MOVES LEFT X 1", "+ 150"}},
       375050},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new world for each case is required: a level that has ended ignores another
    // showcompletion(), so a reused one would show the first case's tally again.
    Ended w;
    w.nolimits();
    k.set(w);
    // Shown score and buffer start equal, so no earlier roll is pending. The target's row depends
    // on hasscorecap and not on this score: 12,500 is above 8,040 and still gets its row.
    w.status().scorebuffer = w.status().score = 8040;
    w.level().showcompletion();
    ASSERT_TRUE(w.until("home"));
    const std::vector<Row> rows = w.rows();
    ASSERT_EQ(rows.size(), k.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, k.rows[i].first);
      EXPECT_EQ(rows[i].points, k.rows[i].second);
      if (i > 0) { EXPECT_FLOAT_EQ(rows[i].y - rows[i - 1].y, 27); }
    }
    // For the 12 swaps this is 8,040 + 1,900 = 9,940. The buffer must hold the whole sum as soon
    // as the buttons stand, while the shown score may still be rolling towards it.
    const int final = 8040 + k.bonus;
    EXPECT_EQ(w.status().scorebuffer, final);
    // The save holds every bonus; the roll carries the shown score on to it and rings once.
    EXPECT_EQ(w.stored("3", 5).score, final);
    // One second has to be enough for the roll whatever the distance, from 700 points in the
    // crowns case to 375,050 in the last one.
    w.run(1000);
    EXPECT_EQ(w.status().score, final);
    EXPECT_EQ(w.plays("chaching"), 1);
    EXPECT_FALSE(w.level().scorerolltimer().active());
    // One coin sound for each row; the final 100 adds none.
    EXPECT_EQ(w.plays("coin"), static_cast<int>(k.rows.size()));
    // The tally's score text followed the roll.
    const std::vector<std::string> t = w.texts();
    EXPECT_NE(std::find(t.begin(), t.end(), game::Gameconfig::comma_value(final) + " points."), t.end());
  }
}

// The texts are read in the frame the panel is built, when the score still stands at 500. The
// final 100 comes afterwards, so the buffer and the save both end at 600.
TEST(CompletionTally, ALevelWithoutLimitsAddsOnlyTheFinalBonusAndShowsItsButtons1800msAfterThePanel) {
  Ended w;
  w.nolimits();
  w.status().scorebuffer = w.status().score = 500;
  w.level().showcompletion();
  const double built = w.panelbuilt();
  const std::vector<std::string> t = w.texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "MEDIUM Level-5 completed");
  EXPECT_EQ(t[1], "500");
  ASSERT_TRUE(w.until("home", 3000));
  EXPECT_GE(w.rt->now() - built, 1800);
  // Time is looked at only after whole frames, so the buttons can be noticed up to one frame late;
  // the 17 ms allow for that and no more.
  EXPECT_LT(w.rt->now() - built, 1800 + 17);
  EXPECT_TRUE(w.rows().empty());
  EXPECT_EQ(w.status().scorebuffer, 600);
  EXPECT_TRUE(w.status().endwatchscore);
  EXPECT_EQ(w.stored("3", 5).score, 600);
}

// The completion being shown is counted too: 2 before makes it the third and 5 the sixth, so the
// bar stands, while 0 and 3 make it the first and fourth. With showratelink at "F" even the third
// has no bar.
TEST(CompletionTally, TheRateBarStandsOnEveryThirdCompletion) {
  struct Case {
    int before;  // completions so far in the run
    const char* showratelink;
    bool bar;
  };
  for (const Case k : {Case{2, "T", true}, Case{5, "T", true}, Case{0, "T", false}, Case{3, "T", false},
                       Case{2, "F", false}}) {
    SCOPED_TRACE(testing::Message() << k.before << " " << k.showratelink);
    Ended w;
    w.nolimits();
    // Three swaps left give the tally one row, which the distance check below needs: rows().back()
    // must not be called on an empty list.
    w.status().hasmovesleft = true;
    w.level().currentlevel().movesleft = 3;
    w.cfg().levelstarts = k.before;
    w.cfg().showratelink = k.showratelink;
    w.level().showcompletion();
    ASSERT_TRUE(w.until("home"));
    EXPECT_EQ(w.cfg().levelstarts, k.before + 1);
    pf::DisplayObject* bar = w.button("review");
    ASSERT_EQ(bar != nullptr, k.bar);
    // The cases without a bar are finished here; what follows reads the bar's place and text.
    if (!bar) continue;
    EXPECT_FLOAT_EQ(bar->y - w.rows().back().y, 50);
    std::vector<std::string> t;
    collecttexts(bar, t);
    EXPECT_EQ(t, std::vector<std::string>{"Review and Rate PIRROWEN 2 !"});
  }
}

// The panel's buttons and the rate bar are marked as buttons, so that the level's teardown
// takes their handler off; nothing else on the panel carries the mark.
TEST(CompletionTally, ButtonsAndTheRateBarAreMarkedAsButtons) {
  Ended w;
  w.nolimits();
  // Two completions before this one make it the third, so that the rate bar is on the panel and
  // can be checked with the buttons.
  w.cfg().levelstarts = 2;
  w.cfg().showratelink = "T";
  w.level().showcompletion();
  ASSERT_TRUE(w.until("home"));
  // As a set, the order on the panel does not matter. A marked child without an id would enter as
  // an empty string and fail the comparison.
  std::set<std::string> marked;
  for (const auto& child : w.panel()->children()) {
    if (const game::Control* c = game::findcontrol(*child); c && c->isbutton) {
      marked.insert(game::controlid(*child));
      EXPECT_TRUE(child->touch) << game::controlid(*child);
    }
  }
  EXPECT_EQ(marked, (std::set<std::string>{"home", "level", "restart", "nextlevel", "fb", "review"}));
}

TEST(CompletionTally, WithoutARowTheRateBarStandsWhereTheFirstRowWouldHaveStood) {
  auto bary = [](bool withrow) {
    Ended w;
    w.nolimits();
    if (withrow) w.status().jellynumber = 1;
    w.cfg().levelstarts = 2;
    w.level().showcompletion();
    // EXPECT is used because the lambda returns a value, and gtest's ASSERT macros can only leave
    // a function that returns void. The null check on the return keeps a missing bar from crashing
    // the test.
    EXPECT_TRUE(w.until("home"));
    pf::DisplayObject* bar = w.button("review");
    EXPECT_NE(bar, nullptr);
    return bar ? bar->y : 0.0f;
  };
  // One row moves the bar down by 27, the same step that separates two rows.
  EXPECT_FLOAT_EQ(bary(true) - bary(false), 27);
}

// ---------------------------------------------------------------- the celebration

TEST(Completion, TheBoardTiltsAboutItsCentreAndComesBack) {
  Ended w;
  game::Level& l = w.level();
  const pf::Bounds before = l.tilesgroup()->contentBounds();
  // The position is kept as well as the bounds: after the tilt the group must be back at exactly
  // this x and y, or the pieces would stay shifted against their cells.
  const float homex = l.piecesgroup()->x, homey = l.piecesgroup()->y;
  l.showcompletion();
  EXPECT_EQ(w.status().status, "completed");
  EXPECT_EQ(w.plays("endlevel"), 1);
  w.run(200);
  const float r = l.tilesgroup()->rotation;
  EXPECT_NE(r, 0);
  EXPECT_LE(std::abs(r), 14);
  // Tiles and pieces are separate groups, so both must have the same angle and scale in every
  // frame, or the pieces would slide off their tiles.
  for (pf::Group* g : {l.tilesgroup(), l.piecesgroup()}) {
    EXPECT_FLOAT_EQ(g->rotation, r);
    EXPECT_FLOAT_EQ(g->xScale, 1.3f);
  }
  const pf::Bounds tilted = l.tilesgroup()->contentBounds();
  // The tilted and enlarged board has a bigger bounding box, but its middle may move by at most
  // one unit; a turn about a corner would carry it away.
  EXPECT_NEAR((tilted.xMin + tilted.xMax) / 2, (before.xMin + before.xMax) / 2, 1);
  EXPECT_NEAR((tilted.yMin + tilted.yMax) / 2, (before.yMin + before.yMax) / 2, 1);
  // 417 ms after the start the tilt must be over, with angle, scale and position all restored.
  w.run(217);
  EXPECT_FLOAT_EQ(l.piecesgroup()->rotation, 0);
  EXPECT_FLOAT_EQ(l.piecesgroup()->xScale, 1);
  EXPECT_FLOAT_EQ(l.piecesgroup()->x, homex);
  EXPECT_FLOAT_EQ(l.piecesgroup()->y, homey);
}

TEST(Completion, ThePanelOpens700msAfterTheSpinOfThePiecesGroupsLastChildEnds) {
  Ended w;
  game::Level& l = w.level();
  pf::Group* pieces = l.piecesgroup();
  const int n = pieces->numChildren();
  ASSERT_GT(n, 10);
  l.showcompletion();
  // One entry more than there are pieces, so that the index equals the child's number, which
  // starts at 1. A value of -1 means that the spin has not ended yet.
  std::vector<double> ended(static_cast<std::size_t>(n) + 1, -1);
  // The 8000 is compared with the world's clock itself, so it includes the time used before the
  // completion began.
  while (l.endpanelgroup()->numChildren() == 0 && w.rt->now() < 8000) {
    w.rt->step();
    for (int k = 1; k <= n; ++k)
      if (ended[static_cast<std::size_t>(k)] < 0 && pieces->child(k)->rotation == 720)
        ended[static_cast<std::size_t>(k)] = w.rt->now();
  }
  const double last = ended[static_cast<std::size_t>(n)];
  ASSERT_GT(last, 0);
  EXPECT_GE(w.rt->now() - last, 700);
  EXPECT_LT(w.rt->now() - last, 700 + 17);
  // Some other piece was still spinning then: the panel did not wait for it.
  int later = 0;
  // Counts the pieces that had not finished when the panel came, or that finished after the last
  // child. Without at least one of them, the test could not tell waiting for the last child from
  // waiting for all.
  for (int k = 1; k < n; ++k) later += ended[static_cast<std::size_t>(k)] < 0 || ended[static_cast<std::size_t>(k)] > last;
  EXPECT_GT(later, 0);
  EXPECT_EQ(w.plays("plank"), 1);
  // Every piece comes back to its size.
  w.run(1500);
  for (int k = 1; k <= n; ++k) { EXPECT_FLOAT_EQ(pieces->child(k)->xScale, 1); }
}

TEST(Completion, ABoardWithoutPiecesStillOpensThePanel) {
  Ended w;
  // With no pieces there is no last child whose spin could lead to the panel, so the completion
  // has to get there another way.
  w.level().piecesgroup()->clear();
  w.level().showcompletion();
  EXPECT_TRUE(w.until("home"));
}

TEST(Completion, ASecondCallChangesNothing) {
  Ended w;
  w.level().showcompletion();
  ASSERT_TRUE(w.until("home"));
  const int children = w.panel()->numChildren();
  const int buffer = w.status().scorebuffer;
  // The first ending wins: neither a second completion nor a game over may act on a completed
  // level. The 5,000 ms that follow give a wrongly started celebration time to add children,
  // bonuses or another count to levelstarts.
  w.level().showcompletion();
  w.level().showgameover("YOU RAN OUT OF TIME.");
  w.run(5000);
  EXPECT_EQ(w.panel()->numChildren(), children);
  EXPECT_EQ(w.cfg().levelstarts, 1);
  EXPECT_EQ(w.status().scorebuffer, buffer);
  EXPECT_EQ(w.status().status, "completed");
  EXPECT_EQ(w.plays("gameover"), 0);
}

// ---------------------------------------------------------------- the next level and the save

TEST(Completion, TheNextLevelButtonOnlyWhenTheTableHasOne) {
  // Level 5 has a successor in the table and level 60 has none, so only the first may offer
  // "nextlevel".
  for (int levelno : {5, 60}) {
    SCOPED_TRACE(levelno);
    Ended w(levelno);
    w.level().showcompletion();
    ASSERT_TRUE(w.until("fb"));
    std::vector<std::string> ids;
    for (const auto& c : w.panel()->children())
      if (!game::controlid(*c).empty()) ids.push_back(game::controlid(*c));
    if (levelno == 60)
      EXPECT_EQ(ids, (std::vector<std::string>{"home", "level", "restart", "fb"}));
    else
      EXPECT_EQ(ids, (std::vector<std::string>{"home", "level", "restart", "nextlevel", "fb"}));
    // The buttons stand side by side at the panel's bottom, 45 by 45.
    EXPECT_FLOAT_EQ(w.button("fb")->y, w.button("home")->y);
    EXPECT_FLOAT_EQ(w.button("fb")->width(), 45);
    EXPECT_GT(w.button("fb")->x, w.button("restart")->x);
  }
}

TEST(Completion, UnlocksTheNextLevelOfItsModeAndNoOther) {
  Ended w;
  // Read before the completion, so that the "T" below is shown to come from it. Locks are stored
  // as the strings "T" and "F".
  EXPECT_EQ(w.stored("3", 6).unlocked, "F");
  w.level().showcompletion();
  ASSERT_TRUE(w.until("home"));
  EXPECT_EQ(w.stored("3", 6).unlocked, "T");
  for (const char* mode : {"1", "2", "4", "5"}) {
    EXPECT_EQ(w.stored(mode, 6).unlocked, "F") << mode;
    EXPECT_EQ(w.stored(mode, 5).score, 0) << mode;
  }
  EXPECT_EQ(w.stored("3", 7).unlocked, "F");
  EXPECT_EQ(w.stored("3", 5).score, w.status().scorebuffer);
}

// ---------------------------------------------------------------- game over

TEST(GameOver, ThePanelShowsTheMessageTheLevelAndTheScoreAsRolledAndSavesNothing) {
  Ended w;
  // The comma runs stored() first and drops its result, so the statistics have been opened before
  // the file's text is taken. Otherwise a change caused by opening them could pass for a save by
  // the game over.
  const std::string before = (w.stored("3", 5), w.levelsfile());
  w.status().score = 1200;
  // 3,800 points are still to be rolled. The game over stops the roll, so the panel shows 1,200
  // and the score must stay there.
  w.status().scorebuffer = 5000;
  w.level().showgameover("YOU RAN OUT OF SWAPS.");
  EXPECT_EQ(w.status().status, "gameover");
  EXPECT_FALSE(w.level().scorerolltimer().active());
  EXPECT_EQ(w.plays("gameover"), 1);
  EXPECT_EQ(w.plays("plank"), 1);
  const std::vector<std::string> t = w.texts();
  EXPECT_EQ(t, (std::vector<std::string>{"YOU RAN OUT OF SWAPS.", "MEDIUM Level - 5", "Score : 1,200"}));
  std::vector<std::string> ids;
  for (const auto& c : w.panel()->children())
    if (!game::controlid(*c).empty()) ids.push_back(game::controlid(*c));
  EXPECT_EQ(ids, (std::vector<std::string>{"home", "level", "restart", "fb"}));
  // The panel drops in from above to the screen's centre.
  EXPECT_FLOAT_EQ(w.panel()->y, -400);
  w.run(600);
  EXPECT_FLOAT_EQ(w.panel()->y, 240);
  EXPECT_FLOAT_EQ(w.panel()->x, 160);
  // The score stays as it was shown; a second game over shows no second panel.
  const int children = w.panel()->numChildren();
  // Neither ending may follow a game over: no second panel, no changed save, and no completion
  // counted in levelstarts.
  w.level().showgameover("YOU RAN OUT OF TIME.");
  w.level().showcompletion();
  w.run(3000);
  EXPECT_EQ(w.panel()->numChildren(), children);
  EXPECT_EQ(w.status().score, 1200);
  EXPECT_EQ(w.status().status, "gameover");
  EXPECT_EQ(w.levelsfile(), before);
  EXPECT_EQ(w.cfg().levelstarts, 0);
}

TEST(GameOver, TheTimedHazardsStopWithIt) {
  Ended w;
  int ticks = 0;
  game::CandyPiece& bomb = w.piece(w.at(5, 5));
  // The timer is registered with the level's hazard timers, the set that the game over has to
  // pause; in the 3,000 ms below at least one tick would otherwise come due.
  bomb.bombtimer = w.level().hazardtimers().add(w.rt->performWithDelay(1000, [&](const pf::TimerEvent&) { ++ticks; }, 0));
  w.level().showgameover("YOU RAN OUT OF TIME.");
  EXPECT_EQ(bomb.ispaused(), true);
  w.run(3000);
  EXPECT_EQ(ticks, 0);
}

// ---------------------------------------------------------------- the buttons

TEST(EndButtons, RestartAndNextLevelStartTheRightLevelInTheRightModeAfterTheSlideOut) {
  struct Case {
    const char* id;
    int levelno;
  };
  for (const Case k : {Case{"restart", 5}, Case{"nextlevel", 6}}) {
    SCOPED_TRACE(k.id);
    Ended w;
    w.level().showcompletion();
    ASSERT_TRUE(w.until("home"));
    // Lets the end panel settle before its plank sound is counted, so that the comparison further
    // down sees only the new level's objective panel.
    w.run(500);
    const int planks = w.plays("plank");
    w.tapon(k.id);
    EXPECT_EQ(w.plays("select"), 1);
    // The level slides away first: the dim layers go at once.
    EXPECT_FALSE(w.panel()->child(1)->isVisible);
    EXPECT_FALSE(w.level().hudroot()->child(1)->isVisible);
    w.run(100);
    // A second press during the slide, on the same button or another, does nothing.
    w.tapon(k.id);
    // A different button is tried too, because one press has to block them all: if "home" still
    // acted, the main screen would appear over the restarted level, which the last check of this
    // loop rules out.
    w.tapon("home");
    EXPECT_EQ(w.plays("select"), 1);
    EXPECT_EQ(w.status().status, "completed");
    w.run(150);
    EXPECT_EQ(w.status().status, "playing");
    EXPECT_EQ(w.status().levelmode, "3");
    EXPECT_EQ(w.status().levelid, k.levelno);
    w.run(1000);
    EXPECT_EQ(w.plays("plank"), planks + 1);  // one objective panel: one start
    EXPECT_EQ(w.level().endpanelgroup()->numChildren(), 0);
    EXPECT_FALSE(w.game->mainscreen().root() && w.game->mainscreen().root()->numChildren() > 0);
  }
}

TEST(EndButtons, TheSlideOutMovesTheLevelAwayBeforeTheButtonActs) {
  Ended w;
  w.level().showgameover("YOU RAN OUT OF SWAPS.");
  w.run(600);
  w.tapon("restart");
  game::Level& l = w.level();
  // The wait is split at 280 and 320 ms after the tap: at the first the level has left the screen
  // but is still "gameover", at the second the new one is playing. The board leaves upwards, the
  // panels and the HUD downwards.
  w.run(280);
  EXPECT_EQ(w.status().status, "gameover");
  EXPECT_LT(l.boardcontainer()->y, -500);
  for (pf::Group* g : {l.endpanelgroup(), l.settingsgroup(), l.hudroot()}) { EXPECT_GT(g->y, 700); }
  w.run(40);
  EXPECT_EQ(w.status().status, "playing");
}

TEST(EndButtons, HomeAndTheLevelScreenFreeTheLevelAndShowTheirScreen) {
  for (const char* id : {"home", "level"}) {
    SCOPED_TRACE(id);
    Ended w;
    w.level().showgameover("YOU RAN OUT OF SWAPS.");
    w.run(600);
    w.tapon(id);
    w.run(350);
    // An empty status and no cells show that the level was freed and not merely hidden behind the
    // new screen.
    EXPECT_EQ(w.status().status, "");
    EXPECT_TRUE(w.level().cells().empty());
    // Both branches are cast to the common base, since the conditional operator cannot join two
    // unrelated screen types in one reference.
    const game::Screen& shown = std::string(id) == "home" ? static_cast<game::Screen&>(w.game->mainscreen())
                                                          : static_cast<game::Screen&>(w.game->choosemain());
    EXPECT_TRUE(shown.root() && shown.root()->numChildren() > 0);
  }
}

// Adds a choice of network state without needing a real connection: the probe is aimed at a local
// server that answers or at a local port that is closed. A test can switch between the two from
// one tap to the next.
struct Links : Ended {
  testsupport::LoopbackHttpServer server;
  void online() {
    rt->network().settings.probeHost = "127.0.0.1";
    rt->network().settings.probePort = server.port();
  }
  void offline() {
    rt->network().settings.probeHost = "127.0.0.1";
    rt->network().settings.probePort = testsupport::closedLoopbackPort();
  }
  pf::System& sys() { return rt->system(); }
};

TEST(EndButtons, TheSocialLinkGoesThroughTheProbeWithoutAClick) {
  Links w;
  w.level().showgameover("YOU RAN OUT OF SWAPS.");
  w.run(600);
  w.offline();
  w.tapon("fb");
  ASSERT_EQ(w.sys().alerts.size(), 1u);
  EXPECT_EQ(w.sys().alerts[0].title, "Notification");
  EXPECT_EQ(w.sys().alerts[0].message, "Internet connectivity is required to go to App's FaceBook Page");
  EXPECT_EQ(w.sys().alerts[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(w.sys().openedURLs.empty());
  w.online();
  w.tapon("fb");
  EXPECT_EQ(w.sys().openedURLs, std::vector<std::string>{w.cfg().fbpage});
  // The app's page cannot be opened: the browser's page instead.
  w.sys().openURLResult = false;
  w.tapon("fb");
  // The failed attempt is recorded as well: the first address is from the successful tap, the
  // second from the one that could not open, and the third is its fallback.
  EXPECT_EQ(w.sys().openedURLs,
            (std::vector<std::string>{w.cfg().fbpage, w.cfg().fbpage, w.cfg().fbpagebrowser}));
  EXPECT_EQ(w.plays("select"), 0);
  EXPECT_EQ(w.status().status, "gameover");  // the level stays
}

TEST(EndButtons, TheRateBarRatesThroughTheProbe) {
  Links w;
  // Makes this the third completion, without which there would be no rate bar to tap.
  w.cfg().levelstarts = 2;
  w.level().showcompletion();
  ASSERT_TRUE(w.until("home"));
  w.offline();
  w.tapon("review");
  ASSERT_EQ(w.sys().alerts.size(), 1u);
  EXPECT_EQ(w.sys().alerts[0].message, "Internet connectivity is required to Rate and Review App");
  EXPECT_EQ(w.plays("select"), 1);
  w.online();
  w.tapon("review");
  EXPECT_EQ(w.sys().openedURLs, std::vector<std::string>{w.cfg().rateurl});
  // With this flag the same tap goes to the store's rating popup, and the number of opened
  // addresses stays at one.
  w.cfg().runningasNook = "T";
  w.tapon("review");
  ASSERT_EQ(w.sys().storePopups.size(), 1u);
  EXPECT_EQ(w.sys().storePopups[0].kind, "rateApp");
  EXPECT_EQ(w.sys().openedURLs.size(), 1u);
}

TEST(EndButtons, APressedButtonGrowsUntilReleased) {
  Ended w;
  w.level().showgameover("YOU RAN OUT OF SWAPS.");
  w.run(600);
  pf::DisplayObject* home = w.button("home");
  const pf::Point p = home->localToContent(0, 0);
  // Press and release are sent separately, with a frame after each, so that the enlarged state
  // between them can be seen.
  w.rt->injectTouch(pf::TouchPhase::Began, p.x, p.y);
  w.rt->step();
  EXPECT_FLOAT_EQ(home->xScale, 1.2f);
  // The press keeps the touch: released elsewhere, the button still acts.
  w.rt->injectTouch(pf::TouchPhase::Ended, p.x + 100, p.y + 100);
  w.rt->step();
  EXPECT_FLOAT_EQ(home->xScale, 1);
  EXPECT_EQ(w.plays("select"), 1);
}

// ---------------------------------------------------------------- a whole win through playtest

TEST(PlaytestWin, LevelOneWonReachesTheTallyAndStoresTheNewBestScore) {
  testing_support::TempDir docs("win");
  testing_support::TempDir shots("shots");
  playtest::Driver d({docs.path(), "", 20240607});
  ASSERT_EQ(d.run("level 1 1")["ok"], true);
  d.run("advance 600");
  d.run("tap 160 425");
  d.run("advance 1600");
  game::Level& level = d.game().level();
  EXPECT_TRUE(d.run("scorecap").contains("error"));
  // A target of 50 lets a single swap win the level. The same command without a number, just
  // above, must answer with an error.
  ASSERT_EQ(d.run("scorecap 50")["scorecap"], 50);
  const auto moves = leveltest::possiblemoves(level);
  // Must hold before moves[0] is read. Each move is a pair of keys into cells(), and the drag runs
  // from the middle of one candy to the other.
  ASSERT_FALSE(moves.empty());
  const pf::Point a = level.cells().at(moves[0].first).candy->localToContent(0, 0);
  const pf::Point b = level.cells().at(moves[0].second).candy->localToContent(0, 0);
  d.run("drag " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) + " " +
        std::to_string(b.y) + " 100");
  // Long enough for the swap, the celebration, the tally and the score roll, so the text on the
  // panel has caught up with scorebuffer when it is compared.
  d.run("advance 8000");
  const game::LevelStatus& s = level.getlevelstatus();
  ASSERT_EQ(s.status, "completed");
  std::vector<std::string> t;
  collecttexts(level.endpanelgroup(), t);
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(t[0], "RELAX Level-1 completed");
  EXPECT_EQ(t[1], game::Gameconfig::comma_value(s.scorebuffer) + " points.");
  EXPECT_EQ(t[2], "REACHED 50 PTS.");
  EXPECT_EQ(t[3], "+ 1,000");
  EXPECT_NE(findid(level.endpanelgroup(), "nextlevel"), nullptr);
  const std::string png = shots.file("tally.png");
  EXPECT_EQ(d.run("shot " + png)["ok"], true);
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // The documents directory holds the new best score and level 2 of the mode unlocked.
  const pf::OrderedJson stored = pf::OrderedJson::parse(std::ifstream(docs.file("levels.json")));
  // The outer key is the mode and the inner one the level. Level 2 opens in mode 1 only; the same
  // level in mode 2 stays locked.
  EXPECT_EQ(stored["1"]["1"]["score"], s.scorebuffer);
  EXPECT_EQ(stored["1"]["2"]["unlocked"], "T");
  EXPECT_EQ(stored["2"]["2"]["unlocked"], "F");
}

}  // namespace
