// The sound catalogue: the effect budget, channels, pitch rules, the music and the toggles.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/keysound.h"
#include "level/play/level.h"
#include "platform/audio.h"
#include "world.h"

using apptest::World;
using game::Keysound;

namespace {

struct SoundWorld : World {
  using World::World;
  // A game whose catalogue is loaded for a device model, the calls so far forgotten.
  explicit SoundWorld(const std::string& model, bool preload = true)
      : World([&](pf::RuntimeOptions& o) { o.model = model; }) {
    // The device is set before the clips are loaded, because it decides which ambience is loaded:
    // the first or, on a limited device, the second.
    cfg().device = rt->system().model();
    if (preload) ks().preloadDefaults();
    audio().clearCalls();
  }
  Keysound& ks() { return game->keysound(); }
  pf::Audio& audio() { return rt->audio(); }
  // Calls made to the audio layer since the last look.
  std::vector<pf::AudioCall> fresh() {
    // Looking also clears, so each look covers only the calls since the last one. Some tests call
    // it just to drop what came before.
    auto c = audio().calls();
    audio().clearCalls();
    return c;
  }
};

// Keeps the order of the calls, so the first and last entries can be checked by position.
std::vector<pf::AudioCall> ofOp(const std::vector<pf::AudioCall>& calls, const std::string& op) {
  std::vector<pf::AudioCall> out;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](auto& c) { return c.op == op; });
  return out;
}

TEST(Keysound, PreloadLoadsEveryClipAndReservesThreeChannels) {
  // Preloading is left out of the constructor here, as it would clear the very load calls to be
  // counted.
  SoundWorld w("", false);
  w.ks().preloadDefaults();
  auto calls = w.fresh();
  auto loads = ofOp(calls, "load");
  ASSERT_EQ(loads.size(), 44u);  // the ambience and 43 effects
  EXPECT_EQ(loads.front().clip, "sndfx/ambience1.mp3");
  EXPECT_EQ(loads.back().clip, "sndfx/pestland.mp3");
  EXPECT_EQ(calls.back().op, "reserve");
  EXPECT_EQ(w.audio().reservedChannels(), 3);
  for (const char* name : {"select", "swap", "match5", "netout2", "flush", "parrotfly"})
    EXPECT_NE(w.ks().clip(name), nullptr) << name;
}

TEST(Keysound, BudgetLetsOneMoreThanMaxchannelsPlay) {
  SoundWorld w("");
  ASSERT_EQ(w.cfg().maxchannels, 20);
  // The count is compared before it is raised: the 21st call finds 20, which is not above
  // maxchannels, so it plays and leaves 21.
  for (int i = 0; i < 21; ++i) w.ks().swap();
  EXPECT_EQ(w.cfg().numchannels, 21);
  EXPECT_EQ(ofOp(w.fresh(), "play").size(), 21u);

  w.ks().swap();  // 21 playing is above the budget: skipped
  EXPECT_EQ(w.cfg().numchannels, 21);
  EXPECT_TRUE(ofOp(w.fresh(), "play").empty());

  // A stopped effect counts down like one that ends, and makes room again.
  w.audio().stop(4);
  // Stopping only queues the effect's completion; the count falls when the next step runs it.
  w.rt->step();
  EXPECT_EQ(w.cfg().numchannels, 20);
  w.ks().swap();
  EXPECT_EQ(w.cfg().numchannels, 21);
  EXPECT_EQ(ofOp(w.fresh(), "play").size(), 1u);
}

TEST(Keysound, CountFallsWhenEffectsEnd) {
  SoundWorld w("");
  w.ks().select();
  w.ks().coin();
  EXPECT_EQ(w.cfg().numchannels, 2);
  const double longest = std::max(w.audio().duration(w.ks().clip("select")), w.audio().duration(w.ks().clip("coin")));
  ASSERT_GT(longest, 0);
  // Waiting past the longer of the two clips ends both, and each completion takes one off the
  // count.
  w.rt->advance(longest + 50);
  EXPECT_EQ(w.cfg().numchannels, 0);
}

TEST(Keysound, NoFreeChannelSkipsWithoutCounting) {
  SoundWorld w("");
  w.cfg().maxchannels = 100;  // only the channels limit
  // The budget is now far out of reach, so the effects are held back only by the channels outside
  // the reserved ones. Once those are full, findFreeChannel answers 0.
  const int unreserved = pf::Audio::kChannels - Keysound::kReservedChannels;
  for (int i = 0; i < unreserved; ++i) w.ks().wrapper();
  ASSERT_EQ(w.cfg().numchannels, unreserved);
  ASSERT_EQ(w.audio().findFreeChannel(), 0);
  w.fresh();
  w.ks().select();
  // A skipped effect must not be counted, because no completion would ever come to take it off
  // again.
  EXPECT_EQ(w.cfg().numchannels, unreserved);
  EXPECT_TRUE(ofOp(w.fresh(), "play").empty());
}

TEST(Keysound, EffectsNeverUseTheReservedChannels) {
  SoundWorld w("");
  for (int i = 0; i < 10; ++i) w.ks().drop();
  // Channels count from 1 and the first three are reserved, so effects start at channel 4.
  for (auto& c : ofOp(w.fresh(), "play")) { EXPECT_GT(c.channel, Keysound::kReservedChannels); }
}

TEST(Keysound, ParrotflyPlaysOnChannelThreeOutsideTheBudget) {
  SoundWorld w("");
  // 21 is above the limit of 20, so an ordinary effect would be skipped here.
  w.cfg().numchannels = 21;  // budget used up
  w.ks().parrotfly();
  auto plays = ofOp(w.fresh(), "play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].channel, Keysound::kParrotChannel);
  EXPECT_EQ(plays[0].clip, "sndfx/parrotfly.mp3");
  EXPECT_EQ(w.cfg().numchannels, 21);
  w.rt->advance(w.audio().duration(w.ks().clip("parrotfly")) + 50);
  EXPECT_EQ(w.cfg().numchannels, 21);  // no completion counts it down
}

TEST(Keysound, CliplessPlayersTouchNothing) {
  SoundWorld w("");
  w.ks().drums();
  w.ks().bell();
  w.ks().hoho();
  w.ks().ghost();
  w.ks().bloom();
  w.ks().owl();
  EXPECT_TRUE(w.fresh().empty());
  EXPECT_EQ(w.cfg().numchannels, 0);
}

TEST(Keysound, MissingClipFilesPlayNothingAndCountNothing) {
  testing_support::TempDir empty("res");
  // This takes the inherited World constructor, which loads no clips, so preloading is called by
  // hand and has to get through a folder without files.
  SoundWorld w([&](pf::RuntimeOptions& o) { o.resourceDir = empty.path(); });
  w.ks().preloadDefaults();
  w.fresh();
  w.ks().select();
  w.ks().match();
  w.ks().parrotfly();
  w.ks().ambience();
  EXPECT_TRUE(ofOp(w.fresh(), "play").empty());
  EXPECT_EQ(w.cfg().numchannels, 0);
}

TEST(Keysound, MatchPicksItsClipFromTheLevelsMatchpitch) {
  struct Case {
    int matchpitch;
    const char* clip;
  };
  // 0 to 4 choose the five clips in turn and 5 stays on the last one; values outside that range,
  // such as 7 and -1, fall back to the first.
  const Case cases[] = {{0, "match"},  {1, "match2"}, {2, "match3"}, {3, "match4"},
                        {4, "match5"}, {5, "match5"}, {7, "match"},  {-1, "match"}};
  SoundWorld w("");
  // Before any level has run, the empty status reads as the first clip.
  w.ks().match();
  auto first = ofOp(w.fresh(), "play");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].clip, "sndfx/match.mp3");
  for (const Case& c : cases) {
    // The status is changed in place and match() reads it at each call, so no reload or new level
    // is needed between cases.
    w.game->level().getlevelstatus().matchpitch = c.matchpitch;
    w.ks().match();
    auto calls = w.fresh();
    auto plays = ofOp(calls, "play");
    ASSERT_EQ(plays.size(), 1u) << c.matchpitch;
    EXPECT_EQ(plays[0].clip, std::string("sndfx/") + c.clip + ".mp3") << c.matchpitch;
    auto pitches = ofOp(calls, "pitch");
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_FLOAT_EQ(pitches[0].value, 1.0f);
  }
}

TEST(Keysound, PitchRules) {
  SoundWorld w("");
  // Plays one effect and gives the pitch set for it, or nothing if none was set, which differs
  // from a pitch of 1 set explicitly.
  auto pitchOf = [&](void (Keysound::*player)()) -> std::optional<float> {
    (w.ks().*player)();
    auto p = ofOp(w.fresh(), "pitch");
    if (p.empty()) return std::nullopt;
    return p[0].value;
  };
  // The pitch is drawn at random, so each range is tried many times: select from 101/180 to
  // 260/180, about 0.56 to 1.44, and tesla2 from 201/180, about 1.12, to 2.
  for (int i = 0; i < 200; ++i) {
    auto r = pitchOf(&Keysound::select);
    ASSERT_TRUE(r);
    EXPECT_GE(*r, 101.0f / 180 - 1e-6f);
    EXPECT_LE(*r, 260.0f / 180 + 1e-6f);
    auto r2 = pitchOf(&Keysound::tesla2);
    ASSERT_TRUE(r2);
    EXPECT_GE(*r2, 201.0f / 180 - 1e-6f);
    EXPECT_LE(*r2, 2.0f + 1e-6f);
    // Each round plays two effects. If they were not stopped and their completions run, tesla2 in
    // round 11 would be the 22nd effect, over the budget, and would set no pitch.
    w.audio().stop();
    w.rt->step();
  }
  EXPECT_EQ(pitchOf(&Keysound::timebeat), std::optional<float>(1.0f));
  EXPECT_EQ(pitchOf(&Keysound::heartbeat), std::nullopt);
  EXPECT_EQ(pitchOf(&Keysound::key), std::nullopt);
}

TEST(Keysound, LimitedDeviceSetsNoPitchAndPlaysTheSecondAmbience) {
  SoundWorld w("BNRV200", false);
  w.ks().preloadDefaults();
  auto loads = ofOp(w.fresh(), "load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.front().clip, "sndfx/ambience2.mp3");
  EXPECT_FALSE(w.ks().pitchRule());
  w.ks().select();
  w.ks().tesla2();
  w.ks().match();
  w.ks().parrotfly();
  auto calls = w.fresh();
  // All four effects still play on the limited device; only the pitch calls are left out.
  EXPECT_EQ(ofOp(calls, "play").size(), 4u);
  EXPECT_TRUE(ofOp(calls, "pitch").empty());
}

TEST(Keysound, AmbienceLoopsOnChannelOneAndTheMusicToggleOnlyMovesItsVolume) {
  SoundWorld w("");
  w.ks().ambience();
  auto plays = ofOp(w.fresh(), "play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].channel, Keysound::kAmbienceChannel);
  // A loop count of -1 repeats without end, which is why the channel is still playing 20 seconds
  // later.
  EXPECT_EQ(plays[0].loops, -1);
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);

  EXPECT_EQ(w.ks().muteMusic(), "off");
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.0f);
  EXPECT_TRUE(w.audio().isChannelPlaying(1));  // keeps running silently
  w.ks().ambienceOn();                           // the main menu always has music
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);
  // ambienceOn raised the volume but left the saved choice at "off"; otherwise this toggle would
  // answer "off" again.
  EXPECT_EQ(w.ks().muteMusic(), "on");
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);
  w.rt->advance(20000);
  EXPECT_TRUE(w.audio().isChannelPlaying(1));
}

TEST(Keysound, TogglesFlipSaveAndLeaveTheMusicChannelAlone) {
  SoundWorld w("");
  w.ks().ambience();
  // Reads the file anew at each call, so every check also shows that the toggle has already been
  // saved.
  auto stored = [&](const char* key) { return pf::decodeJson(w.docsText("settings.json")).value()[key]; };

  EXPECT_EQ(w.ks().mute(), "off");
  EXPECT_EQ(stored("soundstate"), "off");
  EXPECT_FLOAT_EQ(w.audio().getVolume(0), 0.0f);
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);
  EXPECT_EQ(w.ks().mute(), "on");
  EXPECT_EQ(stored("soundstate"), "on");
  EXPECT_FLOAT_EQ(w.audio().getVolume(0), 1.0f);
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);

  EXPECT_EQ(w.ks().bannermute(), "off");
  EXPECT_EQ(stored("bannerstate"), "off");
  EXPECT_EQ(w.ks().hintmute(), "off");
  EXPECT_EQ(stored("hintstate"), "off");
  EXPECT_EQ(w.cfg().hintstate, "off");

  // Any value but "on" flips to "on".
  w.cfg().hintstate = "maybe";
  EXPECT_EQ(w.ks().hintmute(), "on");
}

TEST(Keysound, ChecksoundAppliesTheToggles) {
  SoundWorld w("");
  // The states are written straight into the record, which moves no volume by itself; checksound
  // has to bring the channels in line. The music comes back at 0.8, not at full volume.
  w.cfg().soundstate = "off";
  w.cfg().musicstate = "off";
  w.ks().checksound();
  EXPECT_FLOAT_EQ(w.audio().getVolume(0), 0.0f);
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.0f);
  w.cfg().soundstate = "on";
  w.cfg().musicstate = "on";
  w.ks().checksound();
  EXPECT_FLOAT_EQ(w.audio().getVolume(0), 1.0f);
  EXPECT_FLOAT_EQ(w.audio().getVolume(1), 0.8f);
}

TEST(Keysound, CompletionsAfterTheGameIsGoneAreHarmless) {
  testing_support::TempDir docs("docs");
  pf::RuntimeOptions o = game::defaultOptions(true);
  o.documentsDir = docs.path();
  pf::Runtime rt(o);
  {
    // The runtime is declared outside this block and so outlives the game, with the effect still
    // playing when the game is destroyed.
    game::Game g(rt);
    g.keysound().preloadDefaults();
    g.keysound().select();
  }
  rt.audio().stop();
  rt.advance(100);  // the queued completion runs with its module gone
  SUCCEED();
}

}  // namespace
