// Voice clips with their caption banner: the praise after a long chain, "Reshuffling" and
// the victory line. The clips play on channel 2; the banner falls into the middle of the
// screen, sways and leaves, 1000 ms in all.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/task_group.h"

namespace game {

class Game;

struct VoiceEntry {
  pf::SoundHandle sound;  // empty until `preload`
  std::string file;       // in "voices/", with ".mp3"
  std::string caption;
};

// Every category and its entries, in their order (the order matters to the random pick).
struct VoiceCaptionTable {
  std::vector<VoiceEntry> reshuffle, intro, one, two, outtro;
  VoiceCaptionTable();
  // The category of that name, or nullptr.
  std::vector<VoiceEntry>* category(const std::string& name);
  const std::vector<VoiceEntry>* category(const std::string& name) const;
};

class Voicecaption {
 public:
  static constexpr float kVolume = 0.5f;
  static constexpr float kBannerStartY = -50;
  static constexpr double kFallMs = 300, kSwayMs = 500, kLeaveMs = 200;

  explicit Voicecaption(Game& g);
  ~Voicecaption();
  Voicecaption(const Voicecaption&) = delete;
  Voicecaption& operator=(const Voicecaption&) = delete;

  // Loads the clip of every entry.
  void preload();
  // Speaks one entry of a category ("reshuffle", "outtro", "one"...) with its caption.
  void say(const std::string& category);
  // Lists a category's entries as touchable texts that play their clip.
  void testsound(pf::Group& parent, pf::TouchListener listener, const std::string& category, float y, float x);

  const VoiceCaptionTable& table() const { return table_; }
  static std::string clipPath(const VoiceEntry& e) { return "voices/" + e.file; }

 private:
  struct Banner {
    pf::Ref<pf::Group> group;
    pf::TransitionList transitions;
  };
  void showBanner(const std::string& caption);
  // Stops channel 2 and plays the entry's clip there once: no budget, no pitch.
  void play(const VoiceEntry& e);
  float tilt();
  void endBanner(const std::shared_ptr<Banner>& b);

  Game& game_;
  VoiceCaptionTable table_;
  std::vector<std::shared_ptr<Banner>> banners_;
};

}  // namespace game
