// The configuration record and the shared services: teardown, tweens, formatting, the probe.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/config.h"
#include "level/play/pieces.h"
#include "platform/network.h"
#include "support/loopback_http.h"
#include "world.h"

using apptest::World;
using game::Gameconfig;

namespace {

// ---------------------------------------------------------------- the record

TEST(AppConfigRecord, OneRecordSharedByEveryCaller) {
  World w;
  game::AppConfig& a = w.gc().getAppConfig();
  game::AppConfig& b = w.gc().getAppConfig();
  a.numchannels = 4;
  a.modaledwindow = game::modalwindow::exitbox;
  EXPECT_EQ(b.numchannels, 4);
  EXPECT_EQ(b.modaledwindow, "exitbox");
  // Equal addresses mean one shared object, so assigning through getAdj(), as the setEnv test
  // does, changes what later callers see.
  EXPECT_EQ(&w.gc().getAdj(), &w.gc().getAdj());
}

TEST(AppConfigRecord, FontListIsANewListEachTime) {
  World w;
  game::FontList first = w.gc().getfont();
  // The change lands in the caller's own list. If getfont() handed out shared storage, the second
  // list would carry "changed" at index 3.
  first[3] = "changed";
  game::FontList second = w.gc().getfont();
  const game::FontList expected{"Rockwell", "Architects Daughter", "Gill Sans MT Condensed", "Rockwell",
                                "Wolf's Bane II Academy"};
  EXPECT_EQ(second, expected);
  EXPECT_EQ(w.gc().font(game::fontlist::text), "Rockwell");
  EXPECT_EQ(w.gc().font(game::fontlist::promotion), "Gill Sans MT Condensed");
}

TEST(AppConfigRecord, LimitedDeviceNeedsTheStoredModel) {
  // The runtime's model alone limits nothing: both answers turn only once cfg().device holds the
  // name. The comparison takes the whole string, so one trailing space is enough to lift the
  // limits again.
  World w = World::withModel("BNRV200");
  EXPECT_FALSE(w.gc().nosfx());
  EXPECT_FALSE(w.gc().nosoundpitch());
  w.cfg().device = "BNRV200";
  EXPECT_TRUE(w.gc().nosfx());
  EXPECT_TRUE(w.gc().nosoundpitch());
  w.cfg().device = "BNRV200 ";
  EXPECT_FALSE(w.gc().nosfx());
}

TEST(AppConfigRecord, LinksShareOnePackageId) {
  World w;
  const std::string id = game::config::packageId();
  EXPECT_EQ(w.cfg().rateurl, "market://details?id=" + id);
  EXPECT_EQ(w.cfg().promotions.key, id + "_google");
  EXPECT_EQ(w.cfg().otherappurl, "market://search?q=pub:QUORVANE");
  // The site is cut out of the promotion link by length, so the test need not spell it. The next
  // check proves that the part cut off really was "/promote/"; the two log links must then start
  // with the same site.
  const std::string site = w.cfg().promotions.url.substr(0, w.cfg().promotions.url.size() - std::string("/promote/").size());
  EXPECT_EQ(w.cfg().promotions.url, site + "/promote/");
  EXPECT_EQ(w.cfg().promotions.log_pr, site + "/asp/logpr.asp?");
  EXPECT_EQ(w.cfg().promotions.log_error, site + "/asp/logerr.asp?");
}

TEST(AppConfigRecord, SetEnvResetsTheOffsetsOnKnownPlatforms) {
  for (const char* platform : {"Android", "iPhone OS", "Win", "Mac OS X", "Linux"}) {
    World w([&](pf::RuntimeOptions& o) { o.platformName = platform; });
    // The offsets start at menu_x 3, dot_x 4 and menu_y 5, so a reset to zero can be told from no
    // change. On Linux setEnv leaves all three as they were.
    w.gc().getAdj() = {3, 4, 5};
    w.gc().setEnv();
    const bool reset = std::string(platform) != "Linux";
    EXPECT_EQ(w.gc().getAdj().menu_x, reset ? 0 : 3) << platform;
    EXPECT_EQ(w.gc().getAdj().dot_x, reset ? 0 : 4) << platform;
    EXPECT_EQ(w.gc().getAdj().menu_y, reset ? 0 : 5) << platform;
  }
}

TEST(AppConfigRecord, ShowLogPrintsEpochSecondsAndTheMessage) {
  World w;
  w.rt->advance(2000);
  testing::internal::CaptureStdout();
  w.gc().ShowLog("board ready");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::to_string(w.rt->wallSeconds()) + " : board ready\n");
}

TEST(AppConfigRecord, PromotionHolder) {
  World w;
  EXPECT_TRUE(w.gc().returnPromotion().empty());
  w.gc().assignPromotion(pf::decodeJson("{\"b\":1,\"a\":{\"appid\":\"x\"}}").value());
  // "b" was written first and must come back first: the order of the keys in the text is kept,
  // where a sorted map would begin with "a".
  EXPECT_EQ(w.gc().returnPromotion().begin().key(), "b");
  EXPECT_EQ(w.gc().returnPromotion()["a"]["appid"], "x");
}

// ---------------------------------------------------------------- formatting

TEST(Formatting, CommaValue) {
  struct Case {
    std::string in, out;
  };
  // Commas go into the leading run of digits, counted from its right end, after at most one minus
  // sign. Whatever follows is copied unchanged: "-1234567.891" groups 1234567 and keeps ".891".
  // Text that does not start this way, such as "abc12345" or "--1234", comes back as it was.
  const Case texts[] = {{"35000", "35,000"},       {"-2500", "-2,500"},         {"1500.5", "1,500.5"},
                        {"999", "999"},            {"0", "0"},                  {"10000abc", "10,000abc"},
                        {"1234567", "1,234,567"},  {"-1234567.891", "-1,234,567.891"},
                        {"abc12345", "abc12345"},  {"", ""},                    {"--1234", "--1234"},
                        {"1000", "1,000"},         {"12345678901", "12,345,678,901"}};
  for (const Case& c : texts) { EXPECT_EQ(Gameconfig::comma_value(c.in), c.out) << c.in; }
  // Numbers are first written in their shortest plain form: 35000 has no ".0" and 1e6 has no
  // exponent, or the digits to be grouped would be wrong.
  const std::pair<double, std::string> numbers[] = {
      {35000, "35,000"}, {-2500, "-2,500"}, {1500.5, "1,500.5"}, {999, "999"}, {0, "0"}, {1e6, "1,000,000"}};
  for (auto& [n, out] : numbers) { EXPECT_EQ(Gameconfig::comma_value(n), out) << n; }
}

TEST(Formatting, FormatTime) {
  // 5000 is 1 hour, 23 minutes and 20 seconds. Hours wrap at 100 so that they keep two digits:
  // 359999 is still 99:59:59, 360000 starts again at zero, and 100 hours and 61 seconds show as
  // 00:01:01.
  const std::pair<long long, std::string> cases[] = {
      {5000, "01:23:20"}, {59, "00:00:59"},      {0, "00:00:00"},     {60, "00:01:00"},
      {3599, "00:59:59"}, {3600, "01:00:00"},    {359999, "99:59:59"}, {360000, "00:00:00"},
      {100 * 3600 + 61, "00:01:01"}};
  for (auto& [s, out] : cases) { EXPECT_EQ(Gameconfig::FormatTime(s), out) << s; }
}

// ---------------------------------------------------------------- tweens

struct TweenWorld : World {
  // The members are built after the World base, so rt is ready here, and in the order written, so
  // parent exists before its children. Reordering them would break both.
  pf::Group& parent = rt->stage().add<pf::Group>();
  // The three children sit at indices 1, 2 and 3, which lets a test see whether obj kept its place
  // at 2 or was brought to the front at 3.
  pf::Rect& before = parent.add<pf::Rect>(10, 10);
  pf::Rect& obj = parent.add<pf::Rect>(10, 10);
  pf::Rect& after = parent.add<pf::Rect>(10, 10);
  pf::TransitionList list;
  // Takes a point in runtime milliseconds, not a duration, so a test can list its times as a
  // timeline; they have to rise.
  void until(double ms) { rt->advance(ms - rt->now()); }
};

TEST(Tweens, PopdotPopsInPlace) {
  TweenWorld w;
  w.gc().popdot(w.list, w.obj);
  EXPECT_FLOAT_EQ(w.obj.xScale, 0.01f);
  EXPECT_FLOAT_EQ(w.obj.alpha, 1);
  // The pop has two legs of 200 ms: from 0.01 up to 1.5, then back to 1. Both stay in the list
  // after they have ended, hence the size of 2 at the end.
  w.until(200);
  EXPECT_NEAR(w.obj.xScale, 1.5f, 0.01);
  EXPECT_NEAR(w.obj.yScale, 1.5f, 0.01);
  w.until(400);
  EXPECT_FLOAT_EQ(w.obj.xScale, 1);
  EXPECT_FLOAT_EQ(w.obj.yScale, 1);
  EXPECT_EQ(w.parent.indexOf(w.obj), 2);
  EXPECT_EQ(w.list.size(), 2u);
}

TEST(Tweens, PopdotBringsToFrontAndRunsItsAction) {
  TweenWorld w;
  int runs = 0;
  w.gc().popdot(w.list, w.obj, true, [&] { ++runs; });
  // 190 and 210 lie on either side of the change of legs at 200 ms, which is when the object moves
  // to the front. The action waits for the end of the second leg, and the late look at 1000 shows
  // that it runs once.
  w.until(190);
  EXPECT_EQ(w.parent.indexOf(w.obj), 2);
  w.until(210);
  EXPECT_EQ(w.parent.indexOf(w.obj), 3);
  EXPECT_EQ(runs, 0);
  w.until(410);
  EXPECT_EQ(runs, 1);
  w.until(1000);
  EXPECT_EQ(runs, 1);
}

TEST(Tweens, PopdownTimeline) {
  TweenWorld w;
  w.obj.y = 200;
  w.gc().popdown(w.list, w.obj);
  EXPECT_FLOAT_EQ(w.obj.y, -400);
  // popdown moves the object away at once, so it keeps the place to come back to in an attached
  // RestingPlace; reading y afterwards would give -400.
  ASSERT_TRUE(w.obj.attached<game::RestingPlace>());
  EXPECT_FLOAT_EQ(w.obj.attached<game::RestingPlace>()->origy, 200);
  // The drop overshoots the resting 200 by 30, swings 30 to the other side and then settles: 230
  // at 300 ms, 170 at 400 and 200 at 550.
  const std::pair<double, float> steps[] = {{300, 230}, {400, 170}, {550, 200}, {1000, 200}};
  for (auto& [at, y] : steps) {
    w.until(at);
    EXPECT_NEAR(w.obj.y, y, 0.5) << at;
  }
  EXPECT_EQ(w.list.size(), 3u);
}

TEST(Tweens, CancellingTheListStopsTheChain) {
  TweenWorld w;
  w.obj.y = 200;
  w.gc().popdown(w.list, w.obj);
  // 350 ms is inside the second leg, so cancelling has to stop the running move and also keep the
  // third leg, due at 400, from starting.
  w.until(350);
  w.list.cancelAll();
  const float y = w.obj.y;
  w.until(1000);
  EXPECT_FLOAT_EQ(w.obj.y, y);
}

TEST(Tweens, RemovedObjectMidTweenIsHarmless) {
  TweenWorld w;
  w.obj.y = 200;
  w.gc().popdown(w.list, w.obj);
  w.gc().popdot(w.list, w.after);
  w.gc().shakeit(w.list, w.before, false, 10, 5);
  w.until(320);
  // The three objects go with their parent while their chains are at different stages, so the
  // later steps of each chain find their object already removed.
  w.parent.removeSelf();
  w.until(3000);  // nothing runs through the removed objects
  SUCCEED();
}

TEST(Tweens, ShakeitStaysInRangeAndEndsWhereItStarted) {
  TweenWorld w;
  w.obj.x = 100;
  w.obj.y = 50;
  int runs = 0;
  w.gc().shakeit(w.list, w.obj, true, 10, 5, [&] { ++runs; });
  bool moved = false;
  for (int frame = 0; frame < 10; ++frame) {
    w.rt->step();
    EXPECT_LE(std::abs(w.obj.x - 100), 9.0f);
    EXPECT_LE(std::abs(w.obj.y - 50), 9.0f);
    // Without this flag an object that never moved would pass the range checks.
    moved = moved || w.obj.x != 100 || w.obj.y != 50;
  }
  EXPECT_TRUE(moved);
  w.until(1000);
  EXPECT_FLOAT_EQ(w.obj.x, 100);
  EXPECT_FLOAT_EQ(w.obj.y, 50);
  EXPECT_EQ(runs, 1);
  // Only the eleven moves of the shake are listed; the true flag keeps a bob from being added
  // after them.
  EXPECT_EQ(w.list.size(), 11u);
}

TEST(Tweens, ShakeitWithoutTheNoFloatFlagBobsAfterwards) {
  TweenWorld w;
  w.obj.y = 50;
  w.gc().shakeit(w.list, w.obj, false, 10, 5);
  w.rt->advance(12 * 1000.0 / 60);  // eleven moves, one a frame
  ASSERT_NEAR(w.obj.y, 50, 0.2);
  // The smallest y seen, which is the highest point on screen, as y grows downwards.
  float lowest = 50;
  // 200 frames are about 3.3 s, more than the longest wait and the full rise together, so the top
  // at 50 - 5 = 45 is reached whatever delay was drawn.
  for (int i = 0; i < 200; ++i) {  // the bob starts within 1 s and rises for 1 s
    w.rt->advance(1000.0 / 60);
    lowest = std::min(lowest, w.obj.y.get());
  }
  EXPECT_NEAR(lowest, 45, 0.5);
}

TEST(Tweens, FloatBobsForeverAfterItsDelay) {
  TweenWorld w;
  w.obj.y = 80;
  pf::TimerList timers;
  // The delay is a timer in its own list and the moves go into the transition list, so an owner
  // has to cancel both to stop a bob at any stage.
  w.gc().float_(w.list, timers, w.obj, 100);
  EXPECT_EQ(timers.size(), 1u);
  w.until(90);
  EXPECT_FLOAT_EQ(w.obj.y, 80);
  // The bob starts at 100 ms and takes 1 s each way over 5 units: halfway at 600 (77.5), the top
  // at 1100 (75), back at 2100 (80), and then the same again.
  const std::pair<double, float> steps[] = {{600, 77.5f}, {1100, 75}, {2100, 80}, {3100, 75}, {4100, 80}};
  for (auto& [at, y] : steps) {
    w.until(at);
    EXPECT_NEAR(w.obj.y, y, 0.2) << at;
  }
  w.list.cancelAll();
  w.until(6000);
  EXPECT_NEAR(w.obj.y, 80, 0.2);
}

// ---------------------------------------------------------------- groupClean

// A piece that the level's touch handler and timers hang on.
struct CleanWorld : World {
  // Handles of all timers started here, so that a test can cancel those the cleaning left running.
  std::vector<pf::TaskRef> timers;
  int fired = 0;
  // A repeating timer that does a little work on the object through a weak handle.
  pf::TaskRef tick(pf::DisplayObject& o) {
    pf::Ref<pf::DisplayObject> ref(o);
    auto t = rt->performWithDelay(
        50, [this, ref](const pf::TimerEvent&) {
          // Counted before the object is looked at, so a timer that outlives its object still
          // shows. A count of 0 therefore means the timers were cancelled, not merely that they
          // found nothing to do.
          ++fired;
          if (ref) ref->rotation += 1;
        },
        0);
    timers.push_back(t);
    return t;
  }
  // Every object can carry a handler flag and an idle-motion timer; a piece also its hazard
  // timers.
  void hook(pf::DisplayObject& o) {
    game::sethasbutton(o, true);
    // objectas gives null for anything but a CandyPiece, so a plain shape or group gets one timer
    // and a piece three.
    if (auto* piece = pf::objectas<game::CandyPiece>(&o)) {
      piece->bombtimer = tick(o);
      piece->pesttimer = tick(o);
    }
    game::lightuptimer(o) = tick(o);
  }
};

TEST(GroupClean, SingleImageRunsItsHooksAndGoes) {
  CleanWorld w;
  auto& img = w.rt->stage().add<pf::Image>("movingimg/candya.png", 32, 32);
  w.hook(img);
  // The handle is copied out first, because the object that holds it will be gone when the timer
  // is checked.
  pf::TaskRef light = game::lightuptimer(img);
  pf::Ref<pf::DisplayObject> ref(img);
  w.gc().groupClean(img);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(light.active());
  w.rt->advance(500);
  EXPECT_EQ(w.fired, 0);
}

TEST(GroupClean, FiveDeepFixture) {
  CleanWorld w;
  // root > d1 > d2 > d3 > d4 > d5, each group also holding a hooked piece; the depth-5
  // piece has a live timer that groupClean does not reach.
  std::vector<pf::Group*> groups;
  std::vector<pf::DisplayObject*> pieces;
  pf::Group* g = &w.rt->stage().add<pf::Group>();
  groups.push_back(g);
  for (int depth = 1; depth <= 5; ++depth) {
    auto& piece = g->add<pf::Rect>(10, 10);
    w.hook(piece);
    pieces.push_back(&piece);  // piece at depth `depth`
    // The last round adds no group, so the depth-5 piece lies directly in the depth-4 group. That
    // makes five groups with the root, and five pieces.
    if (depth < 5) {
      g = &g->add<pf::Group>();
      w.hook(*g);
      groups.push_back(g);  // group at depth `depth`
    }
  }
  std::vector<pf::Ref<pf::DisplayObject>> refs;
  for (auto* o : pieces) refs.emplace_back(*o);
  for (auto* o : groups) refs.emplace_back(*o);
  struct Hooks {
    bool hasbutton;
    pf::TaskRef bomb, pest, light;
  };
  auto hooksOf = [](pf::DisplayObject* o) {
    auto* piece = pf::objectas<game::CandyPiece>(o);
    return Hooks{game::hasbutton(*o), piece ? piece->bombtimer : pf::TaskRef{}, piece ? piece->pesttimer : pf::TaskRef{},
                 game::lightuptimer(*o)};
  };
  // The handles are taken before the clean, since it clears the fields on the objects; only a copy
  // can tell whether the task itself was stopped.
  std::vector<Hooks> pieceHooks, groupHooks;
  for (auto* o : pieces) pieceHooks.push_back(hooksOf(o));
  for (auto* o : groups) groupHooks.push_back(hooksOf(o));
  auto* deepest = pieces[4];
  // An owning pointer keeps the deepest piece in memory, so its flag and timer can be read after
  // it has been removed.
  auto keepDeepest = deepest->shared_from_this();

  testing::internal::CaptureStdout();
  w.gc().groupClean(*groups[0]);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "im here needs to clean this\n");  // once, for the depth-4 group
  // This includes the deepest piece, which keepDeepest still owns: a Ref turns empty when its
  // object is removed, not when the memory is freed.
  for (auto& r : refs) EXPECT_FALSE(r);           // everything is gone
  for (int i = 0; i < 4; ++i) {                   // pieces of depths 1 to 4
    SCOPED_TRACE(i + 1);
    EXPECT_FALSE(pieceHooks[i].bomb.active());
    EXPECT_FALSE(pieceHooks[i].pest.active());
    EXPECT_FALSE(pieceHooks[i].light.active());
    EXPECT_FALSE(game::hasbutton(*pieces[i]));
  }
  for (auto& h : groupHooks) EXPECT_FALSE(h.light.active());  // the root and the groups of depths 1 to 4
  // Below depth 4 the hooks did not run: the piece keeps its handler flag and timers.
  EXPECT_TRUE(game::hasbutton(*deepest));
  EXPECT_TRUE(pieceHooks[4].light.active());
  EXPECT_TRUE(game::lightuptimer(*deepest).active());

  // Its timers fire on after the object is gone and the frame that buried it has ended.
  keepDeepest.reset();
  w.rt->advance(300);
  EXPECT_GT(w.fired, 0);
  // These callbacks still point at this world, so they are cancelled before it goes.
  for (auto& t : w.timers) t.cancel();
}

TEST(GroupClean, APieceLosesItsHazardTimers) {
  CleanWorld w;
  auto& root = w.rt->stage().add<pf::Group>();
  auto& piece = root.add<game::CandyPiece>();
  // Holds the piece past its removal, as the checks below read its fields.
  auto keep = piece.shared_from_this();
  w.hook(piece);
  piece.touch = [](const pf::TouchEvent&) { return true; };
  const pf::TaskRef pest = piece.pesttimer, bomb = piece.bombtimer, light = piece.lightuptimer;
  // Shows that the timers ran beforehand; otherwise the checks for stopped timers would pass
  // without groupClean doing anything.
  ASSERT_TRUE(pest.active() && bomb.active() && light.active());
  ASSERT_TRUE(piece.hasbutton);
  w.gc().groupClean(root);
  EXPECT_TRUE(piece.removed());
  EXPECT_FALSE(pest.active());
  EXPECT_FALSE(bomb.active());
  EXPECT_FALSE(light.active());
  // Beyond stopping the task, the piece's own handle must no longer lead to one.
  EXPECT_FALSE(piece.bombtimer.lock());
  EXPECT_FALSE(piece.hasbutton);  // the swipe handler is taken off
  EXPECT_FALSE(piece.touch);
  // A piece keeps its flags and idle timer on itself: nothing was attached to it on the way.
  EXPECT_EQ(piece.attached<game::Control>(), nullptr);
  EXPECT_EQ(piece.attached<game::IdleMotion>(), nullptr);
  w.rt->advance(500);
  EXPECT_EQ(w.fired, 0);
}

TEST(GroupClean, FxTextGroupsGoWholeAndBitmapTextIsReleased) {
  CleanWorld w;
  auto& root = w.rt->stage().add<pf::Group>();
  auto& fx = root.add<pf::Group>();
  // groupClean goes by this name: the group gets its own hooks run and is removed whole, without a
  // visit to its children.
  fx.name = "FXText";
  w.hook(fx);
  auto& glyph = fx.add<pf::Rect>(4, 4);
  w.hook(glyph);
  pf::TaskRef glyphTimer = game::lightuptimer(glyph), fxTimer = game::lightuptimer(fx);
  auto& bitmap = root.add<pf::Text>("99", "Rockwell", 12);
  game::control(bitmap).isBitmapText = true;
  w.hook(bitmap);
  pf::TaskRef bitmapTimer = game::lightuptimer(bitmap);
  pf::Ref<pf::DisplayObject> fxRef(fx), glyphRef(glyph), bitmapRef(bitmap);

  testing::internal::CaptureStdout();
  w.gc().groupClean(root);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fxRef);
  EXPECT_FALSE(glyphRef);
  EXPECT_FALSE(bitmapRef);
  EXPECT_FALSE(fxTimer.active());     // the FXText group's own hooks ran
  EXPECT_TRUE(glyphTimer.active());   // its children's did not
  EXPECT_FALSE(bitmapTimer.active());
  // The glyph's timer was left running on purpose and still refers to this world.
  for (auto& t : w.timers) t.cancel();
}

TEST(GroupClean, HooksRunOnTheGroupItself) {
  CleanWorld w;
  auto& root = w.rt->stage().add<pf::Group>();
  w.hook(root);
  pf::TaskRef light = game::lightuptimer(root);
  // The group has no children, so any change seen below was made to the very object passed in.
  w.gc().groupClean(root);
  EXPECT_FALSE(light.active());
  EXPECT_FALSE(game::hasbutton(root));
  EXPECT_FALSE(game::lightuptimer(root).lock());
}

// ---------------------------------------------------------------- the probe

TEST(ConnectivityProbe, OpensAConnectionToTheConfiguredHost) {
  World w;
  int port = 0;
  int fd = testsupport::bindLoopback(port);
  // Listening is enough and nobody has to accept: the system completes the connection from the
  // backlog.
  ASSERT_EQ(::listen(fd, 4), 0);
  // The settings are changed in place between the two calls, so the probe has to read them anew
  // each time; a kept address would make the second call succeed.
  pf::NetworkSettings& s = w.rt->network().settings;
  s.probeHost = "127.0.0.1";
  s.probePort = port;
  EXPECT_TRUE(w.gc().testNetworkConnection());
  ::close(fd);
  s.probePort = testsupport::closedLoopbackPort();
  EXPECT_FALSE(w.gc().testNetworkConnection());
}

}  // namespace
