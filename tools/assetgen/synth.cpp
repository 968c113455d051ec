/*
 * Mixes tones and filtered noise into one buffer of doubles and turns it into a clip. Notes,
 * hisses, bells and plucks are rendered sample by sample and summed through put, which either
 * drops what falls outside the buffer or, for a loop, wraps it round. Levels may go past 1 while
 * mixing, since finish scales the whole to a chosen peak. The echo and the softening work on what
 * is already in the buffer, so they belong after the sounds they should affect and before finish.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

double envelope(double t, double dur, double attack, double decay, double release = 0) {
  double e = t < attack ? t / attack : 1.0;
  // The decay counts from the end of the attack; 0 leaves the level steady.
  if (decay > 0) e *= std::exp(-(t - std::min(t, attack)) / decay);
  double tail = release > 0 ? release : std::min(0.01, dur * 0.2);  // never end on a click
  if (t > dur - tail) e *= std::max(0.0, (dur - t) / tail);
  return e;
}

double wave_at(Wave w, double phase) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(2 * M_PI * p);
    case Wave::Triangle: return 4 * std::abs(p - 0.5) - 1;
    case Wave::Square: return p < 0.5 ? 0.8 : -0.8;
    case Wave::Saw: return 2 * p - 1;
  }
  return 0;
}

double one_pole(double cutoff, int rate) { return 1 - std::exp(-2 * M_PI * cutoff / rate); }

}  // namespace

Mix::Mix(double seconds, int rate, bool wrap)
    : rate_(rate), wrap_(wrap), s_(static_cast<size_t>(seconds * rate), 0.0) {}

void Mix::put(long i, double v) {
  long n = static_cast<long>(s_.size());
  // C++'s % keeps the sign, so n is added before the second one: with n = 100, -3 becomes 97.
  if (wrap_) i = ((i % n) + n) % n;
  if (i >= 0 && i < n) s_[i] += v;
}

void Mix::add(const Note& n) {
  long start = std::lround(n.at * rate_), count = std::lround(n.dur * rate_);
  double phase = 0, smooth = 0, k = one_pole(std::max(n.f0, n.f1) * 6, rate_);
  for (long i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate_;
    double f = n.f1 > 0 ? n.f0 * std::pow(n.f1 / n.f0, t / n.dur) : n.f0;
    if (n.vibrato > 0) f *= 1 + n.vibrato * std::sin(2 * M_PI * n.vibrato_rate * t);
    // The phase is summed step by step, so a gliding or wavering pitch bends the wave without
    // jumps.
    phase += f / rate_;
    double v = wave_at(n.wave, phase);
    if (n.wave != Wave::Sine) v = (smooth += k * (v - smooth));  // tame the harsh edges
    put(start + i, v * n.amp * envelope(t, n.dur, n.attack, n.decay, n.release));
  }
}

void Mix::add(const Hiss& h) {
  long start = std::lround(h.at * rate_), count = std::lround(h.dur * rate_);
  // The + 1 keeps seed 0 from giving a state of 0, which these shifts would never leave.
  std::uint64_t x = h.seed * 2654435761ULL + 1;
  double lp = 0, lp2 = 0, hp_in = 0, hp = 0;
  double kh = h.high > 0 ? one_pole(h.high, rate_) : 0;
  for (long i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate_;
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The top 53 bits divided by 2^52 give 0 to just under 2, shifted to -1 to 1.
    double white = static_cast<double>(x >> 11) / 4503599627370496.0 - 1.0;
    if (h.crackle > 0 && static_cast<double>(x % 100000) / 100000.0 < h.crackle) white *= 8;
    double cut = h.low1 > 0 ? h.low0 * std::pow(h.low1 / h.low0, t / h.dur) : h.low0;
    double k = one_pole(cut, rate_);
    lp += k * (white - lp);
    lp2 += k * (lp - lp2);
    double v = lp2;
    if (kh > 0) {
      // The high-pass is the signal minus its own low-passed copy.
      hp_in += kh * (v - hp_in);
      hp = v - hp_in;
      v = hp;
    }
    put(start + i, v * h.amp * 2.5 * envelope(t, h.dur, h.attack, h.decay));
  }
}

void Mix::bell(double at, double f, double amp, double decay) {
  const double ratio[] = {1, 2.0, 2.76, 5.4, 8.93}, level[] = {1, 0.5, 0.35, 0.18, 0.08};
  for (int i = 0; i < 5; ++i)
    add(Note{at, decay * 5 / (1 + i * 0.6), f * ratio[i], 0, amp * level[i], Wave::Sine, 0.002,
             decay / (1 + i * 0.8)});
}

void Mix::pluck(double at, double f, double amp, double dur, std::uint64_t seed) {
  // One period of noise is read round and round, and averaging neighbours on each pass dulls it
  // like a plucked string. At 44100 Hz, a 196 Hz note takes 225 samples.
  long period = std::max(2L, std::lround(rate_ / f));
  std::vector<double> line(static_cast<size_t>(period));
  std::uint64_t x = seed * 2654435761ULL + 7;
  for (auto& v : line) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    v = static_cast<double>(x >> 11) / 4503599627370496.0 - 1.0;
  }
  long start = std::lround(at * rate_), count = std::lround(dur * rate_);
  for (long i = 0; i < count; ++i) {
    size_t a = static_cast<size_t>(i % period), b = static_cast<size_t>((i + 1) % period);
    double v = line[a];
    line[a] = 0.996 * 0.5 * (line[a] + line[b]);
    double t = static_cast<double>(i) / rate_;
    put(start + i, v * amp * envelope(t, dur, 0.001, 0));
  }
}

void Mix::soften(double cutoff) {
  // A loop starts from its last sample, so the filter carries across the seam.
  double k = one_pole(cutoff, rate_), y = wrap_ ? s_.back() : 0;
  for (int pass = 0; pass < (wrap_ ? 2 : 1); ++pass)  // a second pass settles the wrap
    for (auto& v : s_) v = (y += k * (v - y));
}

void Mix::echo(double delay, double feedback, double wet) {
  long d = std::lround(delay * rate_), n = static_cast<long>(s_.size());
  std::vector<double> tail(s_.size(), 0.0);
  for (int pass = 0; pass < (wrap_ ? 3 : 1); ++pass)  // later passes carry the end round
    for (long i = 0; i < n; ++i) {
      long j = i - d;
      // In a loop the delay must not exceed the buffer's length, or j + n would be negative.
      double back = j >= 0 ? tail[j] : (wrap_ ? tail[j + n] : 0);
      tail[i] = s_[i] + back * feedback;
    }
  for (long i = 0; i < n; ++i) {
    long j = i - d;
    double back = j >= 0 ? tail[j] : (wrap_ ? tail[j + n] : 0);
    s_[i] += back * wet;
  }
}

Clip Mix::finish(double peak) {
  // The tiny floor keeps a silent buffer from dividing by zero.
  double top = 1e-9;
  for (double v : s_) top = std::max(top, std::abs(v));
  Clip c;
  c.rate = rate_;
  c.samples.resize(s_.size());
  // Fades 4 ms at each end, or a quarter of a very short clip; a loop gets none, as the dip would
  // be heard at the seam.
  long n = static_cast<long>(s_.size()), fade = wrap_ ? 0 : std::min(n / 4, static_cast<long>(rate_ * 0.004));
  for (long i = 0; i < n; ++i) {
    double g = peak / top;
    if (i < fade) g *= static_cast<double>(i) / fade;
    if (n - 1 - i < fade) g *= static_cast<double>(n - 1 - i) / fade;
    c.samples[i] = static_cast<float>(s_[i] * g);
  }
  return c;
}

}  // namespace assetgen
