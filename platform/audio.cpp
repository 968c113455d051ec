#include "platform/audio.h"

#include <filesystem>

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/files.h"
#include "platform/runtime.h"

namespace pf {

struct SoundClip {
  std::string path;
  double durationMs = 0;
  ALuint buffer = 0;  // 0 on the silent back end
};

double DecodedClip::durationMs() const {
  if (sampleRate <= 0 || channels <= 0) return 0;
  return 1000.0 * static_cast<double>(samples.size() / channels) / sampleRate;
}

namespace {
// Opens a sound file that we can play (one or two channels); nullptr otherwise.
SNDFILE* openClip(const std::string& file, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) {
    std::error_code ec;
    std::fprintf(stderr, "sound: cannot load %s (%s)\n", file.c_str(),
                 std::filesystem::is_regular_file(file, ec) ? "not a sound file we can decode" : "no such file");
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    std::fprintf(stderr, "sound: cannot play %s (%d channels at %d Hz)\n", file.c_str(), info.channels,
                 info.samplerate);
    sf_close(sf);
    return nullptr;
  }
  return sf;
}
}  // namespace

std::optional<DecodedClip> decodeClip(const std::string& file) {
  SF_INFO info;
  SNDFILE* sf = openClip(file, info);
  if (!sf) return std::nullopt;
  DecodedClip clip;
  clip.sampleRate = info.samplerate;
  clip.channels = info.channels;
  // Compressed formats decode to floats; have them scaled to the full 16-bit range.
  sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  // Some streams only estimate their frame count, so read to the end.
  std::array<std::int16_t, 8192> chunk;
  const sf_count_t framesPerChunk = static_cast<sf_count_t>(chunk.size()) / info.channels;
  sf_count_t got;
  while ((got = sf_readf_short(sf, chunk.data(), framesPerChunk)) > 0)
    clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
  sf_close(sf);
  return clip;
}

namespace {

constexpr int kCount = Audio::kChannels;

// Where the channels' sound goes. Channel numbers are 1..kChannels; gain 0 is the master.
class Output {
 public:
  virtual ~Output() = default;
  virtual bool hasDevice() const = 0;
  // Reads the file into the clip; false when it cannot.
  virtual bool load(SoundClip& clip, const std::string& file) = 0;
  virtual void start(int ch, const SoundClip& clip, int loops) = 0;
  virtual void halt(int ch) = 0;
  // True once a started clip has played to its end.
  virtual bool ended(int ch) const = 0;
  virtual void setGain(int ch, float gain) = 0;
  virtual void setPitch(int ch, float pitch) = 0;
};

// No device: a clip lasts its real duration (divided by the pitch) on the runtime's clock.
class ClockOutput : public Output {
 public:
  explicit ClockOutput(Runtime& rt) : rt_(rt) {}
  bool hasDevice() const override { return false; }
  bool load(SoundClip& clip, const std::string& file) override {
    auto ms = lengthMs(file);
    if (!ms) return false;
    clip.durationMs = *ms;
    return true;
  }
  void start(int ch, const SoundClip& clip, int loops) override {
    Track& t = tracks_[ch];
    t.lengthMs = loops < 0 ? std::numeric_limits<double>::infinity() : clip.durationMs * (loops + 1);
    t.playedMs = 0;
    t.sinceMs = rt_.now();
  }
  void halt(int ch) override { tracks_[ch].lengthMs = 0; }
  bool ended(int ch) const override {
    const Track& t = tracks_[ch];
    return t.playedMs + (rt_.now() - t.sinceMs) * t.pitch >= t.lengthMs;
  }
  void setGain(int, float) override {}
  void setPitch(int ch, float pitch) override {
    Track& t = tracks_[ch];
    const double now = rt_.now();
    t.playedMs += (now - t.sinceMs) * t.pitch;
    t.sinceMs = now;
    t.pitch = pitch;
  }

 private:
  struct Track {
    double lengthMs = 0, playedMs = 0, sinceMs = 0;
    double pitch = 1;
  };
  // Only the length is needed here, and libsndfile knows it without decoding the samples
  // (a game loads some sixty clips at each start, and tests start many games).
  static std::optional<double> lengthMs(const std::string& file) {
    SF_INFO info;
    SNDFILE* sf = openClip(file, info);
    if (!sf) return std::nullopt;
    sf_close(sf);
    if (info.frames > 0 && info.frames < SF_COUNT_MAX) return 1000.0 * static_cast<double>(info.frames) / info.samplerate;
    auto decoded = decodeClip(file);
    if (!decoded) return std::nullopt;
    return decoded->durationMs();
  }

  Runtime& rt_;
  std::array<Track, kCount + 1> tracks_{};
};

// Keeps the sound driver's start-up chatter (ALSA prints a page when there is no card)
// off the console while the device is opened.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class AlOutput : public Output {
 public:
  // Opens a device ("" the default); check ok() after.
  explicit AlOutput(const std::string& name) {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    QuietStderr quiet;
    device_ = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device_) return;
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) return;
    alGenSources(kCount, sources_.data() + 1);
    sourcesMade_ = alGetError() == AL_NO_ERROR;
  }
  ~AlOutput() override {
    if (sourcesMade_) {
      for (int ch = 1; ch <= kCount; ++ch) halt(ch);
      alDeleteSources(kCount, sources_.data() + 1);
    }
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }
  bool ok() const { return sourcesMade_; }

  bool hasDevice() const override { return true; }
  bool load(SoundClip& clip, const std::string& file) override {
    auto decoded = decodeClip(file);
    if (!decoded) return false;
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, decoded->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded->samples.data(),
                 static_cast<ALsizei>(decoded->samples.size() * sizeof(std::int16_t)), decoded->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buf);
      return false;
    }
    buffers_.push_back(buf);
    clip.buffer = buf;
    clip.durationMs = decoded->durationMs();
    return true;
  }
  void start(int ch, const SoundClip& clip, int loops) override {
    const ALuint src = sources_[ch];
    halt(ch);
    if (loops < 0) {
      alSourcei(src, AL_BUFFER, static_cast<ALint>(clip.buffer));
      alSourcei(src, AL_LOOPING, AL_TRUE);
    } else {
      // n further times: the same buffer queued n + 1 times ends by itself.
      alSourcei(src, AL_LOOPING, AL_FALSE);
      std::vector<ALuint> queue(static_cast<std::size_t>(loops) + 1, clip.buffer);
      alSourceQueueBuffers(src, static_cast<ALsizei>(queue.size()), queue.data());
    }
    alSourcePlay(src);
  }
  void halt(int ch) override {
    alSourceStop(sources_[ch]);
    alSourcei(sources_[ch], AL_BUFFER, 0);
  }
  bool ended(int ch) const override {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[ch], AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
  }
  void setGain(int ch, float gain) override {
    if (ch == 0)
      alListenerf(AL_GAIN, gain);
    else
      alSourcef(sources_[ch], AL_GAIN, gain);
  }
  void setPitch(int ch, float pitch) override { alSourcef(sources_[ch], AL_PITCH, pitch); }

 private:
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::array<ALuint, kCount + 1> sources_{};
  bool sourcesMade_ = false;
  std::vector<ALuint> buffers_;
};

// The channel rules, the same on every output.
class Mixer : public Audio {
 public:
  Mixer(Runtime& rt, std::unique_ptr<Output> out, bool record) : rt_(rt), out_(std::move(out)), record_(record) {
    poller_ = rt_.addPoller([this] { poll(); });
  }
  ~Mixer() override { rt_.removePoller(poller_); }

  SoundHandle loadSound(const std::string& path) override {
    note({"load", path});
    auto clip = std::make_shared<SoundClip>();
    clip->path = path;
    if (!out_->load(*clip, rt_.files().path(path, BaseDir::Resource))) return nullptr;
    return clip;
  }

  int play(const SoundHandle& clip, AudioPlayOptions opts) override {
    if (!clip || clip->durationMs <= 0) return 0;
    int ch = opts.channel == 0 ? findFreeChannel(1) : opts.channel;
    if (!valid(ch)) return 0;
    settle(ch);
    if (channels_[ch].clip) finish(ch, false);
    Channel& c = channels_[ch];
    c.clip = clip;
    c.onComplete = std::move(opts.onComplete);
    out_->start(ch, *clip, opts.loops);
    note({"play", clip->path, ch, 0, opts.loops});
    return ch;
  }

  void stop(int channel) override {
    note({"stop", "", channel});
    for (int ch = 1; ch <= kCount; ++ch)
      if ((channel == 0 || ch == channel) && channels_[ch].clip) finish(ch, false);
  }

  void setVolume(float v, int channel) override {
    if (channel != 0 && !valid(channel)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    (channel == 0 ? master_ : channels_[channel].volume) = v;
    out_->setGain(channel, v);
    note({"volume", "", channel, v});
  }
  float getVolume(int channel) const override {
    if (channel == 0) return master_;
    return valid(channel) ? channels_[channel].volume : 0;
  }

  void reserveChannels(int n) override {
    reserved_ = std::clamp(n, 0, kCount);
    note({"reserve", "", reserved_});
  }
  int reservedChannels() const override { return reserved_; }

  int findFreeChannel(int from) const override {
    for (int ch = std::max(from, reserved_ + 1); ch <= kCount; ++ch)
      if (!isChannelPlaying(ch)) return ch;
    return 0;
  }
  bool isChannelPlaying(int channel) const override {
    return valid(channel) && channels_[channel].clip && !out_->ended(channel);
  }

  void setPitch(int channel, float pitch) override {
    if (!valid(channel) || !(pitch > 0)) return;
    channels_[channel].pitch = pitch;
    out_->setPitch(channel, pitch);
    note({"pitch", "", channel, pitch});
  }
  float getPitch(int channel) const override { return valid(channel) ? channels_[channel].pitch : 1; }

  double duration(const SoundHandle& clip) const override { return clip ? clip->durationMs : 0; }
  bool hasDevice() const override { return out_->hasDevice(); }
  const std::vector<AudioCall>& calls() const override { return calls_; }
  void clearCalls() override { calls_.clear(); }

  void poll() override {
    for (int ch = 1; ch <= kCount; ++ch) settle(ch);
    // A callback may play or stop again; what it queues waits for the next poll.
    auto due = std::move(due_);
    due_.clear();
    for (auto& [fn, completed] : due) fn(completed);
  }

 private:
  struct Channel {
    SoundHandle clip;  // set while a clip is on the channel
    std::function<void(bool)> onComplete;
    float volume = 1;
    float pitch = 1;
  };
  static bool valid(int ch) { return ch >= 1 && ch <= kCount; }

  void note(AudioCall call) {
    if (record_) calls_.push_back(std::move(call));
  }
  // A clip that has played to its end leaves its channel.
  void settle(int ch) {
    if (channels_[ch].clip && out_->ended(ch)) finish(ch, true);
  }
  void finish(int ch, bool completed) {
    Channel& c = channels_[ch];
    if (!completed) out_->halt(ch);
    if (c.onComplete) due_.emplace_back(std::move(c.onComplete), completed);
    c.onComplete = nullptr;
    c.clip.reset();
  }

  Runtime& rt_;
  std::unique_ptr<Output> out_;
  bool record_;
  int poller_ = 0;
  std::array<Channel, kCount + 1> channels_{};
  float master_ = 1;
  int reserved_ = 0;
  std::vector<AudioCall> calls_;
  std::vector<std::pair<std::function<void(bool)>, bool>> due_;
};

}  // namespace

std::unique_ptr<Audio> makeAudio(Runtime& rt) {
  return makeAudio(rt, rt.headless() ? std::nullopt : std::optional<std::string>(""));
}

std::unique_ptr<Audio> makeAudio(Runtime& rt, const std::optional<std::string>& device) {
  if (device) {
    auto al = std::make_unique<AlOutput>(*device);
    if (al->ok()) return std::make_unique<Mixer>(rt, std::move(al), false);
    std::fprintf(stderr, "audio: no sound device, running silent\n");
  }
  return std::make_unique<Mixer>(rt, std::make_unique<ClockOutput>(rt), rt.headless());
}

}  // namespace pf
