#include "platform/audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/headless.h"
#include "support/tone.h"

namespace {

using pf::Audio;
using pf::AudioPlayOptions;
using testing_support::Headless;
using testing_support::TempDir;
using testing_support::writeTone;

// A headless runtime whose resource folder holds "tone100.wav" (100 ms) and "tone40.wav".
struct AudioFixture : ::testing::Test {
  TempDir res{"res"};
  std::unique_ptr<Headless> h;
  pf::SoundHandle tone, shortTone;
  std::vector<std::pair<int, bool>> ends;  // (tag, completed) in the order delivered

  void SetUp() override {
    writeTone(res.file("tone100.wav"), 100);
    writeTone(res.file("tone40.wav"), 40);
    h = std::make_unique<Headless>(res.path(), 100);  // 10 ms frames
    tone = audio().loadSound("tone100.wav");
    shortTone = audio().loadSound("tone40.wav");
    ASSERT_TRUE(tone && shortTone);
  }
  pf::Runtime& rt() { return **h; }
  Audio& audio() { return rt().audio(); }
  AudioPlayOptions tagged(int tag, int channel = 0, int loops = 0) {
    return {channel, loops, [this, tag](bool completed) { ends.emplace_back(tag, completed); }};
  }
};

TEST(AudioDecode, CommittedMp3FixtureDecodesWhole) {
  auto clip = pf::decodeClip(PIRROWEN_TEST_DATA "/beep.mp3");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_NEAR(clip->durationMs(), 250, 30);
  // The fixture is an 880 Hz tone at amplitude 12000: neither silence nor clipped noise.
  auto [low, high] = std::minmax_element(clip->samples.begin(), clip->samples.end());
  EXPECT_NEAR(*high, 12000, 1000);
  EXPECT_NEAR(*low, -12000, 1000);

  Headless h(PIRROWEN_TEST_DATA);
  auto handle = h->audio().loadSound("beep.mp3");
  ASSERT_TRUE(handle);
  EXPECT_DOUBLE_EQ(h->audio().duration(handle), clip->durationMs());
}

TEST(AudioDecode, UnreadableFilesLoadAsNothing) {
  TempDir res{"res"};
  std::ofstream(res.file("notes.mp3")) << "not a sound at all";
  Headless h(res.path());
  for (const char* name : {"missing.mp3", "notes.mp3"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(pf::decodeClip(res.file(name)));
    EXPECT_EQ(h->audio().loadSound(name), nullptr);
    EXPECT_EQ(h->audio().play(nullptr), 0);
  }
}

TEST_F(AudioFixture, FreeChannelSearchSkipsReservedChannels) {
  audio().reserveChannels(3);
  EXPECT_EQ(audio().reservedChannels(), 3);
  EXPECT_EQ(audio().findFreeChannel(), 4);
  EXPECT_EQ(audio().play(tone), 4);
  EXPECT_EQ(audio().play(tone), 5);
  EXPECT_EQ(audio().findFreeChannel(10), 10);
  // A reserved channel is still played on when asked for by number.
  EXPECT_EQ(audio().play(tone, {2}), 2);
  EXPECT_TRUE(audio().isChannelPlaying(2));
  EXPECT_EQ(audio().findFreeChannel(), 6);
}

TEST_F(AudioFixture, NoFreeChannelPlaysNothing) {
  audio().reserveChannels(3);
  for (int ch = 4; ch <= Audio::kChannels; ++ch) { ASSERT_EQ(audio().play(tone), ch); }
  EXPECT_EQ(audio().findFreeChannel(), 0);
  EXPECT_EQ(audio().play(tone, tagged(1)), 0);
  rt().advance(200);
  EXPECT_TRUE(ends.empty());  // nothing played, so nothing completes
  EXPECT_EQ(audio().findFreeChannel(), 4);
}

TEST_F(AudioFixture, CompletionRunsOnTheLoopAfterTheClipsRealDuration) {
  const int ch = audio().play(tone, tagged(1));
  rt().advance(90);
  EXPECT_TRUE(audio().isChannelPlaying(ch));
  EXPECT_TRUE(ends.empty());
  rt().advance(20);
  EXPECT_FALSE(audio().isChannelPlaying(ch));
  EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, true}}));
  rt().advance(500);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(AudioFixture, LoopCountsPlayTheClipAgain) {
  struct Case {
    int loops;
    double stillPlayingAt, endedBy;  // ms after the start; endedBy < 0: never ends
  };
  int ch = 10;
  for (Case c : {Case{0, 90, 110}, Case{2, 290, 310}, Case{-1, 5000, -1}}) {
    SCOPED_TRACE(c.loops);
    ends.clear();
    ASSERT_EQ(audio().play(tone, tagged(ch, ch, c.loops)), ch);
    rt().advance(c.stillPlayingAt);
    EXPECT_TRUE(audio().isChannelPlaying(ch));
    EXPECT_TRUE(ends.empty());
    if (c.endedBy >= 0) {
      rt().advance(c.endedBy - c.stillPlayingAt);
      EXPECT_FALSE(audio().isChannelPlaying(ch));
      EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{ch, true}}));
    }
    ++ch;
  }
}

TEST_F(AudioFixture, StopCompletesWithFalseInTheNextFrame) {
  const int a = audio().play(tone, tagged(1));
  const int b = audio().play(tone, tagged(2, 0, -1));
  audio().stop(a);
  EXPECT_FALSE(audio().isChannelPlaying(a));
  EXPECT_TRUE(audio().isChannelPlaying(b));
  EXPECT_TRUE(ends.empty());  // never from inside stop()
  rt().step();
  EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, false}}));

  EXPECT_EQ(audio().play(tone, tagged(3)), a);
  audio().stop(0);
  EXPECT_EQ(audio().findFreeChannel(), 1);
  rt().step();
  // stop(0) goes through the channels in order.
  EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, false}, {3, false}, {2, false}}));
}

TEST_F(AudioFixture, PlayOnABusyChannelReplacesItsClip) {
  audio().play(tone, tagged(1, 7, -1));
  EXPECT_EQ(audio().play(shortTone, tagged(2, 7)), 7);
  rt().advance(50);
  EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
}

TEST_F(AudioFixture, CallbackMayPlayAgain) {
  int plays = 0;
  std::function<void(bool)> again = [&](bool) {
    if (++plays < 3) audio().play(shortTone, {5, 0, again});
  };
  audio().play(shortTone, {5, 0, again});
  rt().advance(300);
  EXPECT_EQ(plays, 3);
  EXPECT_FALSE(audio().isChannelPlaying(5));
}

TEST_F(AudioFixture, ChannelVolumeAndPitchStayUntilSetAgain) {
  audio().setVolume(0.8f, 1);
  audio().setPitch(5, 1.5f);
  audio().setVolume(0.25f);
  audio().play(shortTone, {1});
  audio().play(shortTone, {5});
  rt().advance(100);
  audio().play(tone, {1});
  audio().play(tone, {5});
  EXPECT_FLOAT_EQ(audio().getVolume(1), 0.8f);
  EXPECT_FLOAT_EQ(audio().getPitch(5), 1.5f);
  EXPECT_FLOAT_EQ(audio().getVolume(0), 0.25f);
  EXPECT_FLOAT_EQ(audio().getVolume(2), 1.0f);
  EXPECT_FLOAT_EQ(audio().getPitch(6), 1.0f);
  audio().setVolume(3.0f, 2);
  EXPECT_FLOAT_EQ(audio().getVolume(2), 1.0f);
}

TEST_F(AudioFixture, PitchChangesHowLongAClipLasts) {
  audio().setPitch(4, 2.0f);
  audio().play(tone, tagged(1, 4));
  rt().advance(60);
  EXPECT_EQ(ends.size(), 1u);
  // Lowered halfway: 50 ms of clip were played in 50 ms, the other 50 take 100 ms.
  audio().setPitch(4, 1.0f);
  audio().play(tone, tagged(2, 4));
  rt().advance(50);
  audio().setPitch(4, 0.5f);
  rt().advance(90);
  EXPECT_TRUE(audio().isChannelPlaying(4));
  rt().advance(20);
  EXPECT_FALSE(audio().isChannelPlaying(4));
}

TEST_F(AudioFixture, RecordsEveryCall) {
  audio().clearCalls();
  audio().reserveChannels(3);
  const int ch = audio().play(tone, {0, 2});
  audio().setVolume(0.5f, 2);
  audio().setPitch(ch, 1.25f);
  audio().stop(ch);
  const auto& calls = audio().calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].op, "reserve");
  EXPECT_EQ(calls[0].channel, 3);
  EXPECT_EQ(calls[1].op, "play");
  EXPECT_EQ(calls[1].clip, "tone100.wav");
  EXPECT_EQ(calls[1].channel, 4);
  EXPECT_EQ(calls[1].loops, 2);
  EXPECT_EQ(calls[2].op, "volume");
  EXPECT_EQ(calls[2].channel, 2);
  EXPECT_FLOAT_EQ(calls[2].value, 0.5f);
  EXPECT_EQ(calls[3].op, "pitch");
  EXPECT_FLOAT_EQ(calls[3].value, 1.25f);
  EXPECT_EQ(calls[4].op, "stop");
  EXPECT_EQ(calls[4].channel, 4);
}

TEST_F(AudioFixture, MissingDeviceRunsSilentWithOneLine) {
  testing::internal::CaptureStderr();
  auto silent = pf::makeAudio(rt(), std::string("no such sound device"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "audio: no sound device, running silent\n");
  EXPECT_FALSE(silent->hasDevice());
  auto clip = silent->loadSound("tone100.wav");
  EXPECT_EQ(silent->play(clip), 1);
}

// Under the test runner OpenAL's "null" driver stands in for a sound card, so the device
// path runs here too; elsewhere the test is skipped when no device opens.
TEST_F(AudioFixture, DeviceChannelsFollowTheSameRules) {
  testing::internal::CaptureStderr();
  auto dev = pf::makeAudio(rt(), std::string());
  testing::internal::GetCapturedStderr();
  if (!dev->hasDevice()) GTEST_SKIP() << "no sound device";
  EXPECT_TRUE(dev->calls().empty());
  auto clip = dev->loadSound("tone100.wav");
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(dev->duration(clip), 100);
  dev->reserveChannels(3);
  std::vector<bool> ended;
  const int ch = dev->play(clip, {0, -1, [&](bool completed) { ended.push_back(completed); }});
  EXPECT_EQ(ch, 4);
  EXPECT_TRUE(dev->isChannelPlaying(ch));
  dev->setPitch(ch, 1.5f);
  dev->setVolume(0.5f, ch);
  dev->stop(ch);
  EXPECT_FALSE(dev->isChannelPlaying(ch));
  EXPECT_TRUE(ended.empty());
  dev->poll();
  EXPECT_EQ(ended, std::vector<bool>{false});
  EXPECT_FLOAT_EQ(dev->getPitch(ch), 1.5f);
}

}  // namespace

namespace {

// Polls the layer in real time until `done` or the time is up; gives whether it got done.
bool pollUntil(pf::Audio& a, double ms, const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (std::chrono::steady_clock::now() < until) {
    a.poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// On a device, short clips are decoded when they first play and long ones are played from
// their file: a short clip is playable at once and ends by itself; a long one (sped up a hundredfold, so
// that its 21 s pass in a fifth of a second) plays to its end once, and goes on for ever
// when looped.
TEST_F(AudioFixture, DeviceClipsDecodeAwayAndLongOnesStream) {
  testing::internal::CaptureStderr();
  auto dev = pf::makeAudio(rt(), std::string());
  testing::internal::GetCapturedStderr();
  if (!dev->hasDevice()) GTEST_SKIP() << "no sound device";
  writeTone(res.file("long.wav"), 21000);
  auto shortClip = dev->loadSound("tone40.wav");
  auto longClip = dev->loadSound("long.wav");
  ASSERT_TRUE(shortClip && longClip);
  EXPECT_DOUBLE_EQ(dev->duration(shortClip), 40);
  EXPECT_DOUBLE_EQ(dev->duration(longClip), 21000);

  std::vector<std::pair<int, bool>> got;
  auto note = [&](int tag) { return [&got, tag](bool completed) { got.emplace_back(tag, completed); }; };
  ASSERT_EQ(dev->play(shortClip, {1, 0, note(1)}), 1);
  EXPECT_TRUE(pollUntil(*dev, 3000, [&] { return !got.empty(); }));
  EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{1, true}}));

  got.clear();
  dev->setPitch(2, 100);
  ASSERT_EQ(dev->play(longClip, {2, 0, note(2)}), 2);
  EXPECT_TRUE(dev->isChannelPlaying(2));
  EXPECT_TRUE(pollUntil(*dev, 5000, [&] { return !got.empty(); }));
  EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{2, true}}));

  got.clear();
  dev->setPitch(3, 100);
  ASSERT_EQ(dev->play(longClip, {3, -1, note(3)}), 3);
  EXPECT_FALSE(pollUntil(*dev, 1000, [&] { return !got.empty() || !dev->isChannelPlaying(3); }))
      << "a looped stream is still playing after several times through";
  dev->stop(3);
  dev->poll();
  EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{3, false}}));
  EXPECT_FALSE(dev->isChannelPlaying(3));
}

}  // namespace

namespace {

// On a device a short clip waits as its file's bytes: decoded when it first plays, its
// samples go to the device once, for every channel that plays it, and the bytes go. Its
// play reads nothing from storage.
TEST_F(AudioFixture, DeviceClipsDecodeOnTheirFirstPlayAndShareTheirSamples) {
  testing::internal::CaptureStderr();
  auto dev = pf::makeAudio(rt(), std::string());
  testing::internal::GetCapturedStderr();
  if (!dev->hasDevice()) GTEST_SKIP() << "no sound device";
  const std::string beep = PIRROWEN_TEST_DATA "/beep.mp3";
  for (const char* name : {"a.mp3", "b.mp3"}) std::filesystem::copy_file(beep, res.file(name));
  const std::size_t file = std::filesystem::file_size(beep);
  const std::size_t samples = pf::decodeClip(beep)->samples.size() * sizeof(std::int16_t);
  ASSERT_GT(samples, file) << "the fixture is compressed";
  EXPECT_EQ(audio().heldBytes(), 0u) << "without a device nothing is held";

  auto a = dev->loadSound("a.mp3"), b = dev->loadSound("b.mp3");
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(dev->duration(a), 250, 30) << "the length is known before any decoding";
  EXPECT_EQ(dev->heldBytes(), 2 * file) << "nothing decoded before a clip plays";

  std::filesystem::remove(res.file("a.mp3"));
  std::vector<int> ended;
  ASSERT_EQ(dev->play(a, {4, 0, [&](bool) { ended.push_back(4); }}), 4);
  EXPECT_EQ(dev->heldBytes(), file + samples);
  ASSERT_EQ(dev->play(a, {5, 0, [&](bool) { ended.push_back(5); }}), 5);
  EXPECT_EQ(dev->heldBytes(), file + samples) << "a second channel plays the same samples";
  EXPECT_TRUE(pollUntil(*dev, 3000, [&] { return ended.size() == 2; })) << "both play to their end";

  ASSERT_EQ(dev->play(b, {4}), 4);
  EXPECT_EQ(dev->heldBytes(), 2 * samples);
}

}  // namespace
