#include "platform/audio.h"

#include "platform/runtime.h"

namespace pf {

struct SoundClip {
  std::string path;
};

namespace {
class SilentAudio : public Audio {
 public:
  SoundHandle loadSound(const std::string& path) override { return std::make_shared<SoundClip>(SoundClip{path}); }
  int play(const SoundHandle&, AudioPlayOptions) override { return 0; }
  void stop(int) override {}
  void setVolume(float v, int channel) override {}
  float getVolume(int) const override { return 1; }
  void reserveChannels(int n) override { reserved_ = n; }
  int reservedChannels() const override { return reserved_; }
  int findFreeChannel(int) const override { return 0; }
  bool isChannelPlaying(int) const override { return false; }
  void setPitch(int, float) override {}
  float getPitch(int) const override { return 1; }
  double duration(const SoundHandle&) const override { return 0; }
  bool hasDevice() const override { return false; }
  const std::vector<AudioCall>& calls() const override { return calls_; }
  void clearCalls() override {}

 private:
  int reserved_ = 0;
  std::vector<AudioCall> calls_;
};
}  // namespace

std::unique_ptr<Audio> makeAudio(Runtime&) { return std::make_unique<SilentAudio>(); }

}  // namespace pf
