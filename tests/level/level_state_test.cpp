// The level's state and scheduler on the virtual clock: groups, the status record, the
// driver, the hazard timers' pause marks, the key listener and the teardown.
#include <gtest/gtest.h>

#include "app/gameconfig.h"
#include "level/play/level_json.h"
#include "play_world.h"

namespace {

using leveltest::World;

void expectEmptyGroups(game::Level& level) {
  game::LevelGroupList list = level.getlevelgroups();
  ASSERT_EQ(list.size(), 24);
  std::set<pf::Group*> distinct;
  for (int i = 1; i <= 24; ++i) {
    pf::Group* g = list.entry(i);
    ASSERT_NE(g, nullptr) << "entry " << i;
    EXPECT_EQ(g->numChildren(), 0) << "entry " << i;
    EXPECT_NE(g->parent(), nullptr) << "entry " << i;
    distinct.insert(g);
  }
  EXPECT_EQ(distinct.size(), 24u);
  EXPECT_EQ(list.entry(0), nullptr);
  EXPECT_EQ(list.entry(25), nullptr);
}

TEST(LevelState, BeforeAnyStartTheRecordIsEmptyAndTheGroupsExist) {
  World w;
  EXPECT_TRUE(w.status().blank);
  EXPECT_EQ(game::statusjson(w.status()), nlohmann::json::object());
  EXPECT_EQ(w.level().boardsize(), (game::BoardSize{8, 9}));
  EXPECT_TRUE(w.level().cells().empty());
  expectEmptyGroups(w.level());
  EXPECT_FALSE(w.level().haskeylistener());
  // A teardown of a screen that was never built holds.
  w.level().free();
  expectEmptyGroups(w.level());
  EXPECT_FALSE(w.status().blank);
  EXPECT_EQ(w.status().status, "");
}

TEST(LevelState, TheNewRecordHoldsEveryDefault) {
  World w;
  w.level().free();
  const nlohmann::json s = game::statusjson(w.status());
  const nlohmann::json expected = nlohmann::json::parse(R"({
    "levelmode": "1", "levelmodelabel": "Easy", "levelid": 0, "levelcaption": "", "status": "",
    "swapping": false, "cascading": false, "cascadecount": 0, "cascadedone": 0, "nocurrentmove": true,
    "lastdirection": "", "cascaders": 0, "moves": 0, "score": 0, "scorebuffer": 0, "elapsed": 0,
    "ingdone": 0, "jellynumber": 0, "jellycount": 0, "netcount": 0, "keycount": 0, "keyholecount": 0,
    "keyholeobj": null, "bearnumber": 0, "bearcount": 0, "eggcount": 0, "parrotcount": 0,
    "parrotexlude": {}, "parrotinclude": {}, "orbcount": 0, "hasmovesleft": false, "hastimer": false,
    "hasscorecap": false, "endwatchscore": false, "gotmatch": false, "cancascade": false,
    "wrapcount": 0, "wrapmax": 3, "matchsound": 0, "matchsoundmax": 3, "jellysound": 0,
    "jellysoundmax": 3, "wormmax": 4, "matchpitch": 0, "pulpalpha": 0.9, "animationcount": 0,
    "netnumber": 0, "eggnumber": 0, "ghostmax": 5, "ghostcount": 0})");
  EXPECT_EQ(s, expected) << s.dump();
}

// Creation order is drawing order: the end panel lies over the HUD and the board.
TEST(LevelState, GroupsAreMadeInTheirDrawingOrder) {
  World w;
  w.start("3", 1);
  // The teardown makes them anew (a level's set-up then moves the HUD's groups into the HUD
  // root and the board's into the board container).
  w.level().free();
  game::LevelGroupList g = w.level().getlevelgroups();
  pf::Group& stage = w.rt->stage();
  auto at = [&](int entry) { return stage.indexOf(*g.entry(entry)); };
  // lightning, board backing, pieces, tiles, title, objective panel, Score ... Orb, falcon
  // flight, settings, HUD root, board container, end panel, spare.
  const std::vector<int> order = {2, 3, 4, 7, 24, 6, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 14, 1, 5, 15, 23};
  for (std::size_t i = 1; i < order.size(); ++i) { EXPECT_LT(at(order[i - 1]), at(order[i])) << "entry " << order[i]; }
  ASSERT_NE(w.level().lightninggroup(), nullptr);
  EXPECT_LT(stage.indexOf(*w.level().lightninggroup()), at(2));
}

TEST(LevelState, TheAnimationCounterReadsIdleAtZeroOrBelow) {
  World w;
  w.start("3", 1);
  game::Level& l = w.level();
  EXPECT_TRUE(l.animationsdone());
  l.ext_updateanimation(1);
  l.updateanimation(1);
  EXPECT_EQ(l.getanimationcount(), 2);
  EXPECT_FALSE(l.animationsdone());
  l.ext_updateanimation(-3);
  EXPECT_EQ(l.getanimationcount(), -1);
  EXPECT_TRUE(l.animationsdone());
}

TEST(LevelState, TheDriverStartsARefillOnlyOnceThePassIsDoneAndTheBoardIsIdle) {
  World w;
  w.start("3", 1);
  game::LevelStatus& s = w.status();
  s.gotmatch = true;
  s.cancascade = false;  // the pass still runs
  w.run(250);
  EXPECT_FALSE(s.cascading);
  EXPECT_TRUE(s.gotmatch);
  s.cancascade = true;
  w.level().updateanimation(1);  // a removal still plays
  w.run(250);
  EXPECT_FALSE(s.cascading);
  w.level().updateanimation(-1);
  w.run(210);
  EXPECT_TRUE(s.cascading);
  EXPECT_FALSE(s.gotmatch);
  // The refill runs until every expected landing has arrived.
  s.cascadecount = 3;
  s.cascadedone = 2;
  w.run(210);
  EXPECT_TRUE(s.cascading);
  s.cascadedone = 3;
  w.run(210);
  EXPECT_FALSE(s.cascading);
}

TEST(LevelState, TheDriverTicksEveryTwoHundredMilliseconds) {
  World w;
  w.start("3", 1);
  game::LevelStatus& s = w.status();
  s.gotmatch = s.cancascade = true;
  w.run(190);
  EXPECT_TRUE(s.gotmatch);
  w.run(20);
  EXPECT_FALSE(s.gotmatch);
}

TEST(LevelState, PauseMarksAreFlagsNotCounts) {
  World w;
  w.start("3", 1);
  game::Level& l = w.level();
  game::CandyPiece& bomb = w.piece(40);
  game::CandyPiece& pest = w.piece(50);
  int bombticks = 0, pestticks = 0;
  bomb.bombtimer = l.hazardtimers().add(w.rt->performWithDelay(1000, [&](const pf::TimerEvent&) { ++bombticks; }, 0));
  w.rt->pauseTimer(bomb.bombtimer);
  pest.pesttimer = l.pesttimers().add(w.rt->performWithDelay(100, [&](const pf::TimerEvent&) { ++pestticks; }, 0));
  w.rt->pauseTimer(pest.pesttimer);
  l.pestpiece() = pf::Ref<game::CandyPiece>(pest);
  // A timer that the level does not hold as a hazard's is left alone.
  game::CandyPiece& other = w.piece(60);
  int otherticks = 0;
  other.bombtimer = w.rt->performWithDelay(1000, [&](const pf::TimerEvent&) { ++otherticks; }, 0);

  w.run(2000);
  EXPECT_EQ(bombticks + pestticks, 0);
  l.resumetime();
  EXPECT_EQ(bomb.ispaused(), false);
  EXPECT_EQ(pest.ispaused(), false);
  w.run(1010);
  EXPECT_EQ(bombticks, 1);
  EXPECT_GE(pestticks, 9);
  l.pausetime();
  l.pausetime();
  EXPECT_EQ(bomb.ispaused(), true);
  const int frozen = pestticks;
  w.run(2000);
  EXPECT_EQ(bombticks, 1);
  EXPECT_EQ(pestticks, frozen);
  l.resumetime();
  w.run(1000);
  EXPECT_EQ(bombticks, 2);
  EXPECT_GT(pestticks, frozen);
  EXPECT_EQ(other.ispaused(), false);
  EXPECT_GE(otherticks, 5);
}

TEST(LevelState, PausetimeHoldsTheClockOnlyOnATimedLevel) {
  World w;
  w.start("3", 2);
  int ticks = 0;
  w.level().clocktimer() = w.rt->performWithDelay(1000, [&](const pf::TimerEvent&) { ++ticks; }, 0);
  w.status().hastimer = false;
  w.level().pausetime();
  w.run(1010);
  EXPECT_EQ(ticks, 1);
  w.status().hastimer = true;
  w.level().pausetime();
  w.run(3000);
  EXPECT_EQ(ticks, 1);
  w.level().resumetime();
  w.run(1000);
  EXPECT_EQ(ticks, 2);
}

TEST(LevelState, AMoveStartCancelsTheBoardTransitionsTheOneShotTimersAndTheHint) {
  World w;
  w.start("3", 1);
  game::Level& l = w.level();
  bool moved = false, fired = false;
  pf::Tween tw;
  tw.x = 300;
  tw.time = 1000;
  tw.onComplete = [&] { moved = true; };
  l.movetransitions() += w.rt->transitionTo(w.piece(40), tw);
  l.oneshottimers() += w.rt->performWithDelay(500, [&](const pf::TimerEvent&) { fired = true; });
  l.hintcells() = {40, 41};
  w.piece(40).xScale = w.piece(41).yScale = 1.3f;
  l.hintpulsetimer() = w.rt->performWithDelay(50, [](const pf::TimerEvent&) {}, 0);
  l.hintdelaytimer() = w.rt->performWithDelay(3000, [&](const pf::TimerEvent&) { fired = true; });
  w.run(100);
  l.cancelmovetimers();
  w.run(4000);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(fired);
  EXPECT_FALSE(l.hintpulsetimer().active());
  EXPECT_EQ(w.piece(40).xScale, 1);
  EXPECT_EQ(w.piece(41).yScale, 1);
  EXPECT_EQ(l.movetransitions().size(), 0u);
}

TEST(LevelState, TheFalconFliesOnlyWhenASkipIsLeftAndItWaitsInItsGroup) {
  World w;
  w.start("3", 2);  // five skips
  game::FalconFlightGroup* flight = w.level().falconflightgroup();
  ASSERT_NE(flight, nullptr);
  w.level().startfalconflight();
  EXPECT_FALSE(flight->animating);  // nothing waits in the group
  flight->add<pf::Group>();
  w.level().startfalconflight();
  EXPECT_TRUE(flight->animating);
  flight->animating = false;
  w.status().parrotcount = 0;
  w.level().startfalconflight();
  EXPECT_FALSE(flight->animating);
}

TEST(LevelState, MarkedCodes) {
  for (const char* c : {"x", "1", "2", "3", "w", "L"}) { EXPECT_TRUE(game::Level::ismarked(c)) << c; }
  for (const char* c : {"", "wasmystery", "z", "4", "5", "l", "X"}) { EXPECT_FALSE(game::Level::ismarked(c)) << c; }
}

TEST(LevelKeys, TheListenerIsRegisteredOnceAndStaysAfterTheTeardown) {
  World w;
  const std::size_t before = w.rt->keyListenerCount();
  w.start("3", 1);
  w.start("2", 4);
  w.start("2", 4);
  EXPECT_EQ(w.rt->keyListenerCount(), before + 1);
  w.level().free();
  EXPECT_EQ(w.rt->keyListenerCount(), before + 1);
  EXPECT_TRUE(w.level().haskeylistener());
  // Back and menu key-ups are still reported handled: the app does not close.
  w.rt->injectKey("back", "up");
  w.rt->step();
  EXPECT_FALSE(w.rt->exitRequested());
}

TEST(LevelKeys, OnlyBackAndMenuUpsAreHandled) {
  World w;
  w.start("3", 1);
  game::Level& l = w.level();
  EXPECT_TRUE(l.onlevelkey({"back", "up"}));
  EXPECT_TRUE(l.onlevelkey({"menu", "up"}));
  EXPECT_FALSE(l.onlevelkey({"back", "down"}));
  EXPECT_FALSE(l.onlevelkey({"volumeUp", "up"}));
  w.status().status = game::playstate::options;
  EXPECT_TRUE(l.onlevelkey({"back", "up"}));
}

TEST(LevelTeardown, LeavesNoLevelTimerAndTwentyFourEmptyGroups) {
  World w;
  const std::size_t timers = w.rt->runningTimers();
  const std::size_t transitions = w.rt->runningTransitions();
  w.start("4", 3);
  game::Level& l = w.level();
  // What play leaves running: a clock, a score roll, board and panel transitions, one-shot
  // and lightning timers, hazard timers and a hint.
  l.clocktimer() = w.rt->performWithDelay(1000, [](const pf::TimerEvent&) {}, 0);
  l.scorerolltimer() = w.rt->performWithDelay(20, [](const pf::TimerEvent&) {}, 0);
  l.hintdelaytimer() = w.rt->performWithDelay(5000, [](const pf::TimerEvent&) {});
  l.oneshottimers() += w.rt->performWithDelay(700, [](const pf::TimerEvent&) {});
  l.lightningtimers() += w.rt->performWithDelay(700, [](const pf::TimerEvent&) {});
  pf::Tween tw;
  tw.time = 5000;
  tw.y = 0;
  l.movetransitions() += w.rt->transitionTo(w.piece(50), tw);
  l.paneltransitions() += w.rt->transitionTo(*l.hudroot(), tw);
  w.piece(51).bombtimer = w.rt->performWithDelay(1000, [](const pf::TimerEvent&) {}, 0);
  w.piece(52).lightuptimer = w.rt->performWithDelay(200, [](const pf::TimerEvent&) {}, 0);
  w.piece(53).pesttimer = w.rt->performWithDelay(100, [](const pf::TimerEvent&) {}, 0);
  l.pestpiece() = pf::Ref<game::CandyPiece>(w.piece(53));
  w.game->gameconfig().getAppConfig().numchannels = 4;
  w.run(500);
  EXPECT_GT(w.rt->runningTimers(), timers);

  l.free();
  w.run(100);
  EXPECT_EQ(w.rt->runningTimers(), timers);
  EXPECT_EQ(w.rt->runningTransitions(), transitions);
  EXPECT_FALSE(l.drivertimer().active());
  expectEmptyGroups(l);
  EXPECT_TRUE(l.cells().empty());
  EXPECT_TRUE(l.returnboardconfig().edges.empty());
  EXPECT_TRUE(l.returnboardconfig().bottom.empty());
  EXPECT_EQ(w.game->gameconfig().getAppConfig().numchannels, 0);
  EXPECT_EQ(w.status().status, "");
  EXPECT_FALSE(l.pestpiece());
  // The teardown leaves the running level's copy and the sizes alone.
  EXPECT_EQ(l.currentlevel().bomb.size(), 16u);
  EXPECT_EQ(l.returnboardconfig().bombrange, (std::pair<int, int>{80, 140}));
  EXPECT_EQ(l.boardsize(), (game::BoardSize{9, 11}));
}

TEST(LevelTeardown, TheGameGoesWithoutLeavingCallbacksBehind) {
  testing_support::TempDir docs("docs");
  pf::RuntimeOptions o = game::defaultOptions(true);
  o.documentsDir = docs.path();
  pf::Runtime rt(o);
  {
    game::Game g(rt);
    g.level().jumpstart("3", 2);
    rt.advance(300);
  }
  rt.injectKey("back", "up");
  rt.advance(1000);  // no driver tick, no key listener into the gone module
  EXPECT_TRUE(rt.exitRequested());
}

// Every piece of timed work of a level in full play ends with the game: the driver, the clock
// and its warning beats, the Moves Left beat, the board's falls and removals, the orbs' idle
// turns, the lightning and the bursts. None of it is left to run on into modules that have gone.
TEST(LevelTeardown, AGameThatGoesMidCascadeLeavesNoTaskRunning) {
  World w(11);
  auto live = [&] { return w.rt->runningTimers() + w.rt->runningTransitions() + w.rt->runningFrameTasks(); };
  w.game.reset();
  const std::size_t bare = live();
  w.game = std::make_unique<game::Game>(*w.rt);
  w.start("5", 43);  // orbs and an orb key, a clock and a swap limit
  // Nearly out of time and swaps: the clock beats every second, and the swap beats too.
  w.level().currentlevel().expires = 9;
  w.level().currentlevel().movesleft = 4;
  w.play();
  const auto moves = leveltest::possiblemoves(w.level());
  ASSERT_FALSE(moves.empty());
  const auto [from, to] = moves.front();
  game::CandyPiece* a = w.cell(from).candy.get();
  game::CandyPiece* b = w.cell(to).candy.get();
  ASSERT_TRUE(a && b);
  w.level().swapit(*a, *b, true);
  // On into the cascade, to a moment when the clock's warning beat runs as well.
  pf::Group* clock = w.level().timeleftbox();
  const double end = w.rt->now() + 5000;
  while (!(w.status().cascading && clock->xScale > 1.01f) && w.rt->now() < end) w.rt->step();
  ASSERT_TRUE(w.status().cascading);
  ASSERT_GT(clock->xScale, 1.01f);
  EXPECT_GT(live(), bare);

  w.game.reset();
  EXPECT_EQ(w.rt->runningTimers(), 0u);
  EXPECT_EQ(w.rt->runningTransitions(), 0u);
  EXPECT_EQ(live(), bare);
  w.run(3000);  // and nothing calls back into the gone game
}

}  // namespace
