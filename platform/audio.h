// Sound: clips loaded whole into memory, played on numbered channels.
//
// With a sound device the channels are OpenAL sources: a short clip waits as its file's
// bytes until it first plays, is decoded then, and its samples stay on the device for every
// channel that plays it; a long one (the ambience) is played from its file in small pieces.
// Without one (and always when
// headless) a silent back end ends clips after their real duration on the runtime's clock,
// so the game runs silent and tests never wait. Headless, that back end also records every
// call for the tests.
//
// Completion callbacks never run inside a call to this layer: a clip that ends, and a
// channel that is stopped (or replaced by a new play on it), queue their callback, and
// the queue is delivered in the next frame's poll phase, in the order things happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class Runtime;

struct SoundClip;
using SoundHandle = std::shared_ptr<SoundClip>;

struct AudioPlayOptions {
  int channel = 0;  // 0: the first free unreserved channel
  int loops = 0;    // 0 once, n further times, -1 forever
  // Runs when the clip ends or its channel is stopped (completed false when stopped).
  std::function<void(bool completed)> onComplete;
};

// One call made to the audio layer, as the recording back end keeps it.
struct AudioCall {
  std::string op;      // "load", "play", "stop", "volume", "pitch", "reserve"
  std::string clip;    // clip path for load and play
  int channel = 0;     // "reserve": the number of channels reserved
  float value = 0;     // volume or pitch
  int loops = 0;
};

// A whole clip as 16-bit interleaved samples.
struct DecodedClip {
  int sampleRate = 0;
  int channels = 0;  // 1 or 2
  std::vector<std::int16_t> samples;
  double durationMs() const;
};

// Decodes a sound file (MP3, WAV, OGG...); nothing when it cannot be read.
std::optional<DecodedClip> decodeClip(const std::string& file);

class Audio {
 public:
  static constexpr int kChannels = 32;
  virtual ~Audio() = default;

  // Loads a whole clip (MP3, WAV, OGG) from the resource directory (an absolute path is
  // used as it is); nullptr when it cannot be read.
  virtual SoundHandle loadSound(const std::string& path) = 0;
  // Plays a clip; gives the channel used, or 0 when none was free or the clip is empty.
  // A clip already playing on the requested channel is stopped first.
  virtual int play(const SoundHandle& clip, AudioPlayOptions opts = {}) = 0;
  // Stops one channel, or every channel with 0.
  virtual void stop(int channel = 0) = 0;
  // Volume 0..1 of one channel, or the master volume with channel 0. Stays until set again.
  virtual void setVolume(float v, int channel = 0) = 0;
  virtual float getVolume(int channel = 0) const = 0;
  // The first n channels are left out of the free-channel search.
  virtual void reserveChannels(int n) = 0;
  virtual int reservedChannels() const = 0;
  // The first free channel from `from` on that is not reserved, or 0.
  virtual int findFreeChannel(int from = 1) const = 0;
  virtual bool isChannelPlaying(int channel) const = 0;
  // Sets the pitch of the source of a channel; it stays until set again.
  virtual void setPitch(int channel, float pitch) = 0;
  virtual float getPitch(int channel) const = 0;
  // The clip's length in ms.
  virtual double duration(const SoundHandle& clip) const = 0;
  // True when sound reaches a device.
  virtual bool hasDevice() const = 0;
  // Bytes of sound kept in memory: the samples of clips on the device and the files of clips
  // that have not played yet (0 without a device).
  virtual std::size_t heldBytes() const = 0;
  // Every call so far (recording back end; empty otherwise).
  virtual const std::vector<AudioCall>& calls() const = 0;
  virtual void clearCalls() = 0;
  // Ends what has ended and delivers the queued completions; the runtime's poller calls it
  // once a frame.
  virtual void poll() = 0;
};

// Makes the audio layer for a runtime: with a window the default sound device, headless
// the silent recording back end.
std::unique_ptr<Audio> makeAudio(Runtime& rt);
// The same with a choice of output: nothing for the silent back end, "" for the default
// device, or a device by name. A device that cannot be opened prints one line and the
// layer runs silent.
std::unique_ptr<Audio> makeAudio(Runtime& rt, const std::optional<std::string>& device);

}  // namespace pf
