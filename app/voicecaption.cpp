/*
 * Speaks a random clip of a named category and drops its caption across the stage on a banner.
 * `preload` has to run first, since `play` uses the sound handles it stores in the table. Each
 * banner sits in `banners_` while three chained tweens carry it down, sway it and lift it out; the
 * last one's callback removes it. Those callbacks reach the banner through a weak pointer and the
 * object through `this`, so the destructor cancels whatever is still running.
 */
#include "app/voicecaption.h"

#include <cctype>
#include <cstdio>

#include "app/game.h"
#include "app/gameconfig.h"
#include "app/keysound.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace game {

namespace {

std::vector<VoiceEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<VoiceEntry> out;
  for (const auto& [base, caption] : list) out.push_back({nullptr, std::string(base) + ".mp3", caption});
  return out;
}

}  // namespace

// `intro` and `two` are not initialised here and stay empty, so `category` returns a valid pointer
// to an empty vector for them and nullptr only for a name it does not know.
VoiceCaptionTable::VoiceCaptionTable()
    : reshuffle(entries({{"reshuffle", "Reshuffling"}})),
      one(entries({{"magical", "Magical"},
                   {"impressive", "Impressive"},
                   {"magnificent", "Magnificent"},
                   {"brilliant", "Brilliant"},
                   {"marvelous", "Marvelous"},
                   {"majestic", "Majestic"},
                   {"glorious", "Glorious"},
                   {"triumphant", "Triumphant"},
                   {"phenomenal", "Phenomenal"},
                   {"spectacular", "Spectacular"},
                   {"fantastic", "Fantastic"},
                   {"awesome", "Awesome"},
                   {"extraordinary", "Extraordinary"},
                   {"astounding", "Astounding"},
                   {"incredible", "Incredible"},
                   {"unbelievable", "Unbelievable"},
                   {"breathtaking", "Breathtaking"}})),
      outtro(entries({{"victory", "Victory !"},
                      {"levelcomplete", "Level Complete"},
                      {"levelfinished", "Level Finished"},
                      {"winner", "Winner!"}})) {}

const std::vector<VoiceEntry>* VoiceCaptionTable::category(const std::string& name) const {
  if (name == "reshuffle") return &reshuffle;
  if (name == "intro") return &intro;
  if (name == "one") return &one;
  if (name == "two") return &two;
  if (name == "outtro") return &outtro;
  return nullptr;
}

std::vector<VoiceEntry>* VoiceCaptionTable::category(const std::string& name) {
  return const_cast<std::vector<VoiceEntry>*>(static_cast<const VoiceCaptionTable&>(*this).category(name));
}

Voicecaption::Voicecaption(Game& g) : game_(g) {}

Voicecaption::~Voicecaption() {
  for (auto& b : banners_) b->transitions.cancelAll();
}

void Voicecaption::preload() {
  pf::Audio& audio = game_.runtime().audio();
  // A category that gains entries must join this list too, or its handles stay empty.
  for (auto* list : {&table_.reshuffle, &table_.one, &table_.outtro})
    for (VoiceEntry& e : *list) e.sound = audio.loadSound(clipPath(e));
}

void Voicecaption::play(const VoiceEntry& e) {
  pf::Audio& audio = game_.runtime().audio();
  audio.stop(Keysound::kVoiceChannel);
  pf::AudioPlayOptions opts;
  opts.channel = Keysound::kVoiceChannel;
  audio.play(e.sound, std::move(opts));
}

void Voicecaption::say(const std::string& name) {
  pf::Runtime& rt = game_.runtime();
  // Reseeds the runtime's shared generator, even when the category turns out unknown or empty. The
  // pick below then follows from the clock's whole second.
  rt.random().seed(static_cast<std::uint64_t>(rt.wallSeconds()));
  const std::vector<VoiceEntry>* list = table_.category(name);
  if (!list || list->empty()) return;
  // `random(n)` gives 1 to n, so 1 is taken off: the 17 entries of `one` use indexes 0 to 16. The
  // empty check above keeps n at 1 or more.
  const VoiceEntry& e = (*list)[static_cast<std::size_t>(rt.random().random(static_cast<int>(list->size())) - 1)];
  rt.audio().setVolume(kVolume, Keysound::kVoiceChannel);
  play(e);
  showBanner(e.caption);
}

// a - b degrees, both new random whole numbers from 1 to 10.
float Voicecaption::tilt() {
  pf::Random& r = game_.runtime().random();
  // Two statements fix the order of the draws, which a single expression would leave open. Draws
  // of 3 and 8 give -5; the range is -9 to 9.
  const int a = r.random(10);
  const int b = r.random(10);
  return static_cast<float>(a - b);
}

void Voicecaption::showBanner(const std::string& caption) {
  pf::Runtime& rt = game_.runtime();
  pf::Group& g = rt.stage().add<pf::Group>();
  // The dark bar is the bar's shadow, so it lies under it.
  auto& shadow = g.add<pf::RoundedRect>(320, 30, 8);
  shadow.x = 5;
  shadow.y = 12;
  shadow.setFillColor(0.05f, 0.03f, 0.1f);
  shadow.alpha = 0.5f;
  g.add<pf::Image>("skins/dropbarbig.png", 320, 40);
  g.add<pf::Text>(caption, game_.gameconfig().font(fontlist::text), 20);
  g.x = pf::Runtime::kContentWidth / 2;
  g.rotation = tilt();

  auto banner = std::make_shared<Banner>();
  banner->group = pf::Ref<pf::Group>(g);
  banners_.push_back(banner);
  const float centre = pf::Runtime::kContentHeight / 2;
  // The callbacks hold the banner weakly, so once `endBanner` erases it from `banners_` a late one
  // finds nothing and stops.
  std::weak_ptr<Banner> weak = banner;

  g.y = kBannerStartY;
  pf::Tween fall;
  fall.y = centre;
  fall.time = kFallMs;
  fall.onComplete = [this, weak, centre] {
    auto b = weak.lock();
    if (!b || !b->group) return;
    pf::Tween sway;
    sway.y = centre - 10;
    sway.rotation = tilt();
    sway.time = kSwayMs;
    sway.onComplete = [this, weak] {
      auto b = weak.lock();
      if (!b || !b->group) return;
      pf::Tween leave;
      leave.y = kBannerStartY;
      leave.rotation = 0;
      leave.time = kLeaveMs;
      leave.onComplete = [this, weak] {
        if (auto b = weak.lock()) endBanner(b);
      };
      b->transitions.add(game_.runtime().transitionTo(*b->group, std::move(leave)));
    };
    // Each stage's transition joins the same list, so one `cancelAll` stops the banner whichever
    // stage it is in.
    b->transitions.add(game_.runtime().transitionTo(*b->group, std::move(sway)));
  };
  banner->transitions.add(rt.transitionTo(g, std::move(fall)));
}

// `b` must be the caller's own pointer, not an element of `banners_`: erasing would otherwise
// change the value being compared against and could free the banner during the call.
void Voicecaption::endBanner(const std::shared_ptr<Banner>& b) {
  if (pf::Group* g = b->group.get()) game_.gameconfig().groupClean(*g);
  b->transitions.cancelAll();
  std::erase(banners_, b);
}

void Voicecaption::testsound(pf::Group& parent, pf::TouchListener listener, const std::string& name, float y,
                             float x) {
  const std::vector<VoiceEntry>* list = table_.category(name);
  if (!list) return;
  pf::Audio& audio = game_.runtime().audio();
  audio.setVolume(kVolume, Keysound::kVoiceChannel);
  const std::string font = game_.gameconfig().font(fontlist::text);
  float at = y;
  for (const VoiceEntry& e : *list) {
    std::string label = e.caption.substr(0, 5);
    for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto& t = parent.add<pf::Text>(label, font, 15);
    t.x = x;
    t.y = at;
    control(t).id = "VOICETEST";
    t.touch = listener;
    // `e` refers into `table_`, so its vectors must not grow or be replaced while these texts can
    // be touched.
    control(t).exec = [this, &e] { play(e); };
    std::printf("im here\n");
    at += 15;
  }
}

}  // namespace game
