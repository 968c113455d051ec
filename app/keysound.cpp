/*
 * Loads the sound clips by name and plays them under a shared budget of running effects, and flips
 * the user toggles held in AppConfig. The effect players go through `effect`, which looks up the
 * clip, finds a free channel, counts the sound in `numchannels` and then sets the pitch; the
 * completion callback gives the count back. The falcon's flight and the ambience use fixed
 * channels and skip that count. `preloadDefaults` has to run first, since it fills the clip map,
 * picks the ambience and fixes the pitch rule.
 */
#include "app/keysound.h"

#include "app/game.h"
#include "app/gameconfig.h"
#include "level/play/level.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace game {

namespace {

// The effect clips in "sndfx/", in loading order.
const char* const kEffectClips[] = {
    "levelintro", "drop",     "vacuum",  "match",    "match2",    "match3",     "match4",    "match5",
    "newpowerup", "flush",    "swap",    "jelly",    "wrapper",   "select",     "endlevel",  "coin",
    "chaching",   "plank",    "gameover", "netout2", "bonus",     "obstacle",   "crack",     "tesla",
    "tesla2",     "staticoff", "swarm",  "winding",  "key",       "biteapple",  "heartbeat", "timebeat",
    "rose",       "pop",      "stinger", "checked",  "eggup",     "parrotfly",  "parrotin",  "steam",
    "scrape",     "scrapeturn", "pestland",
};

std::string clipPath(const std::string& name) { return "sndfx/" + name + ".mp3"; }

// Flips a toggle: "on" becomes "off", anything else "on".
std::string& flip(std::string& state) {
  state = state == toggle::on ? toggle::off : toggle::on;
  return state;
}

}  // namespace

Keysound::Keysound(Game& g) : game_(g) {}

void Keysound::preloadDefaults() {
  pf::Audio& audio = game_.runtime().audio();
  pitchRule_ = !game_.gameconfig().nosoundpitch();
  // Just one of the two ambience clips is loaded, so `clip` gives nullptr for the other name.
  const std::string ambienceName = pitchRule_ ? "ambience1" : "ambience2";
  ambience_ = audio.loadSound(clipPath(ambienceName));
  clips_[ambienceName] = ambience_;
  for (const char* name : kEffectClips) clips_[name] = audio.loadSound(clipPath(name));
  audio.reserveChannels(kReservedChannels);
}

pf::SoundHandle Keysound::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::string Keysound::matchClip(int matchpitch) {
  switch (matchpitch) {
    case 1: return "match2";
    case 2: return "match3";
    case 3: return "match4";
    case 4:
    case 5: return "match5";
    // 0, negative values and anything above 5 land here.
    default: return "match";
  }
}

void Keysound::effect(const std::string& name, Pitch pitch) {
  pf::SoundHandle c = clip(name);
  if (!c) return;  // nothing loaded under that name: no count, no channel
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  if (cfg.numchannels > cfg.maxchannels) return;
  pf::Audio& audio = game_.runtime().audio();
  const int channel = audio.findFreeChannel();
  if (channel == 0) return;
  // Counted before `play`, so a callback can't take the count down before it has gone up.
  ++cfg.numchannels;
  // The callback may fire after this object is gone; the expired weak pointer then keeps it from
  // touching `this`.
  std::weak_ptr<char> alive = alive_;
  pf::AudioPlayOptions opts;
  opts.channel = channel;
  opts.onComplete = [this, alive](bool) {
    if (!alive.expired()) --game_.gameconfig().getAppConfig().numchannels;
  };
  // A result of 0 means that nothing started, so the count is taken back here.
  if (audio.play(c, std::move(opts)) == 0) {
    --cfg.numchannels;
    return;
  }
  // `Pitch::None` leaves the channel's pitch as it is, while `Pitch::One` sets it to 1 explicitly.
  if (!pitchRule_ || pitch == Pitch::None) return;
  float value = 1;
  // A draw of 80 gives 180 / 180 = 1.0 here; the same draw under R2 gives 280 / 180, about 1.56.
  if (pitch == Pitch::R) value = static_cast<float>(game_.runtime().random().random(160) + 100) / 180.0f;
  if (pitch == Pitch::R2) value = static_cast<float>(game_.runtime().random().random(160) + 200) / 180.0f;
  audio.setPitch(channel, value);
}

void Keysound::match() { effect(matchClip(game_.level().getlevelstatus().matchpitch), Pitch::One); }

void Keysound::parrotfly() {
  pf::SoundHandle c = clip("parrotfly");
  if (!c) return;
  pf::Audio& audio = game_.runtime().audio();
  pf::AudioPlayOptions opts;
  opts.channel = kParrotChannel;
  if (audio.play(c, std::move(opts)) != 0 && pitchRule_) audio.setPitch(kParrotChannel, 1);
}

// ---------------------------------------------------------------- toggles and music

std::string Keysound::mute() {
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  flip(cfg.soundstate);
  // Without a channel argument the volume applies to the whole output, separately from the
  // ambience channel's own volume.
  game_.runtime().audio().setVolume(cfg.soundstate == toggle::off ? 0.0f : 1.0f);
  // `saveSettings` takes no argument, so the new state must already be in AppConfig.
  game_.gameconfig().saveSettings();
  return cfg.soundstate;
}

std::string Keysound::muteMusic() {
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  if (flip(cfg.musicstate) == toggle::off)
    ambienceOff();
  else
    ambienceOn();
  game_.gameconfig().saveSettings();
  return cfg.musicstate;
}

std::string Keysound::bannermute() {
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  // Only the stored state changes here; showing or hiding a banner is left to whoever reads it.
  flip(cfg.bannerstate);
  game_.gameconfig().saveSettings();
  return cfg.bannerstate;
}

std::string Keysound::hintmute() {
  AppConfig& cfg = game_.gameconfig().getAppConfig();
  flip(cfg.hintstate);
  game_.gameconfig().saveSettings();
  return cfg.hintstate;
}

void Keysound::checksound() {
  const AppConfig& cfg = game_.gameconfig().getAppConfig();
  game_.runtime().audio().setVolume(cfg.soundstate == toggle::off ? 0.0f : 1.0f);
  // Any value other than "off" counts as on, for sound and music alike.
  if (cfg.musicstate == toggle::off)
    ambienceOff();
  else
    ambienceOn();
}

void Keysound::ambienceOn() { game_.runtime().audio().setVolume(kAmbienceVolume, kAmbienceChannel); }

// The loop isn't stopped, only turned down to 0, so `ambienceOn` can bring it back without a new
// `play`.
void Keysound::ambienceOff() { game_.runtime().audio().setVolume(0, kAmbienceChannel); }

void Keysound::ambience() {
  pf::Audio& audio = game_.runtime().audio();
  audio.stop(kAmbienceChannel);
  // `musicstate` isn't consulted here; `checksound` called afterwards applies it.
  audio.setVolume(kAmbienceVolume, kAmbienceChannel);
  pf::AudioPlayOptions opts;
  opts.channel = kAmbienceChannel;
  opts.loops = -1;
  audio.play(ambience_, std::move(opts));
}

}  // namespace game
