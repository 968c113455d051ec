// A sound file to play in tests: a mono 16-bit WAV tone whose length is exact in ms.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace testing_support {

// 8000 frames a second, so that every length in whole ms is exact.
inline void writeTone(const std::string& file, int ms) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  std::vector<short> samples(static_cast<std::size_t>(8 * ms));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(8000 * std::sin(i * 0.3));
  sf_writef_short(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sf);
}

}  // namespace testing_support
