// Board animations: when the four held effects raise and lower the level's animation
// counter, what happens when their objects or their level go first, the idle motions and
// their timers, the falcon's sheet and flight, and the one-shot effects' own clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/gameconfig.h"
#include "app/keysound.h"
#include "level/fx/animate.h"
#include "level/fx/particles.h"
#include "platform/audio.h"
#include "world.h"

namespace {

using game::CandyPiece;

// Fixture for the tests below: a World with a cell list of its own, which the tests hand to
// effects that take a list and a cell number. Time moves only when a test steps or advances the
// runtime, so each stated time can be checked to within a frame. Tests that go through several
// cases make a new Board for each, so no count, timer or burst carries over.
struct Board : leveltest::World {
  game::CellList cells;

  Board() { cells.reset(4); }
  game::Animate& anim() { return game->animate(); }
  game::BoardConfig& config() { return level().returnboardconfig(); }
  int count() { return status().animationcount; }
  pf::Group& stage() { return rt->stage(); }

  // A piece standing straight on the stage with its main image.
  CandyPiece& loose(float x, float y, const std::string& id = "a") {
    // The stage owns the piece and the caller gets a reference. It is dangling once the piece has
    // been removed, so tests that outlive an object hold a pf::Ref instead.
    CandyPiece& p = stage().add<CandyPiece>();
    p.x = x;
    p.y = y;
    p.ctypeid = p.wastypeid = id;
    p.add<pf::Image>("movingimg/candy" + id + ".png", 32, 32);
    return p;
  }
  // A loose piece standing on cell n of the fixture's cell list.
  CandyPiece& oncell(int n, float x, float y) {
    CandyPiece& p = loose(x, y);
    // The position goes into the cell as well as the piece, because effects are given the list and
    // a number, not the piece. Cells that no test fills stay without a piece, which some tests
    // rely on.
    cells.at(n).candy = pf::Ref<CandyPiece>(p);
    cells.at(n).x = x;
    cells.at(n).y = y;
    return p;
  }
  // The images on the stage drawn from a file.
  std::vector<pf::Image*> images(const std::string& path) {
    // Looks at the stage's direct children only, so an image inside a group is not found. The
    // pointers are plain ones: take a pf::Ref before running time on if the effect may remove its
    // image.
    std::vector<pf::Image*> out;
    for (const auto& c : stage().children())
      if (auto* img = dynamic_cast<pf::Image*>(c.get()); img && img->path == path) out.push_back(img);
    return out;
  }
  // Runs to an absolute time since the fixture started.
  void until(double ms) { rt->advance(ms - rt->now()); }
  // Makes the config's device equal to the value it names as limited. Call it before starting the
  // effect under test.
  void limiteddevice() {
    game::AppConfig& c = game->gameconfig().getAppConfig();
    c.device = c.limitedanim;
  }
  // The systems of a pool are named by the pool and a number from 1 to kPoolSize inclusive, such
  // as berry1, berry2. One active system is enough for true.
  bool anyburst(const std::string& pool) {
    for (int i = 1; i <= game::Particles::kPoolSize; ++i)
      if (game->particles().system().isActive(pool + std::to_string(i))) return true;
    return false;
  }
};

// ---- the held effects ----

struct Held {
  const char* what;
  // Takes the board as an argument rather than capturing one, so the same case can be started on
  // any fresh Board.
  std::function<void(Board&)> start;
  // The two times stand close on either side of the release. For eggout they are 190 and 210, so a
  // hold of 200 ms passes, while one a few frames longer or shorter fails.
  double heldat;    // ms after the start: still held
  double freedat;   // ms after the start: released
};

// The list is static, so it is built on the first call and the reference stays valid for the rest
// of the program.
const std::vector<Held>& heldcases() {
  static const std::vector<Held> cases = {
      {"eggout: held while the star swells",
       [](Board& b) { b.anim().eggout(b.loose(100, 300), b.level().starbox(), b.config()); }, 190, 210},
      {"bloomflower: held for the whole bloom", [](Board& b) { b.anim().bloomflower(b.loose(100, 300), b.config()); },
       990, 1010},
      {"parrotin: held for the whole landing",
       [](Board& b) {
         CandyPiece& target = b.loose(200, 300);
         b.anim().parrotin(b.level().falconflightgroup(), target, target);
       },
       1490, 1510},
      {"movePest vanishing: held until it has gone",
       [](Board& b) {
         // Cell 2 is left without a piece: a vanishing pest goes nowhere, so the second cell
         // number does not need one.
         b.oncell(1, 100, 300);
         b.anim().movePest(b.cells, 1, 2, [] {}, true);
       },
       1490, 1510},
      // Four steps of 200, 750, 250 and 500 ms, each starting on the frame after the last.
      {"movePest jumping: held until it has landed",
       [](Board& b) {
         // The steps add up to 1700 ms. Three changes of step can each wait up to a frame of 16.7
         // ms, about 50 ms in all, which is why the release is looked for as late as 1780 and not
         // at 1710.
         b.oncell(1, 100, 300);
         b.oncell(2, 140, 300);
         b.anim().movePest(b.cells, 1, 2, [] {}, false);
       },
       1690, 1780},
      {"boingout: held until the spring lets go",
       [](Board& b) { b.anim().boingout(b.loose(100, 300), b.config()); }, 440, 460},
  };
  return cases;
}

// The counter is read right after the call, before a frame has run: the raise must be immediate,
// or a board could read as idle between the call and the next frame. The last reading, at 4000 ms,
// is long after every case's release, and a second lowering would show there as -1.
TEST(HeldEffects, RaiseTheCounterAtTheStartAndLowerItOnceOnTime) {
  for (const Held& k : heldcases()) {
    SCOPED_TRACE(k.what);
    Board b;
    ASSERT_EQ(b.count(), 0);
    k.start(b);
    EXPECT_EQ(b.count(), 1);
    b.until(k.heldat);
    EXPECT_EQ(b.count(), 1);
    b.until(k.freedat);
    EXPECT_EQ(b.count(), 0);
    b.until(4000);
    EXPECT_EQ(b.count(), 0) << "lowered only once";
  }
}

TEST(HeldEffects, UnheldEffectsNeverTouchTheCounter) {
  Board b;
  CandyPiece& p = b.oncell(1, 100, 300);
  b.anim().putstars(&p, "star", 50, 1);
  b.anim().showParticle(&p, "angeldust");
  b.anim().jellyout(b.level().tilesgroup(), 1);
  b.anim().popObject(&p, "movingimg/jelly.png", 33, 33);
  b.anim().cannonboom(p, b.config());
  b.anim().parrotout(b.level().falconflightgroup(), p, b.config(), 2);
  b.anim().animateworm(b.cells, b.config(), 1);
  // Read at several times and not just at the end, since an effect that raised the counter and
  // lowered it again would be back at 0 by then.
  for (double t : {0.0, 100.0, 600.0, 3000.0}) {
    b.until(t);
    EXPECT_EQ(b.count(), 0) << t;
  }
}

TEST(HeldEffects, ThePestsHoldIsOverBeforeItsActionRunsOnce) {
  for (const bool vanish : {false, true}) {
    SCOPED_TRACE(vanish ? "vanish" : "jump");
    Board b;
    CandyPiece& pest = b.oncell(1, 100, 300);
    b.oncell(2, 140, 260);
    // Each run of the action records the counter as it finds it. The size then tells how often the
    // action ran, and the entry whether the hold was already released, 0, or still on, 1.
    std::vector<int> seen;
    b.anim().movePest(b.cells, 1, 2, [&] { seen.push_back(b.count()); }, vanish);
    // Earlier than either form's end, about 1500 ms for vanishing and 1700 ms or a little more for
    // the jump.
    b.until(1400);
    EXPECT_TRUE(seen.empty());
    b.until(3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0);
    if (vanish) {
      EXPECT_FLOAT_EQ(pest.alpha, 0);
      EXPECT_FLOAT_EQ(pest.xScale, 3);
    } else {
      // On the landing cell's place, at rest, after four turns in all.
      EXPECT_FLOAT_EQ(pest.x, 140);
      EXPECT_FLOAT_EQ(pest.y, 260);
      EXPECT_FLOAT_EQ(pest.xScale, 1);
      EXPECT_FLOAT_EQ(pest.rotation, 1440);
    }
  }
}

TEST(HeldEffects, AStarStillFliesToItsBoxAfterTheHoldAndThenGoes) {
  Board b;
  pf::Group& box = b.stage().add<pf::Group>();
  box.x = 250;
  box.y = 20;
  CandyPiece& p = b.loose(100, 300, "c");
  // The star's image follows from the piece's type: "c" gives eggc.png.
  b.anim().eggout(p, &box, b.config());
  std::vector<pf::Image*> star = b.images("movingimg/eggc.png");
  ASSERT_EQ(star.size(), 1u);
  // The star removes itself at the end of its flight. The reference then reads false, where the
  // plain pointer would be left dangling.
  pf::Ref<pf::Image> ref(star[0]);
  EXPECT_FLOAT_EQ(ref->x, 100);
  b.until(230);
  EXPECT_EQ(b.count(), 0);  // a refill may start while the star flies
  EXPECT_FLOAT_EQ(ref->xScale, 1.5f);
  b.until(1230);
  EXPECT_NEAR(ref->x, 250, 10);
  EXPECT_FLOAT_EQ(ref->y, 20);
  EXPECT_FLOAT_EQ(ref->rotation, 720);
  b.until(1800);
  EXPECT_FALSE(ref);
  // Its two ray bursts end on their own.
  b.until(2500);
  EXPECT_TRUE(b.images("effects/rays.png").empty());
  EXPECT_EQ(b.rt->runningTransitions(), 0u);
}

TEST(HeldEffects, ABloomAlwaysEndsAndAsksForAPopThatDoesNotExist) {
  Board b;
  b.game->particles().system();  // the pools exist
  CandyPiece& bear = b.loose(100, 300, "d");
  const int before = b.stage().numChildren();
  b.anim().bloomflower(bear, b.config());
  bear.removeSelf();  // the caller removes the piece right after the call
  // Children are numbered from 1, and before counts the bear. The bloom went in at before + 1 and
  // moved down one place when the bear was removed, so it now stands at before.
  auto* bloom = dynamic_cast<pf::Group*>(b.stage().child(before));
  ASSERT_NE(bloom, nullptr);
  ASSERT_EQ(bloom->numChildren(), 2);
  // The two pictures of the bloom come from the piece's type with "b" and "bb" added, so "d" gives
  // candydb and candydbb. The second starts fully transparent.
  EXPECT_EQ(static_cast<pf::Image*>(bloom->child(1))->path, "movingimg/candydb.png");
  EXPECT_EQ(static_cast<pf::Image*>(bloom->child(2))->path, "movingimg/candydbb.png");
  EXPECT_FLOAT_EQ(bloom->child(2)->alpha, 0);
  pf::Ref<pf::Group> ref(bloom);
  b.until(1010);
  EXPECT_FALSE(ref);
  EXPECT_EQ(b.count(), 0);
}

// An effect that outlives its level ends on the level now running.
TEST(HeldEffects, AnEffectOutlivingItsLevelLowersTheNewLevelsCounter) {
  Board b;
  b.anim().eggout(b.loose(100, 300), b.level().starbox(), b.config());
  b.until(100);
  // The star is half way through its hold of 200 ms. The counter goes from 1 to 0 with the
  // teardown, and to -1 when the hold ends on it.
  b.level().free();
  EXPECT_EQ(b.count(), 0);
  b.until(250);
  EXPECT_EQ(b.count(), -1);  // reads as idle; the next move start clears it
}

// A move start clears the counter together with what the effect raised: when the effect
// ends after it, the move's own count stays whole, or the board would read idle while the
// move's last piece still moves.
TEST(HeldEffects, AnEffectEndingAfterAMoveStartTakesNothingFromTheMove) {
  struct Case {
    const char* what;
    std::function<void(Board&)> before;  // what happens while the bloom runs, before the move
  };
  const std::vector<Case> cases = {
      {"its level torn down, the next level's move started", [](Board& b) { b.level().free(); }},
      // A count left below 0 reads as idle, so a move can start while the bloom runs.
      {"a move started in its own level", [](Board& b) { b.level().updateanimation(-1); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Board b;
    b.anim().bloomflower(b.loose(100, 300, "d"), b.config());
    b.until(300);
    k.before(b);
    // In both cases the counter reads 1 with the bloom, 0 after the step before the move, 0 after
    // the move start and 1 with the move's own raise. The bloom ends near 1000 ms, and by 1100
    // that 1 must still be there.
    b.level().startmove(b.loose(200, 300), "left");
    ASSERT_EQ(b.count(), 0);
    b.level().updateanimation(1);  // the move's removal, still running when the bloom ends
    b.until(1100);
    EXPECT_EQ(b.count(), 1);
  }
}

TEST(HeldEffects, AJumpWhosePieceTheTeardownTookEndsWithoutFurtherEffect) {
  Board b;
  b.oncell(1, 100, 300).add<pf::Image>("movingimg/pestframe2.png", 35, 35);
  b.oncell(2, 140, 300);
  int done = 0;
  b.anim().movePest(b.cells, 1, 2, [&] { ++done; }, false);
  // Inside the jump's second step, which runs from about 200 to 950 ms, so there are running
  // transitions for the clean-up to meet.
  b.until(500);
  b.game->gameconfig().groupClean(*b.cells.at(1).candy);
  b.level().free();
  b.until(3000);
  EXPECT_EQ(done, 0);
  // A late lowering after the teardown would show here as -1, and in play it would be taken from
  // the next level's count.
  EXPECT_EQ(b.count(), 0);
}

// Nothing in play removes a held effect's object, but should anything do so the board
// must not stay held for good.
TEST(HeldEffects, AHeldEffectWhoseObjectGoesDuringItsLevelStillLetsGo) {
  Board b;
  CandyPiece& pest = b.oncell(1, 100, 300);
  b.oncell(2, 140, 300);
  int done = 0;
  b.anim().movePest(b.cells, 1, 2, [&] { ++done; }, false);
  b.until(500);
  EXPECT_EQ(b.count(), 1);
  pest.removeSelf();
  // The hold is given up soon after the piece has gone, not at the jump's usual end past 1700 ms.
  // The action is dropped with it, as done stays 0.
  b.until(600);
  EXPECT_EQ(b.count(), 0);
  b.until(3000);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(b.count(), 0);
}

// ---- the falcon ----

TEST(Falcon, TheSheetIsBuiltForFalconLevelsOnlyAndMatchesItsImage) {
  Board b;
  game::LevelStatus s;
  s.parrotcount = 0;
  b.anim().preload(s, b.config());
  EXPECT_FALSE(b.anim().falconsheet());
  s.parrotcount = 2;
  b.anim().preload(s, b.config());
  ASSERT_TRUE(b.anim().falconsheet());
  const pf::ImageSheet& sheet = *b.anim().falconsheet();
  EXPECT_EQ(sheet.path, "movingimg/parrotsheet.png");
  EXPECT_EQ(sheet.numFrames, 4);
  // The frame is 10 larger than the board's cell each way, so the expected size follows the config
  // instead of being written out here.
  EXPECT_EQ(sheet.frameWidth, b.config().cwidth + 10);
  EXPECT_EQ(sheet.frameHeight, b.config().cheight + 10);
  // The asset is one row of exactly those frames.
  const pf::Point size = b.rt->imageSize(sheet.path, pf::BaseDir::Resource);
  EXPECT_EQ(size.x, 4.0f * static_cast<float>(sheet.frameWidth));
  EXPECT_EQ(size.y, static_cast<float>(sheet.frameHeight));
  // Giving up the sheet also means no more birds: createparrot returns null without one, so its
  // callers have to check.
  b.anim().free();
  EXPECT_FALSE(b.anim().falconsheet());
  EXPECT_EQ(b.anim().createparrot(b.stage()), nullptr);
}

TEST(Falcon, TheSpriteFlapsThroughItsFourFramesIn300Ms) {
  Board b;
  game::LevelStatus s;
  s.parrotcount = 1;
  b.anim().preload(s, b.config());
  pf::Sprite* bird = b.anim().createparrot(b.stage());
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->sequence(), "parrot");
  EXPECT_FLOAT_EQ(bird->width(), 42);
  bird->play();
  b.rt->step();
  std::vector<int> frames;
  const double t0 = b.rt->now();
  // Four frames in 300 ms are 75 ms each. The samples lie 10 ms after each change, at 10 + 75 k,
  // so a small shift in timing does not pick the wrong frame; 310 is already in the second round
  // and reads frame 1 again.
  for (double t : {10.0, 85.0, 160.0, 235.0, 310.0, 385.0}) {
    b.until(t0 + t);
    frames.push_back(bird->sheetFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

// A Board made ready for flights, with the sounds and the falcon's sheet loaded before the test
// starts one.
struct Flight : Board {
  game::FalconFlightGroup& flight() { return *level().falconflightgroup(); }
  Flight() {
    game->keysound().preloadDefaults();
    game::LevelStatus s;
    // The count of 1 matters: with 0 preload builds no sheet, and createparrot would have no bird
    // to give.
    s.parrotcount = 1;
    anim().preload(s, config());
  }
  // Searches the whole list of calls without regard to time. A sound's stop is therefore asked for
  // twice, before the landing, where it must be missing, and after it.
  bool audiocall(const std::string& op, int channel) {
    for (const pf::AudioCall& c : rt->audio().calls())
      if (c.op == op && c.channel == channel) return true;
    return false;
  }
};

TEST(Falcon, RisesOverItsPieceThenLandsOnTheNewOneAndShowsTheFace) {
  Flight f;
  CandyPiece& from = f.loose(100, 300);
  f.flight().animating = true;
  f.anim().parrotout(&f.flight(), from, f.config(), 1);
  ASSERT_EQ(f.flight().numChildren(), 2);
  // The shadow is the first child and the bird the second, so the bird is drawn over its shadow.
  auto* shadow = dynamic_cast<pf::Image*>(f.flight().child(1));
  auto* bird = dynamic_cast<pf::Sprite*>(f.flight().child(2));
  ASSERT_TRUE(shadow && bird);
  EXPECT_EQ(shadow->path, "movingimg/parrotshadow.png");
  EXPECT_FLOAT_EQ(shadow->alpha, 0.5f);
  EXPECT_TRUE(bird->isPlaying());
  EXPECT_TRUE(f.audiocall("play", game::Keysound::kParrotChannel));
  f.until(520);
  // The group's own origin in stage coordinates, whatever group it lies in. It has risen 40 above
  // the piece, from 300 to 260.
  pf::Point at = f.flight().localToContent(0, 0);
  EXPECT_FLOAT_EQ(at.x, 100);
  EXPECT_FLOAT_EQ(at.y, 260);
  EXPECT_FLOAT_EQ(f.flight().xScale, 3);
  f.until(2000);  // it hovers

  CandyPiece& to = f.loose(200, 150);
  // The face starts hidden on the target piece, and the landing shows it. Until then the flying
  // bird is what the player sees.
  pf::Image& face = to.add<pf::Image>("movingimg/parrotface4.png", 32, 32);
  face.isVisible = false;
  const double t0 = f.rt->now();
  f.anim().parrotin(&f.flight(), to, to);
  f.until(t0 + 1490);
  EXPECT_FALSE(face.isVisible);
  EXPECT_TRUE(f.flight().animating);
  EXPECT_FALSE(f.audiocall("stop", game::Keysound::kParrotChannel));
  f.until(t0 + 1510);
  EXPECT_TRUE(face.isVisible);
  EXPECT_FALSE(f.flight().animating);
  EXPECT_EQ(f.flight().numChildren(), 0);
  EXPECT_TRUE(f.audiocall("stop", game::Keysound::kParrotChannel));
  at = f.flight().localToContent(0, 0);
  EXPECT_FLOAT_EQ(at.x, 200);
  EXPECT_FLOAT_EQ(at.y, 150);
  EXPECT_EQ(f.count(), 0);
}

TEST(Falcon, TheLastSkipLeavesOverTheTopAndTakesTheFlightGroup) {
  Flight f;
  // With a last argument of 0 the flight group removes itself after about 2000 ms, so it is
  // watched through a reference.
  pf::Ref<game::FalconFlightGroup> ref(f.flight());
  f.anim().parrotout(&f.flight(), f.loose(100, 300), f.config(), 0);
  EXPECT_FLOAT_EQ(ref->xScale, 2);
  f.until(1900);
  ASSERT_TRUE(ref);
  f.until(2020);
  EXPECT_FALSE(ref);
  EXPECT_EQ(f.count(), 0);
}

TEST(Falcon, OnTheLimitedDeviceTheFalconStillLandsWithoutItsBurst) {
  Flight f;
  f.limiteddevice();
  CandyPiece& to = f.loose(200, 150);
  to.add<pf::Image>("movingimg/parrotface4.png", 32, 32).isVisible = false;
  f.anim().parrotout(&f.flight(), f.loose(100, 300), f.config(), 1);
  f.until(600);
  f.anim().parrotin(&f.flight(), to, to);
  // The landing starts at 600 ms and lasts 1500, so it ends near 2100 and is over here.
  f.until(2200);
  // Child 1 is the piece's main image, added by loose(), and child 2 is the face.
  EXPECT_TRUE(to.child(2)->isVisible);
  EXPECT_FALSE(f.anyburst("berry"));
  EXPECT_EQ(f.count(), 0);
}

// ---- bursts ----

TEST(Putstars, EachKindDrawsItsImageAndEveryStyleCleansUpAfterItself) {
  // Kinds may share an image, as snow and snowjelly do, and a kind that is not known, such as
  // "nonsense", falls back to the coloured stars.
  const struct {
    const char* kind;
    const char* image;
  } kinds[] = {{"snow", "effects/snow.png"},       {"ray", "effects/rays.png"},
               {"snowjelly", "effects/snow.png"},  {"smoke", "effects/smoke.png"},
               {"fireball1", "effects/fireball3.png"}, {"feathers", "effects/feathers.png"},
               {"star", "effects/colored_stars.png"},  {"", "effects/colored_stars.png"},
               {"nonsense", "effects/colored_stars.png"}};
  for (const auto& k : kinds) {
    for (const int style : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "kind \"" << k.kind << "\" style " << style);
      Board b;
      CandyPiece& p = b.loose(120, 200);
      const int before = b.stage().numChildren();
      b.anim().putstars(&p, k.kind, 64, style);
      ASSERT_EQ(b.stage().numChildren(), before + 1);
      auto* img = dynamic_cast<pf::Image*>(b.stage().child(before + 1));
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->path, k.image);
      EXPECT_FLOAT_EQ(img->width(), 64);
      EXPECT_FLOAT_EQ(img->alpha, 0.01f);
      // Compares two truths: the dark tint must be there for snowjelly and absent for every other
      // kind. It is what tells snowjelly from snow, whose image is the same.
      EXPECT_EQ(img->fill->color == (pf::Color{0.19f, 0.19f, 0.19f, 1}), std::string(k.kind) == "snowjelly");
      pf::Ref<pf::Image> ref(img);
      // The second phase of styles 0 and 1 lasts 301 to 800 ms.
      b.until(style == 2 ? 2480 : 590);
      ASSERT_TRUE(ref) << "still fading";
      b.until(style == 2 ? 2560 : 1160);
      EXPECT_FALSE(ref);
      EXPECT_EQ(b.stage().numChildren(), before);
      EXPECT_EQ(b.rt->runningTransitions(), 0u);
    }
  }
}

TEST(Putstars, TheStylesRiseAndLiftFromTheStartPoint) {
  struct Case {
    int style;
    float starty, midy, endy, endscale;
  };
  // The piece stands at y 200, and y grows downwards. Style 2 starts a little below it at 205,
  // sinks to 250 in its first phase and then climbs to 170, while growing to three times its size.
  for (const Case& k : {Case{0, 200, 200, 200, 1}, Case{1, 200, 200, 150, 2}, Case{2, 205, 250, 170, 3}}) {
    SCOPED_TRACE(k.style);
    Board b;
    CandyPiece& p = b.loose(120, 200);
    b.anim().putstars(&p, "smoke", 75, k.style);
    pf::Image* img = b.images("effects/smoke.png").at(0);
    pf::Ref<pf::Image> ref(img);
    EXPECT_FLOAT_EQ(img->y, k.starty);
    // Style 0 starts upright and the other two start turned.
    EXPECT_EQ(img->rotation == 0, k.style == 0);
    b.until(k.style == 2 ? 510 : 310);
    EXPECT_FLOAT_EQ(img->y, k.midy);
    EXPECT_FLOAT_EQ(img->xScale, 1.5f);
    EXPECT_FLOAT_EQ(img->alpha, 1);
    // Just before the end of the longest second phase.
    b.until(k.style == 2 ? 2490 : 1090);
    // The reference is asked first because the image may have removed itself: a second phase of
    // styles 0 and 1 can be as short as 301 ms and be over long before 1090.
    if (ref && k.style == 2) {
      EXPECT_NEAR(img->y, k.endy, 1);
      EXPECT_NEAR(img->xScale, k.endscale, 0.05);
    }
  }
}

TEST(Putstars, NoAnchorNoBurst) {
  Board b;
  const int before = b.stage().numChildren();
  // Without an anchor there is no place for a burst, and both calls return without adding anything
  // to the stage.
  b.anim().putstars(nullptr, "star", 50);
  b.anim().showParticle(nullptr, "powerup");
  EXPECT_EQ(b.stage().numChildren(), before);
  EXPECT_FALSE(b.anyburst("powerup"));
}

TEST(ShowParticle, BurstsAtTheAnchorExceptOnTheLimitedDevice) {
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "limited" : "full");
    Board b;
    if (limited) b.limiteddevice();
    b.anim().showParticle(&b.loose(100, 200), "angeldust");
    EXPECT_EQ(b.anyburst("angeldust"), !limited);
  }
}

// ---- jelly and scarab ----

TEST(Jellyout, ABlobPopsFromTheTileAndFallsAway) {
  Board b;
  pf::Group& tiles = b.stage().add<pf::Group>();
  tiles.x = 20;
  for (int i = 1; i <= 3; ++i) {
    pf::Group& tile = tiles.add<pf::Group>();
    tile.x = 40.0f * static_cast<float>(i);
    tile.y = 300;
    tile.add<pf::Image>("movingimg/jelly2.png", 34, 34);
  }
  b.anim().jellyout(&tiles, 2);
  b.anim().jellyout(&tiles, 9);  // no such tile
  b.anim().jellyout(nullptr, 1);
  std::vector<pf::Image*> blob = b.images("movingimg/jelly.png");
  ASSERT_EQ(blob.size(), 1u);
  pf::Ref<pf::Image> ref(blob[0]);
  // The blob lies on the stage, not in the tiles' group, so its place is the sum of both: 20 for
  // the group and 2 * 40 for the second tile give 100.
  EXPECT_FLOAT_EQ(ref->x, 100);
  EXPECT_FLOAT_EQ(ref->y, 300);
  b.until(310);
  EXPECT_FLOAT_EQ(ref->xScale, 1.2f);
  // The blob is thrown to either side by a varying amount, so only the limit of 49 can be checked.
  EXPECT_LE(std::abs(ref->x - 100), 49);
  b.until(780);
  EXPECT_GT(ref->y, 480);  // below the screen
  b.until(840);
  EXPECT_FALSE(ref);
}

TEST(Animateworm, TheScarabSpiralsOffTheTopAndCleansUp) {
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "limited" : "full");
    Board b;
    if (limited) b.limiteddevice();
    CandyPiece& scarab = b.oncell(3, 150, 300);
    // Counted before the flight starts, so that the check at the end shows the flight's own timer
    // has stopped and leaves timers of the rest of the game out of it.
    const std::size_t timers = b.rt->runningTimers();
    b.anim().animateworm(b.cells, b.config(), 3);
    // The piece itself is hidden at once, and separate images of the scarab and its shadow make
    // the flight.
    EXPECT_FALSE(scarab.isVisible);
    EXPECT_EQ(b.anyburst("angeldust"), !limited);
    std::vector<pf::Image*> fly = b.images("movingimg/scarabfly.png");
    std::vector<pf::Image*> shade = b.images("movingimg/scarabshadow.png");
    ASSERT_EQ(fly.size(), 1u);
    ASSERT_EQ(shade.size(), 1u);
    pf::Ref<pf::Image> s(fly[0]), sh(shade[0]);
    EXPECT_FLOAT_EQ(sh->alpha, 0.2f);
    EXPECT_LT(b.stage().indexOf(*sh), b.stage().indexOf(*s));
    EXPECT_FLOAT_EQ(s->width(), 42);
    // From its first step on it rises, growing, with its shadow offset below right of it.
    b.rt->step();
    float lasty = s->y;
    for (int frame = 1; frame < 10; ++frame) {
      b.rt->step();
      // The path is a spiral, so from one frame to the next the scarab may sink a little, by less
      // than 1.
      EXPECT_LT(s->y, lasty + 1);
      lasty = s->y;
    }
    EXPECT_NEAR(s->xScale, 1.4f, 1e-4);
    EXPECT_NEAR(sh->xScale, 1.7f, 1e-4);
    EXPECT_NEAR(sh->x - s->x, 28, 1e-3);
    b.until(3000);
    EXPECT_FALSE(s);
    EXPECT_FALSE(sh);
    EXPECT_EQ(b.rt->runningTimers(), timers);
  }
}

TEST(Animateworm, AHiddenScarabDoesNothing) {
  Board b;
  // A flight hides its piece when it starts, so this is also why a second call on the same cell
  // adds no second scarab.
  b.oncell(3, 150, 300).isVisible = false;
  const int before = b.stage().numChildren();
  b.anim().animateworm(b.cells, b.config(), 3);
  b.anim().animateworm(b.cells, b.config(), 4);  // no piece
  b.anim().animateworm(b.cells, b.config(), 99);
  EXPECT_EQ(b.stage().numChildren(), before);
}

// ---- idle motions ----

struct Motion {
  const char* what;
  // The second argument is what moves and the third is the holder, on which the motion's timer is
  // kept.
  std::function<void(game::Animate&, pf::DisplayObject&, pf::DisplayObject&)> start;
  double firstfire;  // ms after the start of the first firing (on the first frame at or after it)
  double every;      // ms between firings
  // The property the motion moves, and what it must read after firing n at time t.
  std::function<float(const pf::DisplayObject&)> moved;
  // Here n counts firings from 1, and t is the runtime's clock, not the time since the start. The
  // sways follow that clock: at t = 200 a waddle of 12 stands at sin(0.5) * 12, about 5.75,
  // whenever it was started.
  std::function<void(const pf::DisplayObject&, int n, double t)> check;
};

constexpr double kFrameMs = 1000.0 / 60;

TEST(IdleMotions, TickAtTheirRateUntilTheHolderIsCleaned) {
  const float x0 = 100, y0 = 50;
  auto rotation = [](const pf::DisplayObject& o) { return o.rotation.get(); };
  auto xof = [](const pf::DisplayObject& o) { return o.x.get(); };
  const std::vector<Motion> motions = {
      {"waddle", [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.waddle(o, h); }, 200, 200,
       rotation,
       [](const pf::DisplayObject& o, int, double t) { EXPECT_NEAR(o.rotation, std::sin(t / 400) * 12, 1e-3); }},
      {"waddle 10", [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.waddle(o, h, 10); }, 200,
       200, rotation,
       [](const pf::DisplayObject& o, int, double t) { EXPECT_NEAR(o.rotation, std::sin(t / 400) * 10, 1e-3); }},
      {"spin 8 every 200 with the pulse",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.spin(o, h, 8, 200, true); }, 200, 200,
       rotation,
       [](const pf::DisplayObject& o, int n, double t) {
         EXPECT_FLOAT_EQ(o.rotation, 8.0f * static_cast<float>(n));
         // The pulse keeps the alpha between 0.4 and 0.6. Without it the alpha is left at 1, as
         // the next motion checks.
         EXPECT_NEAR(o.alpha, 0.5 + 0.1 * std::cos(2 * t / 1000), 1e-4);
       }},
      // Every 10 ms is at most once a frame.
      {"spin 1 every 10", [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.spin(o, h, 1, 10); },
       10, kFrameMs, rotation,
       [](const pf::DisplayObject& o, int n, double) {
         EXPECT_FLOAT_EQ(o.rotation, static_cast<float>(n));
         EXPECT_FLOAT_EQ(o.alpha, 1);
       }},
      // An interval that is missing ticks at the idle rate, not on every frame.
      {"spin without an interval",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.spin(o, h, 5, std::nullopt); }, 200, 200,
       rotation,
       [](const pf::DisplayObject& o, int n, double) { EXPECT_FLOAT_EQ(o.rotation, 5.0f * static_cast<float>(n)); }},
      {"spin with interval 0",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.spin(o, h, 5, 0.0); }, 200, 200,
       rotation,
       [](const pf::DisplayObject& o, int n, double) { EXPECT_FLOAT_EQ(o.rotation, 5.0f * static_cast<float>(n)); }},
      {"backforth at once",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.backforth(o, h, 12, 0); }, 200, 200, xof,
       [x0](const pf::DisplayObject& o, int, double t) { EXPECT_NEAR(o.x, x0 + std::sin(t / 400) * 12, 1e-3); }},
      // The pest gauge's bubbles: sway by 1, starting after 1 ms (on the first frame).
      {"backforth after 1 ms",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.backforth(o, h, 1, 1); }, kFrameMs + 200,
       200, xof, [x0](const pf::DisplayObject& o, int, double t) { EXPECT_NEAR(o.x, x0 + std::sin(t / 400), 1e-3); }},
      {"updown after 290 ms",
       [](game::Animate& a, pf::DisplayObject& o, pf::DisplayObject& h) { a.updown(o, h, 6, 290); }, 290 + 200, 200, [](const pf::DisplayObject& o) { return o.y.get(); },
       [y0](const pf::DisplayObject& o, int, double t) { EXPECT_NEAR(o.y, y0 + std::sin(t / 400) * 6, 1e-3); }},
  };
  for (const Motion& m : motions) {
    SCOPED_TRACE(m.what);
    Board b;
    pf::Group& holder = b.stage().add<pf::Group>();
    pf::Image& obj = holder.add<pf::Image>("movingimg/orb2.png", 30, 30);
    obj.x = x0;
    obj.y = y0;
    const double t0 = b.rt->now();
    m.start(b.anim(), obj, holder);
    EXPECT_TRUE(game::lightuptimer(holder).active());
    // Frame by frame: every change of the moved property is one firing.
    std::vector<double> fired;
    float last = m.moved(obj);
    while (b.rt->now() - t0 < 1300) {
      b.rt->step();
      // A firing is noticed by the change it makes, so a motion added to the list must give a new
      // value each time it fires.
      if (m.moved(obj) == last) continue;
      last = m.moved(obj);
      fired.push_back(b.rt->now() - t0);
      m.check(obj, static_cast<int>(fired.size()), b.rt->now());
    }
    ASSERT_GE(fired.size(), 3u);
    // The small allowance is for rounding in the summed frame times. Timers fire on frames, so the
    // first firing may come up to one frame late but not early.
    EXPECT_GE(fired[0], m.firstfire - 1e-6);
    EXPECT_LT(fired[0], m.firstfire + kFrameMs);
    for (std::size_t i = 1; i < fired.size(); ++i) { EXPECT_NEAR(fired[i] - fired[i - 1], m.every, kFrameMs) << i; }
    // The holder's clean-up ends the motion; nothing moves afterwards.
    b.game->gameconfig().groupClean(holder);
    EXPECT_FALSE(game::lightuptimer(holder).active());
    // The count is taken right after the clean-up, which must have stopped the timer by itself and
    // not left it to find its object gone at a later tick.
    const std::size_t timers = b.rt->runningTimers();
    b.until(3000);
    EXPECT_EQ(b.rt->runningTimers(), timers);
  }
}

TEST(IdleMotions, TheHoldersClearedTimerIsStoppedToo) {
  Board b;
  pf::Group& holder = b.stage().add<pf::Group>();
  pf::Image& obj = holder.add<pf::Image>("movingimg/orb2.png", 30, 30);
  b.anim().spin(obj, holder, 8, 200, false);
  b.until(450);
  // By 450 ms the timer has fired at about 200 and 400, and two turns of 8 make 16.
  EXPECT_FLOAT_EQ(obj.rotation, 16);
  game::lightuptimer(holder).cancel();  // as the level's teardown does
  b.until(2000);
  EXPECT_FLOAT_EQ(obj.rotation, 16);
}

TEST(IdleMotions, ASwayWhoseHolderGoesDuringItsDelayNeverStarts) {
  Board b;
  pf::Group& holder = b.stage().add<pf::Group>();
  // The image stands on the stage and not in the holder, so it outlives the holder's clean-up and
  // its x can still be read.
  pf::Image& obj = b.stage().add<pf::Image>("movingimg/pestbubbles.png", 22, 8);
  obj.x = 60;
  const std::size_t timers = b.rt->runningTimers();
  b.anim().backforth(obj, holder, 12, 500);
  b.until(200);
  b.game->gameconfig().groupClean(holder);
  b.until(2000);
  EXPECT_FLOAT_EQ(obj.x, 60);
  EXPECT_EQ(b.rt->runningTimers(), timers);
}

TEST(IdleMotions, AHolderCarriesOneMotionAndAGoneObjectStopsItsTimer) {
  Board b;
  pf::Group& holder = b.stage().add<pf::Group>();
  pf::Image& obj = holder.add<pf::Image>("movingimg/orb2.png", 30, 30);
  const std::size_t timers = b.rt->runningTimers();
  b.anim().spin(obj, holder, 10, 200, false);
  b.anim().spin(obj, holder, 1, 200, false);  // replaces the first
  b.until(1010);
  // Five firings of 1 by 1010 ms. Had the first spin gone on as well, the rotation would be 55 and
  // there would be one more timer.
  EXPECT_FLOAT_EQ(obj.rotation, 5);
  EXPECT_EQ(b.rt->runningTimers(), timers + 1);
  obj.removeSelf();
  // Long enough for the tick after the removal, due at about 1200 ms, at which the timer finds its
  // object gone and ends.
  b.until(1300);
  EXPECT_EQ(b.rt->runningTimers(), timers);
}

// ---- lightning goes through to the effects module ----

TEST(Lightning, TheAnimationsHandLightningToTheEffectsModule) {
  Board b;
  for (const char* kind : {"point", "wrap", "wrapone", "lineh", "linev"})
    EXPECT_EQ(b.anim().canlightning(kind), std::string(kind) == "point") << kind;
  pf::Group& group = b.stage().add<pf::Group>();
  CandyPiece& from = b.loose(50, 100);
  CandyPiece& to = b.loose(250, 400);
  // The caller owns the list, and the lightning puts its timer there, so whoever holds the list
  // can stop it.
  pf::TimerList timers;
  b.anim().dolightning(group, from, to, "point", timers, b.config(), nullptr, nullptr);
  EXPECT_EQ(timers.size(), 1u);
  b.until(300);
  EXPECT_EQ(group.numChildren(), 160);
  const int before = b.stage().numChildren();
  b.anim().dolightninglines(1, "lineh", timers, b.config(), nullptr, nullptr);
  EXPECT_EQ(b.stage().numChildren(), before + 1);
  EXPECT_EQ(b.count(), 0);
}

// ---- the earlier screens' effects ----

TEST(EarlierEffects, EachRunsAndLeavesNothingBehind) {
  Board b;
  CandyPiece& p = b.loose(100, 300, "b");
  const int stagebefore = b.stage().numChildren();
  const int piecebefore = p.numChildren();
  b.anim().cannonboom(p, b.config());
  b.anim().popObject(&p, "effects/ball.png", 15, 15);
  b.anim().popObject(nullptr, "effects/ball.png", 15, 15);
  b.anim().spiral(p, b.config());
  // One child more, from spiral alone: the pops and the cannon's burst do not become children of
  // the piece.
  EXPECT_EQ(p.numChildren(), piecebefore + 1);
  EXPECT_FALSE(p.child(piecebefore + 1)->fill->color == pf::Color{});  // tinted
  CandyPiece& q = b.loose(200, 300);
  b.anim().spiderlegs(q, b.config());
  auto* legs = dynamic_cast<pf::Group*>(q.child(q.numChildren()));
  ASSERT_NE(legs, nullptr);
  EXPECT_EQ(legs->numChildren(), 8);
  pf::Group& box = b.stage().add<pf::Group>();
  b.anim().lightaroundbox(box, b.config());
  auto* dots = dynamic_cast<pf::Group*>(box.child(1));
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->numChildren(), 5);
  pf::Sprite& pirate = b.anim().pirate(b.stage(), 32, 32);
  EXPECT_EQ(pirate.sequence(), "pirate");
  EXPECT_TRUE(pirate.isPlaying());
  pf::Group& strip = b.anim().createParallax(b.stage(), "skins/checked.png", 100, 20);
  EXPECT_EQ(strip.numChildren(), 2);
  b.anim().doparallax(strip, 30);
  EXPECT_FLOAT_EQ(strip.x, -30);
  // Each call moves the strip 30 to the left: -60, -90, then -120. That is past one copy's width
  // of 100, which is added back to give -20, and the second copy hides the jump.
  for (int i = 0; i < 3; ++i) b.anim().doparallax(strip, 30);
  EXPECT_FLOAT_EQ(strip.x, -20);  // wrapped round by one copy's width
  b.until(2000);
  // The one-shot images are gone; the idle overlays stay with their pieces.
  EXPECT_EQ(b.stage().numChildren(), stagebefore + 4);  // q, box, pirate, strip
  EXPECT_EQ(b.rt->runningTransitions(), 0u);
  // The overlays on the pieces and the box run until their holder is cleaned, so the test ends
  // them here itself.
  b.game->gameconfig().groupClean(p);
  b.game->gameconfig().groupClean(q);
  b.game->gameconfig().groupClean(box);
  EXPECT_EQ(b.count(), 0);
}

}  // namespace
