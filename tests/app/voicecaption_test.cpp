// Voice captions: the pick from a category, the clip on channel 2, the reseed from the clock's
// second, and the banner's fall, sway and exit in 1000 ms.
#include "app/voicecaption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/keysound.h"
#include "app/world.h"
#include "platform/audio.h"
#include "platform/random.h"

namespace {

struct Voices : apptest::World {
  game::Voicecaption& vc() { return game->voicecaption(); }
  // Preloads before any test body runs, so that say() works with the clips already loaded; a test
  // that builds a bare apptest::World has to live without this step.
  Voices() { vc().preload(); }

  // The caption banners on the stage: groups whose last child is a text over the drop bar.
  std::vector<pf::Group*> banners() {
    std::vector<pf::Group*> out;
    for (const auto& c : rt->stage().children()) {
      if (!c->isGroup()) continue;
      auto* g = static_cast<pf::Group*>(c.get());
      // Children count from 1, so child(2) is the middle of three. The kind is tested before the
      // cast to Image, and the && keeps a non-image from being read for its path.
      if (g->numChildren() == 3 && g->child(2)->kind() == pf::DisplayObject::Kind::Image &&
          static_cast<pf::Image*>(g->child(2))->path == "skins/dropbarbig.png")
        out.push_back(g);
    }
    return out;
  }
  // The cast is unchecked, so pass just groups that banners() returned; there child(3) is the
  // caption text.
  static std::string caption(const pf::Group* g) { return static_cast<const pf::Text*>(g->child(3))->text; }
  std::vector<pf::AudioCall> voiceCalls() {
    std::vector<pf::AudioCall> out;
    for (const pf::AudioCall& c : rt->audio().calls())
      if (c.channel == game::Keysound::kVoiceChannel && c.op != "reserve") out.push_back(c);
    return out;
  }
  // Runs to the start of the next whole clock second, so that calls share or split a second.
  void nextSecond() {
    // Steps the runtime until the second changes, however much of the current one is left. The
    // wait can be shorter than a banner's 1000 ms, so an older banner may still be on the stage
    // afterwards.
    const std::int64_t s = rt->wallSeconds();
    while (rt->wallSeconds() == s) rt->step();
  }
};

TEST(Voicecaption, EveryCategoryHoldsItsEntriesInOrder) {
  const game::VoiceCaptionTable t;
  struct Case {
    const char* name;
    std::size_t size;
    const char* first;
    const char* last;
  };
  const Case cases[] = {{"reshuffle", 1, "Reshuffling", "Reshuffling"},
                        {"intro", 0, "", ""},
                        {"one", 17, "Magical", "Breathtaking"},
                        {"two", 0, "", ""},
                        {"outtro", 4, "Victory !", "Winner!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* list = t.category(c.name);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), c.size);
    // An empty list has no front or back to read, so the caption checks are left out for "intro"
    // and "two".
    if (c.size == 0) continue;
    EXPECT_EQ(list->front().caption, c.first);
    EXPECT_EQ(list->back().caption, c.last);
  }
  EXPECT_EQ(t.category("three"), nullptr);
  EXPECT_EQ(t.one[5].file, "majestic.mp3");
  EXPECT_EQ(t.outtro[1].file, "levelcomplete.mp3");
}

TEST(Voicecaption, PreloadLoadsEveryClipFromTheVoicesFolder) {
  Voices w;
  // The two empty categories are left out. ASSERT_NE in the table test above covers the null that
  // category() gives for an unknown name, which this dereference would not survive.
  for (const char* name : {"reshuffle", "one", "outtro"})
    for (const game::VoiceEntry& e : *w.vc().table().category(name)) {
      EXPECT_NE(e.sound, nullptr) << e.file;
      EXPECT_EQ(game::Voicecaption::clipPath(e), "voices/" + e.file);
    }
}

TEST(Voicecaption, ReshuffleAlwaysSaysReshufflingOnChannelTwoAtHalfVolumeWithoutPitch) {
  Voices w;
  for (int i = 0; i < 3; ++i) {
    w.rt->audio().clearCalls();
    w.vc().say("reshuffle");
    const auto calls = w.voiceCalls();
    // Exactly three calls in this order: the volume is set first, and the channel is stopped
    // before it plays, so that a clip still running there gives way to the new one.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "volume");
    EXPECT_FLOAT_EQ(calls[0].value, 0.5f);
    EXPECT_EQ(calls[1].op, "stop");
    EXPECT_EQ(calls[2].op, "play");
    EXPECT_EQ(calls[2].clip, "voices/reshuffle.mp3");
    EXPECT_EQ(calls[2].loops, 0);
    // No other channel is touched and no pitch is set.
    for (const pf::AudioCall& c : w.rt->audio().calls()) { EXPECT_EQ(c.channel, game::Keysound::kVoiceChannel); }
    EXPECT_EQ(w.cfg().numchannels, 0);
    ASSERT_FALSE(w.banners().empty());
    // The newest banner is the last on the stage, so back() is the one this round asked for even
    // if the banner of the round before has not left yet.
    EXPECT_EQ(Voices::caption(w.banners().back()), "Reshuffling");
    w.nextSecond();
  }
}

TEST(Voicecaption, OuttroSaysOneOfItsFourLinesAndPlaysThatLinesClip) {
  Voices w;
  const std::set<std::string> lines{"Victory !", "Level Complete", "Level Finished", "Winner!"};
  std::set<std::string> seen;
  // Each round needs a second of its own: say() reseeds from the clock's second, so forty calls
  // within one second would all give the same line.
  for (int i = 0; i < 40; ++i) {
    w.rt->audio().clearCalls();
    w.vc().say("outtro");
    const std::string said = Voices::caption(w.banners().back());
    EXPECT_TRUE(lines.count(said)) << said;
    seen.insert(said);
    const auto& table = w.vc().table().outtro;
    // The four captions differ, so the caption read from the banner leads to one entry, and the
    // clip played must be that entry's own.
    auto entry = std::find_if(table.begin(), table.end(), [&](const game::VoiceEntry& e) { return e.caption == said; });
    ASSERT_NE(entry, table.end());
    EXPECT_EQ(w.voiceCalls().back().clip, game::Voicecaption::clipPath(*entry));
    w.nextSecond();
  }
  // Over forty different seconds every line has come up.
  EXPECT_EQ(seen, lines);
}

TEST(Voicecaption, TheSameSecondPicksTheSameWordAndReseedsTheGenerator) {
  Voices w;
  // Starting at the beginning of a second leaves room for both calls: they come 100 ms and 500 ms
  // into it. The first banner is then 400 ms old, so both are still on the stage to compare.
  w.nextSecond();
  w.run(100);
  w.vc().say("one");
  w.run(400);  // still the same second
  w.vc().say("one");
  auto b = w.banners();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(Voices::caption(b[0]), Voices::caption(b[1]));

  // "intro" has no entries, yet the generator now runs from the clock's second alone: the
  // same whatever the first seed was.
  for (std::uint64_t seed : {1u, 99u}) {
    apptest::World other([&](pf::RuntimeOptions& o) { o.seed = seed; });
    other.run(3000);
    other.game->voicecaption().say("intro");
    // No step runs between say() and this line, so wallSeconds() is still the second that say()
    // seeded from. Equal first draws also show that say() took no number from the generator for an
    // empty category.
    pf::Random fresh(static_cast<std::uint64_t>(other.rt->wallSeconds()));
    EXPECT_EQ(other.rt->random().next(), fresh.next());
  }
}

TEST(Voicecaption, CategoriesWithoutEntriesSayAndShowNothing) {
  for (const char* name : {"intro", "two", "nosuch"}) {
    SCOPED_TRACE(name);
    // A new world for each name, so nothing left by one category can hide what the next one does.
    Voices w;
    const int before = w.rt->stage().numChildren();
    w.rt->audio().clearCalls();
    w.vc().say(name);
    w.run(100);
    EXPECT_EQ(w.rt->stage().numChildren(), before);
    EXPECT_TRUE(w.rt->audio().calls().empty());
  }
}

TEST(Voicecaption, TheBannerFallsToTheCentreSwaysAndIsGoneAfterOneSecond) {
  Voices w;
  w.run(1000);
  w.vc().say("one");
  ASSERT_EQ(w.banners().size(), 1u);
  // The Ref turns false once the banner is removed, which lets the checks below notice the exit
  // without touching a dead object.
  pf::Ref<pf::Group> banner(w.banners()[0]);
  EXPECT_FLOAT_EQ(banner->x, 160);
  EXPECT_FLOAT_EQ(banner->y, -50);
  EXPECT_LE(std::abs(banner->rotation), 9);
  EXPECT_EQ(banner->rotation, std::round(banner->rotation));  // whole degrees
  struct Stop {
    double at;
    float y;
  };
  // The banner falls 290 from -50 to 240 in 300 ms at an even speed, so at 150 ms it is at -50 +
  // 145 = 95. From 300 to 800 ms it drifts up by 10 to 230.
  const Stop stops[] = {{150, -50 + 290.0f / 2}, {300, 240}, {800, 230}};
  double now = 0;
  for (const Stop& s : stops) {
    // The times in the table count from say(), so each round runs just the difference: 150, 150
    // and then 500 ms.
    w.run(s.at - now);
    now = s.at;
    SCOPED_TRACE(s.at);
    ASSERT_TRUE(banner);
    EXPECT_NEAR(banner->y, s.y, 0.01);
  }
  EXPECT_LE(std::abs(banner->rotation), 9);
  // Together with the 800 ms already run this stops just short of the end, with the banner above
  // the top edge; the single step that follows must remove it.
  w.run(184);
  ASSERT_TRUE(banner);  // 983 ms: leaving
  EXPECT_LT(banner->y, 0);
  w.rt->step();
  EXPECT_FALSE(banner);
  EXPECT_TRUE(w.banners().empty());
}

TEST(Voicecaption, ASecondSayCutsTheFirstVoiceButBothBannersRunTheirCourse) {
  Voices w;
  w.vc().say("one");
  w.run(400);
  w.rt->audio().clearCalls();
  w.vc().say("reshuffle");
  const auto calls = w.voiceCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].op, "stop");
  ASSERT_EQ(w.banners().size(), 2u);
  pf::Ref<pf::Group> first(w.banners()[0]), second(w.banners()[1]);
  w.run(600);  // the first at 1000 ms
  EXPECT_FALSE(first);
  ASSERT_TRUE(second);
  // The second banner is 600 ms old here, 300 ms into a sway of 500 ms that goes from 240 to 230:
  // 240 - 10 * 3/5 = 234.
  EXPECT_NEAR(second->y, 234, 0.01);  // three fifths of its sway
  w.run(400);
  EXPECT_FALSE(second);
}

TEST(Voicecaption, WithSoundOffTheClipIsSilentButTheBannerShows) {
  Voices w;
  w.cfg().soundstate = game::toggle::off;
  // checksound() brings the changed setting to the audio. The volume read on channel 0 stays 0
  // after say(), which sets the volume of the voice channel alone.
  w.game->keysound().checksound();
  w.vc().say("reshuffle");
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(0), 0);
  EXPECT_EQ(w.voiceCalls().back().op, "play");
  EXPECT_EQ(w.banners().size(), 1u);
}

TEST(Voicecaption, TestsoundListsTheEntriesAsTouchableTextsThatPlayTheirClip) {
  Voices w;
  pf::Group& parent = w.rt->stage().add<pf::Group>();
  int touched = 0;
  w.vc().testsound(parent, [&](const pf::TouchEvent&) { return ++touched > 0; }, "outtro", 100, 40);
  ASSERT_EQ(parent.numChildren(), 4);
  // Each label is the first five characters of the caption in capitals, so "Level Complete" and
  // "Level Finished" both read "LEVEL".
  const char* labels[] = {"VICTO", "LEVEL", "LEVEL", "WINNE"};
  for (int i = 1; i <= 4; ++i) {
    auto* t = static_cast<pf::Text*>(parent.child(i));
    EXPECT_EQ(t->text, labels[i - 1]);
    EXPECT_EQ(game::controlid(*t), "VOICETEST");
    EXPECT_FLOAT_EQ(t->x, 40);
    // Rows are 15 apart, downwards from the given top: 100, 115, 130 and 145.
    EXPECT_FLOAT_EQ(t->y, 100 + 15 * (i - 1));
    EXPECT_FLOAT_EQ(t->size, 15);
    EXPECT_TRUE(t->touch);
  }
  EXPECT_FLOAT_EQ(w.rt->audio().getVolume(game::Keysound::kVoiceChannel), 0.5f);
  w.rt->audio().clearCalls();
  game::runexec(*parent.child(4));
  const auto calls = w.voiceCalls();
  // Two calls, not the three of say(): testsound() has set the volume while it built the list, so
  // touching an entry just stops the channel and plays.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "stop");
  EXPECT_EQ(calls[1].clip, "voices/winner.mp3");
}

}  // namespace
