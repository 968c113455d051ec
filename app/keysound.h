// Sound effects and the ambience music.
//
// Channel 1 loops the ambience, 2 carries the voice clips, 3 the falcon's flight; every
// effect plays on another free channel, within the budget `maxchannels` of AppConfig.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace game {

class Game;

class Keysound {
 public:
  explicit Keysound(Game& g);

  static constexpr int kAmbienceChannel = 1;
  static constexpr int kVoiceChannel = 2;
  static constexpr int kParrotChannel = 3;
  static constexpr int kReservedChannels = 3;
  static constexpr float kAmbienceVolume = 0.8f;

  // Loads the ambience and every effect clip, then reserves channels 1 to 3. Fixes the pitch
  // rule from the device model, so start-up calls it after storing the model.
  void preloadDefaults();

  // --- toggles; each saves the settings and gives the new state ---
  std::string mute();
  std::string muteMusic();
  std::string bannermute();
  std::string hintmute();
  // Applies the stored sound and music toggles to the volumes.
  void checksound();
  void ambienceOn();
  void ambienceOff();
  // (Re)starts the ambience loop on channel 1 at full ambience volume.
  void ambience();

  // --- the effect players ---
  void plank() { effect("plank", Pitch::R); }
  void gameover() { effect("gameover", Pitch::R); }
  void bonus() { effect("bonus", Pitch::R); }
  void netout() { effect("netout2", Pitch::One); }
  void coin() { effect("coin", Pitch::R); }
  void chaching() { effect("chaching", Pitch::R); }
  void stinger() { effect("stinger", Pitch::One); }
  void parrotin() { effect("parrotin", Pitch::One); }
  void endlevel() { effect("endlevel", Pitch::One); }
  void levelintro() { effect("levelintro", Pitch::R); }
  void select() { effect("select", Pitch::R); }
  void swap() { effect("swap", Pitch::R); }
  void jelly() { effect("jelly", Pitch::R); }
  void wrapper() { effect("wrapper", Pitch::R); }
  void straightflush() { effect("flush", Pitch::R); }
  void vacuum() { effect("vacuum", Pitch::R); }
  void obstacle() { effect("obstacle", Pitch::One); }
  void drop() { effect("drop", Pitch::R); }
  void newpowerup() { effect("newpowerup", Pitch::R); }
  void crack() { effect("crack", Pitch::One); }
  void tesla() { effect("tesla", Pitch::R); }
  void tesla2() { effect("tesla2", Pitch::R2); }
  void staticoff() { effect("staticoff", Pitch::One); }
  void swarm() { effect("swarm", Pitch::R); }
  void winding() { effect("winding", Pitch::R); }
  void key() { effect("key", Pitch::None); }
  void biteapple() { effect("biteapple", Pitch::None); }
  void eggup() { effect("eggup", Pitch::R); }
  void heartbeat() { effect("heartbeat", Pitch::None); }
  void timebeat() { effect("timebeat", Pitch::One); }
  void rose() { effect("rose", Pitch::None); }
  void pop() { effect("pop", Pitch::One); }
  void steam() { effect("steam", Pitch::One); }
  void checked() { effect("checked", Pitch::One); }
  void scrape() { effect("scrape", Pitch::One); }
  void scrapeturn() { effect("scrapeturn", Pitch::One); }
  void pestland() { effect("pestland", Pitch::One); }
  // The clip follows `matchpitch` of the running level.
  void match();
  // The falcon's flight: always on channel 3, outside the budget.
  void parrotfly();
  // Players without a clip: they play nothing and touch no channel; each only counts its calls.
  void drums() { ++silentplays_["drums"]; }
  void bell() { ++silentplays_["bell"]; }
  void hoho() { ++silentplays_["hoho"]; }
  void ghost() { ++silentplays_["ghost"]; }
  void bloom() { ++silentplays_["bloom"]; }
  void owl() { ++silentplays_["owl"]; }
  // How often a player without a clip has been called.
  int silentplays(const std::string& name) const {
    auto it = silentplays_.find(name);
    return it == silentplays_.end() ? 0 : it->second;
  }

  // The clip that `match` plays for a `matchpitch` value.
  static std::string matchClip(int matchpitch);
  // The loaded clip of that name ("select", "ambience1"...), or nullptr.
  pf::SoundHandle clip(const std::string& name) const;
  // Whether the players set a pitch (false on the limited device).
  bool pitchRule() const { return pitchRule_; }

 private:
  enum class Pitch { R, R2, One, None };
  void effect(const std::string& name, Pitch pitch);

  Game& game_;
  std::map<std::string, pf::SoundHandle> clips_;
  std::map<std::string, int> silentplays_;
  pf::SoundHandle ambience_;
  bool pitchRule_ = true;
  // Completion callbacks outlive nothing: they check this before touching the module.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace game
