// The earlier level screens, "level - Copy" and "level - Copy (2)", against the live one: each
// point that sets them apart as a table over the three screens, on the same small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "app/keysound.h"
#include "earlier/earlier_screens.h"
#include "level/play/level_json.h"
#include "level/rules/marking.h"
#include "level/rules/modes.h"
#include "level/rules/objective_rules.h"
#include "level/play_world.h"

namespace {

using leveltest::PlayWorld;
namespace screen = game::levelscreen;

// The live screen comes first, and the tests that collect one result per screen rely on it: index
// 0 is live, 1 and 2 are the earlier ones.
const std::vector<std::string> kScreens = {screen::live, screen::copy, screen::copy2};
bool isearlier(const std::string& s) { return s != screen::live; }

// Runs one match pass directly, without a swipe before it. The tests that call it cancel the
// driver timer first, so that they decide when a pass happens.
void fullpass(PlayWorld& w) {
  w.status().nocurrentmove = true;
  w.level().matchpass(false);
}

// Gives the empty string when the main image is not a plain Image, a sprite for example, so a
// comparison fails with a message instead of a crash.
std::string imageof(const game::CandyPiece& p) {
  auto* image = dynamic_cast<const pf::Image*>(p.mainimage());
  return image ? image->path : "";
}

// The first text under a group that begins with `start`, or nullptr.
pf::Text* findtext(pf::DisplayObject* o, const std::string& start) {
  // Searches depth first and in child order, testing a text before going into groups; null is
  // accepted, so a HUD that was not built gives nullptr.
  if (!o) return nullptr;
  if (auto* t = dynamic_cast<pf::Text*>(o); t && t->text->rfind(start, 0) == 0) return t;
  if (!o->isGroup()) return nullptr;
  for (const auto& c : static_cast<pf::Group*>(o)->children())
    if (pf::Text* t = findtext(c.get(), start)) return t;
  return nullptr;
}

TEST(EarlierScreens, EachScreenRunsUnderItsOwnNameWithItsOwnRecord) {
  leveltest::World w;
  EXPECT_EQ(w.game->levelscreen("level"), &w.game->level());
  EXPECT_EQ(w.game->levelscreen("level - Copy"), &w.game->levelcopy());
  EXPECT_EQ(w.game->levelscreen("level - Copy (2)"), &w.game->levelcopy2());
  EXPECT_EQ(w.game->levelscreen("level - Copy (3)"), nullptr);
  const game::LevelVariant& live = w.game->level().variant();
  const game::LevelVariant& copy = w.game->levelcopy().variant();
  const game::LevelVariant& copy2 = w.game->levelcopy2().variant();
  EXPECT_TRUE(live.haspest && live.levelstartad && !live.memoryreadout && !live.levelstatistics);
  // Both earlier screens share these settings, so a change to one of them has to be made in both
  // variants to keep this loop passing.
  for (const game::LevelVariant* v : {&copy, &copy2}) {
    EXPECT_FALSE(v->haspest || v->levelstartad);
    EXPECT_TRUE(v->memoryreadout && v->levelstatistics);
    EXPECT_EQ(v->wormmax, 3);
  }
  // The two differ only in the readout, the score roll and the fall's easing.
  EXPECT_EQ(copy.memorysize, 15);
  EXPECT_EQ(copy2.memorysize, 11);
  EXPECT_FALSE(copy.memoryts);
  EXPECT_TRUE(copy2.memoryts);
  EXPECT_EQ(copy.scorerollpercent, 20);
  EXPECT_EQ(copy2.scorerollpercent, 40);
  EXPECT_EQ(copy.falleasing, pf::Easing::outBounce);
  EXPECT_EQ(copy2.falleasing, pf::Easing::inOutBounce);
}

TEST(EarlierScreens, StartingAScreenTearsDownTheOneThatRuns) {
  leveltest::World w;
  // A screen that was never started has no pieces group yet and counts as having no pieces.
  auto pieces = [](game::Level& l) { return l.piecesgroup() ? l.piecesgroup()->numChildren() : 0; };
  // The order visits "copy" twice and ends on the live screen it began with, so a screen is also
  // started again after it was torn down, not just for the first time.
  const std::vector<std::string> order = {screen::live, screen::copy, screen::copy2, screen::copy, screen::live};
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    w.screen = name;
    w.start("3", 1);
    w.run(100);
    game::Level& running = *w.game->levelscreen(name);
    EXPECT_EQ(&w.game->runninglevel(), &running);
    EXPECT_EQ(running.getlevelstatus().status, "playing");
    EXPECT_GT(pieces(running), 0);
    EXPECT_TRUE(running.haskeylistener());
    // Only one screen has a board and listens to keys.
    for (const std::string& other : kScreens) {
      if (other == name) continue;
      game::Level& l = *w.game->levelscreen(other);
      // Until a screen has been started there is nothing to tear down, so it is passed over in the
      // early rounds.
      if (!l.piecesgroup()) continue;
      EXPECT_EQ(pieces(l), 0) << other;
      EXPECT_FALSE(l.haskeylistener()) << other;
      EXPECT_TRUE(l.cells().empty()) << other;
    }
  }
}

TEST(EarlierScreens, TheVoiceAfterAMoveFollowsEachScreensChainTable) {
  struct Row {
    int cascaders;
    std::string live, earlier;  // "" says nothing
  };
  // The earlier screens speak from 3 cascaders and change to "two" from 5; the live one speaks
  // from 4 and stays with "one". Since the caption table has no entries under "two", a chain of 5
  // on an earlier screen asks for a voice but shows and plays nothing.
  const std::vector<Row> rows = {{2, "", ""}, {3, "", "one"}, {4, "one", "one"}, {5, "one", "two"}, {8, "one", "two"}};
  for (const std::string& name : kScreens) {
    PlayWorld w(5, 7, name);
    w.game->gameconfig().getAppConfig().bannerstate = game::toggle::on;
    for (const Row& r : rows) {
      SCOPED_TRACE(name + " cascaders " + std::to_string(r.cascaders));
      // The list of voices grows through all rows of one world, so each row compares with the
      // length just before it.
      const std::size_t before = w.level().saidvoices().size();
      w.status().cascaders = r.cascaders;
      w.level().sayvoice();
      const std::string want = isearlier(name) ? r.earlier : r.live;
      const auto& said = w.level().saidvoices();
      if (want.empty()) {
        EXPECT_EQ(said.size(), before);
      } else {
        ASSERT_EQ(said.size(), before + 1);
        EXPECT_EQ(said.back(), want);
      }
    }
    // With the banner off nothing is asked for.
    w.game->gameconfig().getAppConfig().bannerstate = game::toggle::off;
    const std::size_t before = w.level().saidvoices().size();
    // 6 lies between the rows 5 and 8, which both speak on each screen, so silence here can come
    // from the banner setting alone.
    w.status().cascaders = 6;
    w.level().sayvoice();
    EXPECT_EQ(w.level().saidvoices().size(), before) << name;
  }
}

TEST(EarlierScreens, ABoardOfOnlyHolesIsLostOnlyOnTheLiveScreen) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    // With each cell turned into a hole, no playable cell is left. The live screen takes that as a
    // loss; the earlier ones play on.
    for (game::BoardCell& c : w.level().cells()) c.isBlackhole = true;
    w.level().checkwin();
    EXPECT_EQ(w.status().status, isearlier(name) ? "playing" : "gameover");
  }
  // The rule itself: only the swap limit loses when the board counts no more.
  game::WinInputs in;
  // The playable count stays 0 through the three calls. Without boardloss and without a swap limit
  // nothing is lost; a limit with 0 swaps left loses; boardloss loses even with the limit switched
  // off again.
  in.left.playable = 0;
  in.boardloss = false;
  EXPECT_FALSE(game::judgewin(in).outofswaps);
  in.hasmovesleft = true;
  in.movesleft = 0;
  EXPECT_TRUE(game::judgewin(in).outofswaps);
  in.boardloss = true;
  in.hasmovesleft = false;
  EXPECT_TRUE(game::judgewin(in).outofswaps);
}

TEST(EarlierScreens, TheOldestScreenRollsItsScoreByAFifthOfTheGap) {
  std::vector<int> steps;
  for (int s = 0; s < 100;) {
    // scorestep() returns the new score, not the amount added. The step is a fifth of the gap
    // rounded up: 100 gives 20, 80 gives 16, and 64 gives 12.8 and so 13. Rounding up makes the
    // step at least 1, which is what lets the roll reach 100 and this loop end.
    const int next = game::scorestep(s, 100, 20);
    steps.push_back(next - s);
    s = next;
  }
  EXPECT_EQ(steps, (std::vector<int>{20, 16, 13, 11, 8, 7, 5, 4, 4, 3, 2, 2, 1, 1, 1, 1, 1}));
  // The share of 40 is the live roll's.
  for (int gap : {1, 2, 3, 7, 99, 100, 12345}) { EXPECT_EQ(game::scorestep(0, gap, 40), game::scorestep(0, gap)) << gap; }
}

TEST(EarlierScreens, TheWrappersFirstStageHoldsOnlyTheLiveScreen) {
  std::vector<int> held;
  for (const std::string& name : kScreens) {
    PlayWorld w(5, 7, name);
    game::Level& l = w.level();
    // The driver timer is stopped so that no match pass starts animations of its own while the
    // count is compared.
    l.drivertimer().cancel();
    const int n = w.at(5, 5);
    w.paint(n, "a", "2");
    const int before = l.getanimationcount();
    l.blastwrapper(n);
    // Just the difference is kept, taken right after the call and before any time passes, so it is
    // the hold of the first stage alone.
    held.push_back(l.getanimationcount() - before);
    w.run(400);
    EXPECT_LE(l.getanimationcount(), 0) << name;
  }
  // The live screen counts one animation more than each earlier one during the first stage; code
  // that waits for the count to reach zero therefore waits longer there.
  EXPECT_EQ(held[1], held[0] - 1);
  EXPECT_EQ(held[2], held[0] - 1);
}

TEST(EarlierScreens, OnlyAPlainPieceOfColourERingsTheBellAsItLeaves) {
  for (const std::string& name : kScreens) {
    for (const std::string colour : {"a", "b", "c", "d", "e", "f"}) {
      for (bool netted : {false, true}) {
        SCOPED_TRACE(name + " colour " + colour + (netted ? " netted" : ""));
        PlayWorld w(5, 7, name);
        game::Level& l = w.level();
        const int n = w.at(5, 5);
        game::CandyPiece& p = w.paint(n, colour);
        // The net and the lock way out are tried to show that they change nothing: the expected
        // ring depends on the screen and the colour alone.
        if (netted) {
          l.addnet(n);
          p.outtype = game::outstyle::lock;
        }
        // The bell, the drums and "hoho" are read through silentplays() and not through the audio
        // calls; none of the three is among the sound files that the asset test lists.
        const int before = w.game->keysound().silentplays("bell");
        l.removepiece(&p, "x");
        const bool rings = isearlier(name) && colour == "e";
        EXPECT_EQ(w.game->keysound().silentplays("bell") - before, rings ? 1 : 0);
      }
    }
    // A special piece of colour "e" does not ring.
    PlayWorld w(5, 7, name);
    game::CandyPiece& p = w.paint(w.at(5, 5), "e", "1");
    // The mark of a former special is set by hand as well, so the piece counts as special both by
    // its type and by its past.
    p.wasspecial = "1";
    w.level().removepiece(&p, "x");
    EXPECT_EQ(w.game->keysound().silentplays("bell"), 0) << name;
  }
}

// A column of three cleared beside (5, 5) hits the blocker on it once.
TEST(EarlierScreens, CratesBreakToTheDrumsAndIcingPopsSilently) {
  for (const std::string& name : kScreens) {
    for (const std::string what : {"crate", "icing"}) {
      SCOPED_TRACE(name + " " + what);
      PlayWorld w(5, 7, name);
      game::Level& l = w.level();
      l.drivertimer().cancel();
      const int n = w.at(5, 5);
      // The cleared line stands in column 4, right beside the blocker, and is painted before the
      // blocker is made.
      w.line(4, 4, 3, "d", true);
      if (what == "crate")
        l.makecrate(n);
      else
        l.makeicing(n);
      // The flags are worked out again after the board was changed by hand, before the pass reads
      // it.
      l.setswipeflags();
      // Keeps hold of the piece through the pass. Right after it the blocker must still exist with
      // its way out already chosen; it goes during the 900 ms that follow.
      const pf::Ref<game::CandyPiece> blocker(w.piece(n));
      const int before = w.status().scorebuffer;
      fullpass(w);
      ASSERT_TRUE(blocker);
      const bool earlier = isearlier(name);
      if (what == "crate") {
        EXPECT_EQ(blocker->outtype, game::outstyle::twirl);
        EXPECT_EQ(l.tile(n)->jelly()->set, 3);  // four layers, one taken with it
      } else {
        EXPECT_EQ(blocker->outtype, earlier ? game::outstyle::balloonpop : game::outstyle::twirl);
      }
      w.run(900);
      if (what == "crate") {
        EXPECT_EQ(w.plays("wrapper"), earlier ? 0 : 1);
        EXPECT_EQ(w.game->keysound().silentplays("drums"), earlier ? 1 : 0);
        // 700 for a crate and 300 for icing, the same on all three screens: the way a blocker
        // leaves changes its look and sound but not its points.
        EXPECT_EQ(w.status().scorebuffer - before, 150 + 50 + 500);
      } else {
        EXPECT_EQ(w.plays("biteapple"), earlier ? 0 : 1);
        EXPECT_EQ(w.status().scorebuffer - before, 150 + 100 + 50);
      }
      EXPECT_EQ(w.cell(n).candy.get(), nullptr);
    }
  }
}

TEST(EarlierScreens, AScarabLeavesAfterAsManyHitsAsItsScreenGivesIt) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    game::Level& l = w.level();
    l.drivertimer().cancel();
    const int n = w.at(5, 5);
    const int hits = w.status().wormmax;
    EXPECT_EQ(hits, isearlier(name) ? 3 : 4);
    w.rt->audio().clearCalls();
    // One round for each hit, with a fresh line of three beside the scarab each time. On an
    // earlier screen isworm reads 3, 2, 1 at the start of the rounds and 0 at the end.
    for (int left = hits; left >= 1; --left) {
      w.line(4, 4, 3, "d", true);
      // The scarab is made in the first round alone; making it again would give it back the hits
      // it has lost.
      if (left == hits) {
        l.makescarab(n, hits);
        EXPECT_EQ(imageof(w.piece(n)), "movingimg/worm" + std::to_string(hits) + ".png");
      }
      l.setswipeflags();
      ASSERT_EQ(w.cell(n).isworm, left);
      fullpass(w);
      w.run(800);
    }
    EXPECT_EQ(w.cell(n).isworm, 0);
    EXPECT_EQ(w.cell(n).candy.get(), nullptr);
    // The last hit removes the scarab without the winding sound, so 4 hits wind 3 times and 3 hits
    // wind twice.
    EXPECT_EQ(w.plays("winding"), hits - 1);
  }
}

TEST(EarlierScreens, TheRefillFallsStraightOntoTheCellWithABounce) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    game::Level& l = w.level();
    l.drivertimer().cancel();
    const int n = w.at(5, 5);
    // The cell is emptied: the piece above falls one cell, and a new one comes in at the top.
    game::BoardCell& c = w.cell(n);
    // The piece must leave the stage and the cell must lose both its reference and its colour;
    // docascade() then has an empty cell to fill.
    if (game::CandyPiece* p = c.candy.get()) p->removeSelf();
    c.candy.reset();
    c.ctypeid = "";
    l.docascade();
    // After docascade() the cell already owns the piece that is still falling towards it, so it
    // can be followed from its first position.
    game::CandyPiece* falling = c.candy.get();
    ASSERT_NE(falling, nullptr);
    const float target = c.y;
    // y grows downwards, so the lowest point on the screen is the largest y.
    float lowest = falling->y;
    bool rose = false;
    float last = falling->y;
    double landed = -1;
    const double start = w.rt->now();
    while (w.rt->now() - start < 1000) {
      w.rt->step();
      const float y = falling->y;
      lowest = std::max(lowest, y);
      // The small margin keeps rounding in the easing from being taken for a move upwards.
      if (y < last - 0.01f) rose = true;
      last = y;
      // Records just the first moment at which the level counts no more animations; -1 means that
      // it has not come yet.
      if (landed < 0 && l.animationsdone()) landed = w.rt->now() - start;
    }
    EXPECT_FLOAT_EQ(falling->y, target);
    // The two kinds of fall are told apart by the path, since both end on the target. A bounce
    // goes back up but never below the cell; the live fall goes more than 5 past it and returns.
    if (isearlier(name)) {
      EXPECT_LE(lowest, target + 0.01f) << "no overshoot";
      EXPECT_TRUE(rose) << "a bounce";
      // The landing may come between 231 and 440 ms; the margins leave room for the length of a
      // step.
      EXPECT_GE(landed, 251 - 20);
      EXPECT_LE(landed, 400 + 40);
    } else {
      EXPECT_GT(lowest, target + 5) << "the live fall overshoots and settles";
    }
  }
}

TEST(EarlierScreens, ASwapThatMakesNothingStaysOnlyOnTheEarlierScreens) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(2, 7, name);  // a level with a swap limit
    game::Level& l = w.level();
    const int a = w.at(5, 5), b = w.at(6, 5);
    w.paint(a, "a");
    w.paint(b, "d");
    l.setswipeflags();
    // A precondition: if the painted colours had made a line, the swap could match and the test
    // would say nothing about an empty one.
    ASSERT_FALSE(game::haslineofthree(l.cells(), l.boardsize()));
    const int moves = l.currentlevel().movesleft;
    // Taken as bare pointers because they serve just to compare which piece sits where after the
    // swap.
    const game::CandyPiece* pa = w.cell(a).candy.get();
    const game::CandyPiece* pb = w.cell(b).candy.get();
    w.rt->audio().clearCalls();
    w.swipe(a, 35, 0);
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(w.status().swapping);
    // No move is spent on any screen, although on the earlier ones the two pieces have really
    // changed places.
    EXPECT_EQ(l.currentlevel().movesleft, moves) << "no move counted";
    EXPECT_EQ(w.status().moves, 0);
    if (isearlier(name)) {
      EXPECT_EQ(w.plays("swap"), 1);
      EXPECT_EQ(w.cell(a).candy.get(), pb);
      EXPECT_EQ(w.cell(b).candy.get(), pa);
      EXPECT_EQ(w.cell(a).ctypeid, "d");
      EXPECT_FLOAT_EQ(w.piece(a).x, w.cell(a).x);
      // Both cells keep the mark of a current move after a swap that stays, and the swipe back
      // below still has to work with it set.
      EXPECT_TRUE(w.cell(a).currentmove && w.cell(b).currentmove);
      // Either piece can move again: the one now on (6, 5) goes back to the left.
      w.swipe(b, -35, 0);
      ASSERT_TRUE(w.settle());
      EXPECT_EQ(w.plays("swap"), 2);
      EXPECT_EQ(w.cell(a).candy.get(), pa);
    } else {
      EXPECT_EQ(w.plays("swap"), 2) << "there and back";
      EXPECT_EQ(w.cell(a).candy.get(), pa);
      EXPECT_EQ(w.cell(b).candy.get(), pb);
    }
  }
}

TEST(EarlierScreens, TheColourBombCarriesThePirateOnTheEarlierScreens) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    game::CandyPiece& p = w.paint(w.at(5, 5), "z", "z");
    // Children count from 1. The cast gives null when the first child is not a sprite, which is
    // the result expected on the live screen.
    const auto* sprite = dynamic_cast<const pf::Sprite*>(p.child(1));
    if (isearlier(name)) {
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->sheet.path, "movingimg/pirate.png");
      EXPECT_TRUE(sprite->isPlaying());
      EXPECT_EQ(w.game->keysound().silentplays("hoho"), 1);
    } else {
      EXPECT_EQ(sprite, nullptr);
      EXPECT_EQ(imageof(p), "movingimg/candyz.png");
      EXPECT_EQ(w.game->keysound().silentplays("hoho"), 0);
    }
  }
}

TEST(EarlierScreens, TheCagedOrbsInnerRingPulsesOnEveryScreen) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    const int n = w.at(5, 5);
    game::BoardCell& c = w.cell(n);
    // The old piece is taken off first, listener and all, and the cell is cleared before the orb
    // is set, so that makepiece() builds from the new kind alone.
    w.level().removeListener(*c.candy);
    c.candy->removeSelf();
    c.clearkind();
    c.isorb = true;
    c.ctypeid = "~";
    game::CandyPiece& p = w.level().makepiece(n, c.x, c.y, 0, "", true);
    auto* ring = dynamic_cast<pf::Image*>(p.child(2));
    ASSERT_TRUE(ring);
    ASSERT_EQ(ring->path, "movingimg/orb2.png");
    // A second of the pulse once the turn has ticked: the ring breathes about 0.5 and turns.
    w.run(250);
    // Starting from the far ends, the first sample replaces both values, whatever it is.
    float low = 1, high = 0;
    const double end = w.rt->now() + 1000;
    while (w.rt->now() < end) {
      w.rt->step();
      low = std::min(low, ring->alpha.get());
      high = std::max(high, ring->alpha.get());
    }
    EXPECT_GE(low, 0.4f);
    EXPECT_LE(high, 0.6f);
    // Without this a ring standing still at 0.5 would pass the two limits above.
    EXPECT_GT(high - low, 0.02f);
    EXPECT_GT(ring->rotation, 0);
  }
}

TEST(EarlierScreens, TheMemoryReadoutReplacesItsPlaceholderOnce) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    leveltest::World w;
    w.screen = name;
    w.start("3", 1);
    pf::Text* readout = findtext(w.level().hudroot(), "MEMORY = ");
    if (!isearlier(name)) {
      EXPECT_EQ(readout, nullptr);
      // The live screen has no readout, so the checks below would have nothing to look at.
      continue;
    }
    ASSERT_NE(readout, nullptr);
    // The text that stood in for the readout must be gone, not left beneath it.
    EXPECT_EQ(findtext(w.level().hudroot(), "xxxxx"), nullptr);
    EXPECT_FLOAT_EQ(readout->size, name == screen::copy ? 15 : 11);
    EXPECT_EQ(readout->text->find(" ts ") != std::string::npos, name == screen::copy2);
    EXPECT_GT(readout->y, 400);
  }
}

TEST(EarlierScreens, TheHudAndObjectiveLinesSpeakOfCandyCanesAngelsTheWreathAndThePenguin) {
  // The lines with one and with two of each.
  game::ObjectiveCounts one, two;
  // One of each checks the singular words and two of each the plural. The wreath line carries no
  // number and reads the same for both; the penguin line says "times" even for 1.
  one.crowns = one.wormnumber = one.keycount = one.parrotcount = 1;
  two.crowns = two.wormnumber = two.keycount = two.parrotcount = 2;
  const game::ObjectiveWords words = game::levelcopyvariant().objectivewords;
  EXPECT_EQ(game::objectivelines(one, words).objectives,
            (std::vector<std::string>{"1. Bring down 1 Candy cane.", "2. Remove 1 angel.", "3. Get the Wreath.",
                                      "4. Skip Penguin 1 times."}));
  EXPECT_EQ(game::objectivelines(two, words).objectives,
            (std::vector<std::string>{"1. Bring down 2 Candy canes.", "2. Remove 2 angels.", "3. Get the Wreath.",
                                      "4. Skip Penguin 2 times."}));
  // With no words given, the lines use those of the live screen.
  EXPECT_EQ(game::objectivelines(two).objectives.front(), "1. Bring down 2 Crowns.");

  // A level of the table with crowns, on each screen.
  leveltest::World probe;
  int crownlevel = 0;
  // Stops at the first level with more than one crown, so that the panel has to use the plural;
  // numbers without an entry are passed over.
  for (int n = 1; n <= probe.levels().count() && !crownlevel; ++n)
    if (const game::LevelDef* d = probe.levels().entry(n); d && d->ing.size() > 1) crownlevel = n;
  ASSERT_GT(crownlevel, 0);
  const int crowns = static_cast<int>(probe.levels().entry(crownlevel)->ing.size());
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    leveltest::World w;
    w.screen = name;
    w.start("3", crownlevel);
    const nlohmann::json hud = game::hudjson(w.level());
    bool box = false;
    for (const auto& b : hud["boxes"]) box = box || b["label"] == (isearlier(name) ? "Candy Cane" : "Crown");
    EXPECT_TRUE(box) << hud.dump();
    // The text begins with the dot, so the line is found whatever its place in the numbered list.
    const std::string line = ". Bring down " + std::to_string(crowns) + (isearlier(name) ? " Candy canes." : " Crowns.");
    bool found = false;
    for (const auto& child : w.level().objectivepanelgroup()->children())
      if (auto* t = dynamic_cast<pf::Text*>(child.get()); t && t->text->find(line) != std::string::npos) found = true;
    EXPECT_TRUE(found) << line;
  }
}

TEST(EarlierScreens, ClosingTheObjectivePanelPlaysTheIntroAndAsksForTheIntroVoice) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    leveltest::World w;
    // Loaded here because the intro is counted from the clips that reach the audio.
    w.game->keysound().preloadDefaults();
    w.screen = name;
    w.start("3", 1);
    pf::DisplayObject* close = w.closebutton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(static_cast<pf::Image*>(close)->path, isearlier(name) ? "skins/btnplay.png" : "skins/btnnext.png");
    w.rt->audio().clearCalls();
    w.play();
    int intros = 0;
    for (const pf::AudioCall& c : w.rt->audio().calls()) intros += c.op == "play" && c.clip == "sndfx/levelintro.mp3";
    EXPECT_EQ(intros, 1);
    // The earlier screens ask for the "intro" voice, which has no entries in the caption table, so
    // the request is recorded in the list but nothing is heard or shown.
    EXPECT_EQ(w.level().saidvoices(), isearlier(name) ? std::vector<std::string>{"intro"} : std::vector<std::string>{});
    EXPECT_EQ(w.status().status, "playing");
  }
}

TEST(EarlierScreens, APestLevelPlaysAsIfItHadNoneWithItsTimeScaledByTheMode) {
  leveltest::World probe;
  int pestlevel = 0;
  // The level must have a time limit as well as a pest, or there would be no time for the mode to
  // scale.
  for (int n = 1; n <= probe.levels().count() && !pestlevel; ++n)
    if (const game::LevelDef* d = probe.levels().entry(n); d && d->pest.cell > 0 && d->expires > 0) pestlevel = n;
  ASSERT_GT(pestlevel, 0);
  const game::LevelDef def = *probe.levels().entry(pestlevel);
  for (const std::string& name : kScreens) {
    for (const std::string mode : {"1", "2", "3", "4", "5"}) {
      SCOPED_TRACE(name + " mode " + mode);
      leveltest::World w;
      w.screen = name;
      w.start(mode, pestlevel);
      game::Level& l = w.level();
      ASSERT_EQ(l.getlevelstatus().status, "playing");
      const bool earlier = isearlier(name);
      // The last argument is true for the live screen alone, so the same level and mode can be
      // given other limits there than on the earlier screens.
      const game::LevelLimits want = game::scalelimits({def.movesleft, def.expires, def.scorecap}, mode, !earlier);
      EXPECT_EQ(l.currentlevel().expires, want.expires);
      EXPECT_EQ(l.currentlevel().movesleft, want.movesleft);
      const bool anypest =
          std::any_of(l.cells().begin(), l.cells().end(), [](const game::BoardCell& c) { return c.ispest != 0; });
      if (earlier) {
        EXPECT_FALSE(anypest);
        EXPECT_EQ(l.pestpiece().get(), nullptr);
        // The definition is wiped from the running level, not just left unused, so code that looks
        // at it later finds no pest either.
        EXPECT_EQ(l.currentlevel().pest, game::PestDef{});
      }
    }
  }
}

TEST(EarlierScreens, TheEndPanelsLeaveTheDynamiteTickingOnTheEarlierScreens) {
  for (const std::string& name : kScreens) {
    SCOPED_TRACE(name);
    PlayWorld w(5, 7, name);
    game::Level& l = w.level();
    const int n = w.at(5, 5);
    l.makebomb(n, true);
    ASSERT_TRUE(w.piece(n).bombtimer.active());
    // Checked before the panel opens, so that a paused bomb afterwards is the doing of
    // showgameover().
    ASSERT_EQ(w.piece(n).ispaused(), false);
    l.showgameover("YOU RAN OUT OF SWAPS.");
    EXPECT_EQ(w.status().status, "gameover");
    // Just the live screen pauses the bomb; on the earlier ones it goes on counting behind the
    // panel.
    EXPECT_EQ(w.piece(n).ispaused(), !isearlier(name));
  }
}

}  // namespace

namespace {

TEST(EarlierScreens, TheStatisticsBlockListsScoreMovesAndTimeWithWhatIsLeft) {
  PlayWorld w(5, 7, game::levelscreen::copy);
  game::LevelStatus& s = w.status();
  // The values all differ, so a number printed in the wrong place makes the comparison fail.
  s.score = 12345;
  s.moves = 3;
  s.elapsed = 65;
  w.level().currentlevel().scorecap = 20000;
  w.level().currentlevel().movesleft = 7;
  w.level().currentlevel().expires = 30;
  // Round brackets give 25 dashes; braces would build a string from the two values as characters.
  const std::string rule(25, '-');
  // The scores take a comma between the thousands, while both times go through FormatTime(), so
  // the test does not fix how a time looks.
  EXPECT_EQ(w.level().levelstatistics(), "LEVEL STATISTICS \n" + rule +
                                             "\nSCORE : 12,345 cap 20,000\nMOVES : 3 left 7\nTIME : " +
                                             game::Gameconfig::FormatTime(65) + " left " +
                                             game::Gameconfig::FormatTime(30) + "\n" + rule);
}

}  // namespace
