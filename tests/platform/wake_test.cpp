// What a window's loop would wait for: the time of the next frame due, as each kind of work
// asks for it, read on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/network.h"
#include "platform/particles.h"
#include "support/headless.h"
#include "support/loopback_http.h"
#include "support/tone.h"

namespace {

using pf::Runtime;
using testing_support::Headless;
using testing_support::TempDir;
using testing_support::writeTone;

// Compared with EXPECT_EQ because it is a fixed marker; finite due times are sums of doubles and
// get a tolerance of 1e-6 instead.
constexpr double kNever = Runtime::kNever;

// A runtime at rest a few frames in (frames of 10 ms).
struct Resting {
  // Declared before the runtime, which is built from its path: members are made in this order and
  // destroyed in reverse, so the runtime goes first.
  TempDir res{"res"};
  Headless h{res.path(), 100};
  // Three frames of 10 ms pass first, so the clock no longer stands at its start and expectations
  // have to be written relative to now().
  Resting() { h->advance(30); }
  Runtime& rt() { return *h; }
  double now() { return h->now(); }
};

// One kind of work and when it makes the next frame due, from the time it is set up.
struct DueCase {
  const char* what;
  std::function<void(Resting&)> setUp;
  std::optional<double> dueIn;  // ms from now; 0: the next frame; nothing: no frame at all
};

TEST(NextDue, EachKindOfWorkAsksForTheFrameItNeeds) {
  auto sprite = [](Resting& r, bool play) {
    pf::ImageSheet sheet{"sheet.png", 10, 10, 4};
    // Four frames in 400 ms make 100 ms a frame, which is the wait the playing case expects once
    // the sequence has begun.
    auto& s = r.rt().stage().add<pf::Sprite>(sheet, std::vector<pf::SpriteSequence>{{"run", 1, 4, 400, 0}});
    if (play) s.play();
    r.rt().advance(10);  // the sequence starts counting at its first frame
  };
  const DueCase cases[] = {
      {"nothing", [](Resting&) {}, std::nullopt},
      {"a timer", [](Resting& r) { r.rt().performWithDelay(250, [](const pf::TimerEvent&) {}); }, 250},
      {"a paused timer",
       [](Resting& r) { r.rt().pauseTimer(r.rt().performWithDelay(250, [](const pf::TimerEvent&) {})); },
       std::nullopt},
      {"a cancelled timer",
       [](Resting& r) { r.rt().performWithDelay(250, [](const pf::TimerEvent&) {}).cancel(); }, std::nullopt},
      {"a running transition",
       [](Resting& r) { r.rt().transitionTo(r.rt().stage().add<pf::Rect>(5, 5), {.x = 50.0f, .time = 500}); }, 0},
      {"a transition waiting out its delay",
       [](Resting& r) {
         // The frame is due when the delay runs out, at 300, and not at once as for a transition
         // already moving.
         r.rt().transitionTo(r.rt().stage().add<pf::Rect>(5, 5), {.x = 50.0f, .time = 500, .delay = 300});
       },
       300},
      {"a paused transition",
       [](Resting& r) {
         // Pausing takes back the request for the next frame that the same transition makes in the
         // running case above.
         r.rt().pauseTransition(r.rt().transitionTo(r.rt().stage().add<pf::Rect>(5, 5), {.x = 50.0f, .time = 500}));
       },
       std::nullopt},
      {"a playing sprite: its next step", [&](Resting& r) { sprite(r, true); }, 100},
      {"a sprite that does not play", [&](Resting& r) { sprite(r, false); }, std::nullopt},
      {"a steady frame listener", [](Resting& r) { r.rt().addFrameListener([] {}); }, 0},
      {"an on-demand frame listener", [](Resting& r) { r.rt().addFrameListener([] {}, pf::FramePace::OnDemand); },
       std::nullopt},
      {"a steady frame listener removed",
       [](Resting& r) { r.rt().removeFrameListener(r.rt().addFrameListener([] {})); }, std::nullopt},
      {"an on-demand listener that asks",
       [](Resting& r) {
         // The listener asks anew in each frame it runs, counting from that frame's time. Being on
         // demand, it adds no request of its own, so the 70 can come only from wakeAt().
         r.rt().addFrameListener([&r] { r.rt().wakeAt(r.now() + 70); }, pf::FramePace::OnDemand);
         // The listener has to run once before there is a request to see.
         r.rt().step();
       },
       70},
      {"a frame asked for", [](Resting& r) { r.rt().wantFrame(); }, 0},
      {"a wake-up asked for", [](Resting& r) { r.rt().wakeAt(r.now() + 40); }, 40},
      {"a wake-up had by a frame",
       [](Resting& r) {
         // The step below draws a frame after 10 ms, well before the 40 asked for, and that frame
         // still uses the request up: wakeAt() asks for a frame no later than a time, not for one
         // at that time.
         r.rt().wakeAt(r.now() + 40);
         r.rt().step();
       },
       std::nullopt},
      {"something posted", [](Resting& r) { r.rt().post([] {}); }, 0},
      {"a touch waiting", [](Resting& r) { r.rt().injectTouch(pf::TouchPhase::Began, 10, 10); }, 0},
      {"a key waiting", [](Resting& r) { r.rt().injectKey("back", "down"); }, 0},
  };
  for (const DueCase& c : cases) {
    // A new runtime for each case, since work left pending by one case would make the next one due
    // too early.
    Resting r;
    c.setUp(r);
    const double due = r.rt().nextDue();
    // An empty dueIn and a dueIn of 0 are opposites, no frame against the very next one, so
    // emptiness is tested before the value is read.
    if (!c.dueIn) {
      EXPECT_EQ(due, kNever) << c.what;
    } else if (*c.dueIn == 0) {
      // Work that is due at once may report any time up to now, so only the upper bound is
      // checked.
      EXPECT_LE(due, r.now()) << c.what;
    } else {
      EXPECT_NEAR(due, r.now() + *c.dueIn, 1e-6) << c.what;
    }
  }
}

TEST(NextDue, TheEarliestWorkDecides) {
  Resting r;
  r.rt().performWithDelay(500, [](const pf::TimerEvent&) {});
  r.rt().performWithDelay(120, [](const pf::TimerEvent&) {});
  r.rt().wakeAt(r.now() + 300);
  EXPECT_NEAR(r.rt().nextDue(), r.now() + 120, 1e-6);
  r.rt().advance(120);
  // The 500 ms timer has 500 - 120 = 380 left. A wake-up still standing would be due in 300 - 120
  // = 180 and would win.
  EXPECT_NEAR(r.rt().nextDue(), r.now() + 380, 1e-6) << "the wake-up was had by the timer's frame";
}

TEST(NextDue, SoundAsksForTheFrameItsClipEndsIn) {
  Resting r;
  writeTone(r.res.file("tone.wav"), 200);
  pf::Audio& audio = r.rt().audio();
  auto clip = audio.loadSound("tone.wav");
  ASSERT_TRUE(clip);
  bool ended = false;
  // The 1 counts repeats after the first run, so a 200 ms tone lasts 400 ms in all.
  const int ch = audio.play(clip, {0, 1, [&](bool) { ended = true; }});  // played twice
  ASSERT_GT(ch, 0);
  EXPECT_NEAR(r.rt().nextDue(), r.now() + 400, 1e-6) << "asked by play()";
  r.rt().advance(100);
  audio.setPitch(ch, 2);  // the 300 ms left go by in 150
  EXPECT_NEAR(r.rt().nextDue(), r.now() + 150, 1e-6) << "asked again at the new pitch";
  // Stops 10 ms short of the 150, which leaves exactly one frame: the completion must not come
  // before it.
  r.rt().advance(140);
  EXPECT_FALSE(ended);
  r.rt().step();
  EXPECT_TRUE(ended) << "delivered in the frame the clip ends in";
  EXPECT_EQ(r.rt().nextDue(), kNever) << "nothing plays";

  bool stopped = false;
  audio.play(clip, {0, -1, [&](bool) { stopped = true; }});
  r.rt().step();
  EXPECT_EQ(r.rt().nextDue(), kNever) << "a clip looped for ever never ends";
  audio.stop();
  EXPECT_LE(r.rt().nextDue(), r.now()) << "a stopped clip's completion waits for the next frame";
  r.rt().step();
  EXPECT_TRUE(stopped);
}

TEST(NextDue, ParticlesAskForFramesWhileAnyFly) {
  Resting r;
  pf::ParticleSystem ps(r.rt());
  // On demand, so that the listener itself keeps no frames coming and nextDue() shows what the
  // particle system asks for. A steady listener would make the checks for kNever fail.
  r.rt().addFrameListener([&] { ps.update(); }, pf::FramePace::OnDemand);
  pf::ParticleType spark;
  spark.name = "spark";
  spark.images = {"spark.png"};
  spark.lifeTime = 200;
  ps.defineType(spark);
  ps.makeEmitter("burst", 100, 100, 0, false);
  ps.attach("burst", "spark", 50, 100, 0);
  r.rt().step();
  EXPECT_EQ(r.rt().nextDue(), kNever) << "an emitter at rest";
  ps.start("burst");
  EXPECT_LE(r.rt().nextDue(), r.now()) << "asked by start()";
  // Twenty frames of 10 ms span the 200 ms life of a particle, and each frame has to ask for the
  // one after it or a waiting loop would stop in the middle of the burst.
  for (int i = 0; i < 20; ++i) {
    r.rt().step();
    EXPECT_LE(r.rt().nextDue(), r.now()) << "frame " << i << " of the burst";
  }
  r.rt().advance(400);
  EXPECT_FALSE(ps.isActive("burst"));
  r.rt().step();
  EXPECT_EQ(r.rt().nextDue(), kNever) << "every particle has gone";
}

TEST(NextDue, NetworkAsksForFramesUntilItsTransfersEnd) {
  Resting r;
  testsupport::LoopbackHttpServer server;
  server.route("/slow", {200, "late", 300});
  pf::Network& net = r.rt().network();
  std::optional<pf::NetworkEvent> got;
  net.request(server.url("/slow"), [&](const pf::NetworkEvent& e) { got = e; });
  EXPECT_LE(r.rt().nextDue(), r.now()) << "the next poll starts the transfer";
  r.rt().step();
  // Waiting on the answer: curl's own timeout is due within its connection time-out.
  const double due = r.rt().nextDue();
  // Once the transfer is under way the wait has a limit: the next frame may lie ahead, but no
  // further than the total time-out.
  EXPECT_GE(due, r.now());
  EXPECT_LE(due, r.now() + static_cast<double>(net.settings.totalTimeoutMs));
  // The server answers in real time, which the virtual clock does not drive, so the loop sleeps
  // between steps and is bounded by the steady clock. Without the bound a lost answer would hang
  // the test.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!got && std::chrono::steady_clock::now() < giveUp) {
    r.rt().step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->response, "late");
  r.rt().step();
  EXPECT_EQ(r.rt().nextDue(), kNever) << "no transfer left";

  net.request("http://example.com/", [](const pf::NetworkEvent&) {});  // off the machine: fails at once
  EXPECT_LE(r.rt().nextDue(), r.now()) << "its failure is delivered by the next poll";
}

// A counter's roll: a repeating timer that does something only while its target is ahead.
TEST(IdleTimer, WakesNoLoopWhileIdleAndKeepsItsBeat) {
  Resting r;  // frames of 10 ms
  int shown = 0, target = 0;
  std::vector<int> counts;
  const double start = r.now();
  // The final 0 makes the timer repeat without end; idleness alone keeps it quiet.
  pf::TaskRef roll = r.rt().performWithDelay(
      20,
      [&](const pf::TimerEvent& e) {
        // A failed ASSERT returns from this callback only, so shown and counts stay untouched and
        // the rest of the test still runs.
        ASSERT_LT(shown, target) << "never called with nothing to do";
        ++shown;
        counts.push_back(e.count);
      },
      0);
  // The condition is looked at again when nextDue() is asked: changing target further down makes
  // the timer due with no frame run and no second call here.
  r.rt().idleWhile(roll, [&] { return shown == target; });
  EXPECT_EQ(r.rt().nextDue(), kNever) << "idle: no frame for it";
  r.rt().advance(90);  // firings at 20, 40, 60 and 80 pass over
  EXPECT_TRUE(counts.empty());
  EXPECT_EQ(r.rt().nextDue(), kNever);

  target = 2;  // as work run in a frame would set it
  EXPECT_NEAR(r.rt().nextDue(), start + 100, 1e-6) << "its beat kept: the next of 20, 40, ...";
  // Runs from 90 to 150 after the start. The beats at 100 and 120 fire, numbered 100 / 20 = 5 and
  // 120 / 20 = 6; by the one at 140 shown has reached target and the timer is idle again.
  r.rt().advance(60);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(counts, (std::vector<int>{5, 6})) << "the firings passed over are counted";
  EXPECT_EQ(r.rt().nextDue(), kNever) << "at its target again";

}

TEST(IdleTimer, AfterALongIdleFiresOnItsNextBeatNotARunOfThem) {
  TempDir res{"res"};
  Headless h{res.path(), 4};  // frames of 250 ms: many beats pass between two frames
  int shown = 0, target = 0;
  std::vector<double> firedAt;
  pf::TaskRef roll = h->performWithDelay(
      20,
      [&](const pf::TimerEvent&) {
        ++shown;
        firedAt.push_back(h->now());
      },
      0);
  h->idleWhile(roll, [&] { return shown >= target; });
  h->advance(1000);
  // Out of reach on purpose: even all 50 beats of the next 1000 ms would leave shown below 100, so
  // idleness cannot be what limits the firings.
  target = 100;
  EXPECT_GT(h->nextDue(), h->now()) << "its next beat lies ahead, not 50 beats behind";
  // The beat is 20 ms, so the next one can be no further off than that.
  EXPECT_LE(h->nextDue(), h->now() + 20);
  h->advance(1000);
  // 1000 ms in frames of 250 is four frames. Each spans a dozen beats or more but gives one
  // firing, so beats missed between frames are not made up.
  EXPECT_EQ(firedAt.size(), 4u) << "once a frame";
}

TEST(Wake, FromAnyThreadIsHarmlessHeadless) {
  Resting r;
  std::thread other([&] { r.rt().wake(); });
  // Joined before going on, so the two wake() calls and nextDue() do not overlap.
  other.join();
  r.rt().wake();
  // Unlike wantFrame(), wake() leaves no request behind that would make a frame due.
  EXPECT_EQ(r.rt().nextDue(), kNever) << "headless, frames run only when advanced";
}

}  // namespace
