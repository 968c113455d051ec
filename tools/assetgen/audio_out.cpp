// MP3 writing through libsndfile (LAME underneath) and speech through
// espeak-ng.
#include <espeak-ng/speak_lib.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sound.h"

namespace assetgen {

// Writes the clip as one mono MP3. `quality` runs from 0 to 1 with 1 the best, the reverse of the
// library's scale: 0.8 becomes a level of 0.2.
void write_mp3(const Clip& clip, const std::string& file, double quality) {
  SF_INFO info{};
  info.samplerate = clip.rate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + file + ": " + sf_strerror(nullptr));
  int mode = SF_BITRATE_MODE_CONSTANT;
  double level = 1.0 - quality;  // libsndfile: 0 is the best quality
  // Both settings must reach the encoder before the first samples are written.
  sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  sf_write_float(f, clip.samples.data(), static_cast<sf_count_t>(clip.samples.size()));
  sf_close(f);
}

namespace {

std::vector<short>* speech_sink = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
  // espeak-ng calls back with a null `wav` when the speech has ended, and that call adds nothing.
  if (wav && speech_sink) speech_sink->insert(speech_sink->end(), wav, wav + count);
  // Zero tells espeak-ng to go on; 1 would stop the speech.
  return 0;
}

int speech_rate() {
  // The engine starts on the first call only. If the start throws, the static stays unset and the
  // next call tries again.
  static int rate = [] {
    int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (r <= 0) throw std::runtime_error("espeak-ng did not start");
    espeak_SetSynthCallback(collect);
    if (espeak_SetVoiceByName("en-us+m3") != EE_OK && espeak_SetVoiceByName("en") != EE_OK)
      throw std::runtime_error("espeak-ng has no English voice");
    espeak_SetParameter(espeakRATE, 140, 0);
    espeak_SetParameter(espeakPITCH, 58, 0);
    espeak_SetParameter(espeakRANGE, 90, 0);
    return r;
  }();
  return rate;
}

}  // namespace

Clip speak(const std::string& text) {
  Clip clip;
  clip.rate = speech_rate();
  std::vector<short> pcm;
  speech_sink = &pcm;
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  // Waits for pending speech, so that the sink outlives the last callback.
  espeak_Synchronize();
  speech_sink = nullptr;
  // trim the silence around the words, keeping 20 ms of air at each end
  int peak = 1;
  // Starting from 1 keeps the gain below from dividing by zero.
  for (short s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  auto loud = [&](short s) { return std::abs(static_cast<int>(s)) > peak / 50; };
  auto first = std::find_if(pcm.begin(), pcm.end(), loud);
  // base() points one past the last loud sample. With no loud sample `first` is the end and `last`
  // the beginning, which the check below catches.
  auto last = std::find_if(pcm.rbegin(), pcm.rend(), loud).base();
  if (first >= last) throw std::runtime_error("espeak-ng said nothing for " + text);
  long air = clip.rate / 50;
  long from = std::max(0L, static_cast<long>(first - pcm.begin()) - air);
  long to = std::min(static_cast<long>(pcm.size()), static_cast<long>(last - pcm.begin()) + air);
  double gain = 0.9 / peak;
  for (long i = from; i < to; ++i) {
    // Ramps up from 0 over the first 20 ms and down to 0 over the last, which avoids clicks. At
    // 22050 Hz that is 441 samples.
    double fade = std::min({1.0, (i - from) / double(air), (to - 1 - i) / double(air)});
    clip.samples.push_back(static_cast<float>(pcm[i] * gain * fade));
  }
  return clip;
}

}  // namespace assetgen
