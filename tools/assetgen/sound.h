// Sound of the asset generator: mono clips, the synthesized effects and
// music, the spoken voices, and MP3 writing through libsndfile.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Clip {
  int rate = 44100;
  std::vector<float> samples;  // mono, -1..1
};

// The effect or music clip named by its file's base name ("swap", "ambience1").
bool has_sound(const std::string& name);
Clip make_sound(const std::string& name);

// `text` spoken by espeak-ng, with the silence around it trimmed.
Clip speak(const std::string& text);

// Writes a constant-bitrate mono MP3; `quality` 0 (smallest) to 1 (best).
void write_mp3(const Clip& clip, const std::string& file, double quality);

}  // namespace assetgen
