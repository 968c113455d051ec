// A small additive and subtractive synthesizer for the game's effects and
// music: notes with pitch glides, filtered noise, bells, all mixed into a
// buffer that can wrap around so that a music loop joins without a seam.
#pragma once

#include <cstdint>

#include "sound.h"

namespace assetgen {

enum class Wave { Sine, Triangle, Square, Saw };

struct Note {
  double at = 0, dur = 0.2;   // seconds
  double f0 = 440, f1 = 0;    // Hz; f1 > 0 glides to it over the note
  double amp = 0.5;
  Wave wave = Wave::Sine;
  double attack = 0.004;      // seconds to full level
  double decay = 0;           // exponential decay time constant; 0: hold
  double vibrato = 0, vibrato_rate = 5;  // depth as a fraction of the pitch
  double release = 0;         // seconds of fade at the end; 0: a click-free minimum
};

struct Hiss {
  double at = 0, dur = 0.2, amp = 0.5;
  double low0 = 8000, low1 = 0;  // low-pass cutoff at start and end (Hz)
  double high = 0;               // high-pass cutoff (Hz), 0: none
  double attack = 0.003, decay = 0;
  std::uint64_t seed = 1;
  double crackle = 0;            // chance per sample of a spike (crackling)
};

class Mix {
 public:
  Mix(double seconds, int rate = 44100, bool wrap = false);
  void add(const Note& n);
  void add(const Hiss& h);
  // A struck bell: inharmonic partials with their own decays.
  void bell(double at, double f, double amp, double decay);
  // A plucked string (Karplus-Strong).
  void pluck(double at, double f, double amp, double dur, std::uint64_t seed);
  // Low-passes the whole mix (one pole).
  void soften(double cutoff);
  // An echo of `delay` seconds fed back at `feedback`.
  void echo(double delay, double feedback, double wet);
  // Normalized to `peak`, faded at both ends unless wrapping.
  Clip finish(double peak = 0.89);
  int rate() const { return rate_; }

 private:
  void put(long i, double v);
  int rate_;
  bool wrap_;
  std::vector<double> s_;
};

}  // namespace assetgen
