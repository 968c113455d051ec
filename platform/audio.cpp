#include "platform/audio.h"

#include <filesystem>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/files.h"
#include "platform/runtime.h"

namespace pf {

struct SoundClip {
  std::string path;
  double durationMs = 0;
  ALuint buffer = 0;  // 0 on the silent back end, and until the clip first plays
  std::string file;   // a long clip is played from its file, a piece at a time
  bool streamed = false;
  std::vector<unsigned char> encoded;  // a short clip's file as it is, until it first plays
};

double DecodedClip::durationMs() const {
  if (sampleRate <= 0 || channels <= 0) return 0;
  return 1000.0 * static_cast<double>(samples.size() / channels) / sampleRate;
}

namespace {
// A sound file we can play (one or two channels), opened by libsndfile as `sf`; nullptr
// (and `sf` closed) otherwise.
SNDFILE* playable(SNDFILE* sf, const SF_INFO& info, const std::string& file) {
  if (sf && (info.channels < 1 || info.channels > 2 || info.samplerate <= 0)) {
    std::fprintf(stderr, "sound: cannot play %s (%d channels at %d Hz)\n", file.c_str(), info.channels,
                 info.samplerate);
    sf_close(sf);
    return nullptr;
  }
  return sf;
}

// Opens a sound file that we can play; nullptr otherwise.
SNDFILE* openClip(const std::string& file, SF_INFO& info) {
  info = SF_INFO{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) {
    std::error_code ec;
    std::fprintf(stderr, "sound: cannot load %s (%s)\n", file.c_str(),
                 std::filesystem::is_regular_file(file, ec) ? "not a sound file we can decode" : "no such file");
    return nullptr;
  }
  return playable(sf, info, file);
}

// A sound file's bytes in memory, read by libsndfile as if they were the file.
struct MemoryFile {
  const std::vector<unsigned char>& bytes;
  sf_count_t at = 0;

  static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }
  static sf_count_t size(void* self) { return static_cast<sf_count_t>(of(self).bytes.size()); }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    MemoryFile& m = of(self);
    const sf_count_t from = whence == SEEK_CUR ? m.at : whence == SEEK_END ? size(self) : 0;
    const sf_count_t to = from + offset;
    if (to < 0 || to > size(self)) return -1;
    m.at = to;
    return m.at;
  }
  static sf_count_t read(void* out, sf_count_t count, void* self) {
    MemoryFile& m = of(self);
    const sf_count_t n = std::clamp<sf_count_t>(size(self) - m.at, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(out, m.bytes.data() + m.at, static_cast<std::size_t>(n));
    m.at += n;
    return n;
  }
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* self) { return of(self).at; }
};

// Every sample of an open sound file; closes it.
DecodedClip readAll(SNDFILE* sf, const SF_INFO& info) {
  DecodedClip clip;
  clip.sampleRate = info.samplerate;
  clip.channels = info.channels;
  // Compressed formats decode to floats; have them scaled to the full 16-bit range.
  sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  // Some streams only estimate their frame count, so read to the end (the estimate only
  // saves growing the samples as they come).
  if (info.frames > 0 && info.frames < (1 << 26)) clip.samples.reserve(static_cast<std::size_t>(info.frames * info.channels));
  std::array<std::int16_t, 8192> chunk;
  const sf_count_t framesPerChunk = static_cast<sf_count_t>(chunk.size()) / info.channels;
  sf_count_t got;
  while ((got = sf_readf_short(sf, chunk.data(), framesPerChunk)) > 0)
    clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
  sf_close(sf);
  return clip;
}

// Decodes a sound file held in memory (`file` names it in messages).
std::optional<DecodedClip> decodeBytes(const std::vector<unsigned char>& bytes, const std::string& file) {
  SF_VIRTUAL_IO io{MemoryFile::size, MemoryFile::seek, MemoryFile::read, MemoryFile::write, MemoryFile::tell};
  MemoryFile source{bytes};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &source);
  if (!sf) std::fprintf(stderr, "sound: cannot decode %s\n", file.c_str());
  sf = playable(sf, info, file);
  if (!sf) return std::nullopt;
  return readAll(sf, info);
}
}  // namespace

std::optional<DecodedClip> decodeClip(const std::string& file) {
  SF_INFO info;
  SNDFILE* sf = openClip(file, info);
  if (!sf) return std::nullopt;
  return readAll(sf, info);
}

namespace {

constexpr int kCount = Audio::kChannels;

// Where the channels' sound goes. Channel numbers are 1..kChannels; gain 0 is the master.
class Output {
 public:
  virtual ~Output() = default;
  virtual bool hasDevice() const = 0;
  // Reads the file into the clip; false when it cannot.
  virtual bool load(const std::shared_ptr<SoundClip>& clip, const std::string& file) = 0;
  virtual void start(int ch, const SoundClip& clip, int loops) = 0;
  virtual void halt(int ch) = 0;
  // True once a started clip has played to its end.
  virtual bool ended(int ch) const = 0;
  virtual void setGain(int ch, float gain) = 0;
  virtual void setPitch(int ch, float pitch) = 0;
  // Makes a loaded clip playable now (decoding it if it has not played before); false when
  // it cannot be played.
  virtual bool ready(SoundClip&) { return true; }
  // Once a frame: streams move on.
  virtual void pump() {}
  // What Audio::heldBytes tells.
  virtual std::size_t heldBytes() const { return 0; }
  // When `pump` must run again, in ms from its last run (infinity: not before something else).
  virtual double pumpDueMs() const { return Runtime::kNever; }
};

// No device: a clip lasts its real duration (divided by the pitch) on the runtime's clock.
class ClockOutput : public Output {
 public:
  explicit ClockOutput(Runtime& rt) : rt_(rt) {}
  bool hasDevice() const override { return false; }
  bool load(const std::shared_ptr<SoundClip>& clip, const std::string& file) override {
    auto ms = lengthMs(file);
    if (!ms) return false;
    clip->durationMs = *ms;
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
  // Clips longer than this are played from their file rather than decoded whole.
  static constexpr double kStreamFromMs = 20000;

  // Opens a device ("" the default); check ok() after. `decoded` is called on the decoding
  // thread each time a clip is decoded (the next pump puts it on the device).
  AlOutput(const std::string& name, std::function<void()> decoded) : decoded_(std::move(decoded)) {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    QuietStderr quiet;
    device_ = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device_) return;
    // The game sends nothing to effect slots (reverb and the like): without sends each of
    // the mixer's voices is smaller.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    context_ = alcCreateContext(device_, attributes);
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
    for (Stream& st : streams_)
      if (st.made) alDeleteBuffers(kStreamBuffers, st.buffers.data());
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }
  bool ok() const { return sourcesMade_; }

  bool hasDevice() const override { return true; }
  // The length comes from the file's header. A short clip is kept as its file's bytes (a
  // fraction of its samples' size) and decoded when it first plays, so that the clips the
  // player never hears take no room as samples; a long one is played from its file. A file
  // whose header does not tell its length is decoded here.
  bool load(const std::shared_ptr<SoundClip>& handle, const std::string& file) override {
    SoundClip& clip = *handle;
    SF_INFO info;
    SNDFILE* sf = openClip(file, info);
    if (!sf) return false;
    if (info.frames <= 0 || info.frames >= SF_COUNT_MAX) return upload(clip, readAll(sf, info));
    sf_close(sf);
    clip.durationMs = 1000.0 * static_cast<double>(info.frames) / info.samplerate;
    if (clip.durationMs >= kStreamFromMs) {
      clip.streamed = true;
      clip.file = file;
      return true;
    }
    std::ifstream in(file, std::ios::binary);
    clip.encoded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (clip.encoded.empty()) return false;
    shortClips_.push_back(handle);
    return true;
  }
  bool ready(SoundClip& clip) override {
    if (clip.streamed || clip.buffer != 0) return true;
    if (clip.encoded.empty()) return false;
    // The first play: a short clip decodes in a millisecond or two. From then on the device
    // holds its samples, and its file's bytes are let go.
    auto decoded = decodeBytes(clip.encoded, clip.path);
    std::vector<unsigned char>().swap(clip.encoded);
    return decoded && upload(clip, *decoded);
  }
  std::size_t heldBytes() const override {
    std::size_t bytes = sampleBytes_;
    for (const auto& w : shortClips_)
      if (auto c = w.lock()) bytes += c->encoded.size();
    return bytes;
  }
  void start(int ch, const SoundClip& clip, int loops) override {
    const ALuint src = sources_[ch];
    halt(ch);
    if (clip.streamed) {
      startStream(ch, clip, loops);
    } else if (loops < 0) {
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
    Stream& st = streams_[ch];
    if (st.file) {
      sf_close(st.file);
      st.file = nullptr;
    }
  }
  bool ended(int ch) const override {
    // A stream that ran dry only because the loop was late is not over.
    if (streams_[ch].file) return false;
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
  void pump() override {
    for (int ch = 1; ch <= kCount; ++ch)
      if (streams_[ch].file) refill(ch);
  }
  // A stream is topped up when about half its buffers have played.
  double pumpDueMs() const override {
    double due = Runtime::kNever;
    for (int ch = 1; ch <= kCount; ++ch)
      if (streams_[ch].file && streams_[ch].rate > 0)
        due = std::min(due, 1000.0 * kStreamFrames * (kStreamBuffers / 2) / streams_[ch].rate);
    return due;
  }

 private:
  static constexpr int kStreamBuffers = 4;
  static constexpr int kStreamFrames = 16384;  // a third of a second or more a buffer
  struct Stream {
    SNDFILE* file = nullptr;  // open while the stream has more to play
    int loopsLeft = 0;        // -1 forever
    ALenum format = 0;
    int rate = 0, channels = 1;
    bool made = false;
    std::array<ALuint, kStreamBuffers> buffers{};
    std::vector<std::int16_t> chunk;
  };

  bool upload(SoundClip& clip, const DecodedClip& decoded) {
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, decoded.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded.samples.data(),
                 static_cast<ALsizei>(decoded.samples.size() * sizeof(std::int16_t)), decoded.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buf);
      return false;
    }
    buffers_.push_back(buf);
    sampleBytes_ += decoded.samples.size() * sizeof(std::int16_t);
    clip.buffer = buf;
    clip.durationMs = decoded.durationMs();
    return true;
  }

  void startStream(int ch, const SoundClip& clip, int loops) {
    Stream& st = streams_[ch];
    SF_INFO info;
    st.file = openClip(clip.file, info);
    if (!st.file) return;
    sf_command(st.file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    if (!st.made) {
      alGenBuffers(kStreamBuffers, st.buffers.data());
      st.made = alGetError() == AL_NO_ERROR;
      if (!st.made) {
        sf_close(st.file);
        st.file = nullptr;
        return;
      }
    }
    st.loopsLeft = loops;
    st.channels = info.channels;
    st.rate = info.samplerate;
    st.format = info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    st.chunk.resize(static_cast<std::size_t>(kStreamFrames * info.channels));
    alSourcei(sources_[ch], AL_LOOPING, AL_FALSE);
    for (ALuint b : st.buffers)
      if (!fill(st, b) || !queue(ch, b)) break;
  }
  // Reads the next piece into a buffer; false at the end of the last time through.
  bool fill(Stream& st, ALuint buffer) {
    sf_count_t got = 0;
    bool rewound = false;
    while (st.file && got < kStreamFrames) {
      sf_count_t n = sf_readf_short(st.file, st.chunk.data() + got * st.channels, kStreamFrames - got);
      if (n > 0) {
        got += n;
        rewound = false;
        continue;
      }
      if (rewound) {  // nothing to read even from the start
        sf_close(st.file);
        st.file = nullptr;
        break;
      }
      rewound = true;
      // The end of the file: the next time through starts at once, joined without a gap.
      if (st.loopsLeft == 0) {
        sf_close(st.file);
        st.file = nullptr;
        break;
      }
      if (st.loopsLeft > 0) --st.loopsLeft;
      if (sf_seek(st.file, 0, SEEK_SET) < 0) {
        sf_close(st.file);
        st.file = nullptr;
      }
    }
    if (got == 0) return false;
    alBufferData(buffer, st.format, st.chunk.data(), static_cast<ALsizei>(got * st.channels * sizeof(std::int16_t)),
                 st.rate);
    return true;
  }
  bool queue(int ch, ALuint buffer) {
    alSourceQueueBuffers(sources_[ch], 1, &buffer);
    return streams_[ch].file != nullptr;
  }
  void refill(int ch) {
    const ALuint src = sources_[ch];
    Stream& st = streams_[ch];
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && st.file) {
      ALuint b = 0;
      alSourceUnqueueBuffers(src, 1, &b);
      if (fill(st, b)) alSourceQueueBuffers(src, 1, &b);
    }
    ALint state = AL_PLAYING, queued = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0) alSourcePlay(src);  // it ran dry while the loop was late
  }

  std::function<void()> decoded_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::array<ALuint, kCount + 1> sources_{};
  bool sourcesMade_ = false;
  std::vector<ALuint> buffers_;
  std::size_t sampleBytes_ = 0;                       // in buffers_
  std::vector<std::weak_ptr<SoundClip>> shortClips_;  // each keeps its file until it plays
  std::array<Stream, kCount + 1> streams_{};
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
    if (!out_->load(clip, rt_.files().path(path, BaseDir::Resource))) return nullptr;
    return clip;
  }

  int play(const SoundHandle& clip, AudioPlayOptions opts) override {
    if (!clip || clip->durationMs <= 0 || !out_->ready(*clip)) return 0;
    int ch = opts.channel == 0 ? findFreeChannel(1) : opts.channel;
    if (!valid(ch)) return 0;
    settle(ch);
    if (channels_[ch].clip) finish(ch, false);
    Channel& c = channels_[ch];
    c.clip = clip;
    ++playing_;
    c.onComplete = std::move(opts.onComplete);
    c.endsAt = opts.loops < 0 ? Runtime::kNever : rt_.now() + clip->durationMs * (opts.loops + 1) / c.pitch;
    out_->start(ch, *clip, opts.loops);
    note({"play", clip->path, ch, 0, opts.loops});
    askWake();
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
    Channel& c = channels_[channel];
    // What is left of the clip plays at the new pitch.
    const double now = rt_.now();
    if (c.clip && c.endsAt != Runtime::kNever) c.endsAt = now + std::max(0.0, c.endsAt - now) * c.pitch / pitch;
    c.pitch = pitch;
    out_->setPitch(channel, pitch);
    askWake();
    note({"pitch", "", channel, pitch});
  }
  float getPitch(int channel) const override { return valid(channel) ? channels_[channel].pitch : 1; }

  double duration(const SoundHandle& clip) const override { return clip ? clip->durationMs : 0; }
  bool hasDevice() const override { return out_->hasDevice(); }
  std::size_t heldBytes() const override { return out_->heldBytes(); }
  const std::vector<AudioCall>& calls() const override { return calls_; }
  void clearCalls() override { calls_.clear(); }

  void poll() override {
    out_->pump();
    pumped_ = rt_.now();
    polling_ = true;
    if (playing_ > 0)
      for (int ch = 1; ch <= kCount; ++ch) settle(ch);
    polling_ = false;
    // A callback may play or stop again; what it queues waits for the next poll.
    auto due = std::move(due_);
    due_.clear();
    for (auto& [fn, completed] : due) fn(completed);
    askWake();
  }

 private:
  struct Channel {
    SoundHandle clip;  // set while a clip is on the channel
    std::function<void(bool)> onComplete;
    float volume = 1;
    float pitch = 1;
    double endsAt = Runtime::kNever;  // when its clip should be over, on the runtime's clock
  };
  static bool valid(int ch) { return ch >= 1 && ch <= kCount; }

  // The next poll is due by the first end of a clip (each frame once that is past, until the
  // output says it has ended), a stream's top-up, or at once for completions waiting.
  void askWake() {
    double due = pumped_ + out_->pumpDueMs();
    if (!due_.empty()) due = rt_.now();
    if (playing_ > 0)
      for (int ch = 1; ch <= kCount; ++ch)
        if (channels_[ch].clip) due = std::min(due, channels_[ch].endsAt);
    if (due != Runtime::kNever) rt_.wakeAt(due);
  }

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
    if (c.clip) --playing_;
    c.clip.reset();
    if (!polling_) askWake();  // the poll delivers what it ended itself
  }

  Runtime& rt_;
  std::unique_ptr<Output> out_;
  bool record_;
  int poller_ = 0;
  std::array<Channel, kCount + 1> channels_{};
  int playing_ = 0;  // channels with a clip on them
  double pumped_ = 0;  // when the output was last pumped
  bool polling_ = false;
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
    auto al = std::make_unique<AlOutput>(*device, [&rt] { rt.wake(); });
    if (al->ok()) return std::make_unique<Mixer>(rt, std::move(al), false);
    std::fprintf(stderr, "audio: no sound device, running silent\n");
  }
  return std::make_unique<Mixer>(rt, std::make_unique<ClockOutput>(rt), rt.headless());
}

}  // namespace pf
