// The sound catalogue: every effect synthesized from notes and noise, short
// and shaped after its name, and the two ambience loops.
#include <cmath>
#include <functional>
#include <map>

#include "art.h"
#include "synth.h"

namespace assetgen {

namespace {

// Turns a note number into hertz: 69 is 440 Hz and every 12 notes double it, so 81 gives 880 Hz
// and 60 about 261.6 Hz.
double midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

using Maker = std::function<Clip()>;

// A rising chime for the match steps: each step is one note higher on a
// pentatonic scale, with a sparkle on top.
Clip match_tone(int step) {
  // Five notes, so step must be 0 to 4; the catalogue passes just these for "match" to "match5".
  const double scale[] = {72, 74, 76, 79, 81};
  double f = midi(scale[step]);
  // The bell's lowest partial lasts five decays, 0.6 s, so the clip's end cuts it at 0.55 s; the
  // fade in finish keeps that from clicking.
  Mix m(0.55);
  m.bell(0, f, 0.5, 0.12);
  m.add(Note{0, 0.25, f * 2, 0, 0.15, Wave::Triangle, 0.002, 0.06});
  // Enters 0.04 s late and a fifth above the base note, after the octave that starts with the
  // bell.
  m.add(Note{0.04, 0.3, f * 1.5, 0, 0.12, Wave::Sine, 0.002, 0.08});
  return m.finish(0.8);
}

// Leaves room for the last bell to ring out, five decays after its start. "levelintro" has 5
// notes, so it lasts 5 * 0.11 + 5 * 0.18 = 1.45 s.
Clip arpeggio(std::initializer_list<double> notes, double step, double decay, double amp, Wave w) {
  Mix m(step * notes.size() + decay * 5);
  double t = 0;
  for (double n : notes) {
    m.bell(t, midi(n), amp, decay);
    // The same note again at 30% of the level in wave `w`, which gives each arpeggio its own tone
    // under the shared bell.
    m.add(Note{t, decay * 4, midi(n), 0, amp * 0.3, w, 0.003, decay});
    t += step;
  }
  return m.finish();
}

Clip whoosh(double dur, double lo, double hi, double amp, std::uint64_t seed) {
  Mix m(dur);
  // The noise brightens or dulls as its cutoff glides from lo to hi, and is loudest at 45% of the
  // length: about 0.12 s into the 0.26 s "swap".
  m.add(Hiss{0, dur, amp, lo, hi, 200, dur * 0.45, dur * 0.35, seed});
  return m.finish(0.75);
}

// The ambience: a slow chord pad under a music box, rendered round a loop so
// that its end runs into its start without a seam. `light` keeps the pad and
// a sparse melody only, at half the rate, for the limited device.
Clip ambience(bool light) {
  const double seconds = 40;
  // The last argument makes the buffer a ring: notes that start before 0 or run past 40 s land at
  // the other end.
  Mix m(seconds, light ? 22050 : 44100, true);
  const double chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                               {60, 64, 67}, {52, 55, 59}, {53, 57, 60}, {55, 59, 62}};
  // Written an octave below what is played; the loop adds 12, so 36 sounds as 48. Each entry is
  // the root of the chord in the same place above.
  const double bass[8] = {36, 33, 29, 31, 36, 28, 29, 31};
  double bar = seconds / 8;
  // Each version has its own fixed seed, so its melody is the same on every run and differs from
  // the other's.
  Rng rng(seed_of(light ? "ambience2" : "ambience1"));
  for (int c = 0; c < 8; ++c) {
    double at = c * bar;
    // Each pad note starts 0.8 s before its 5 s bar and ends 0.8 s after it, so neighbouring
    // chords crossfade. The first one starts at -0.8 s, which the ring places at 39.2 s. Two
    // slightly detuned copies of each note beat slowly against each other.
    for (double n : chords[c])
      for (double detune : {0.997, 1.003})
        m.add(Note{at - 0.8, bar + 1.6, midi(n) * detune, 0, 0.05, Wave::Triangle, 1.2, 0, 0.003, 0.4, 1.4});
    m.add(Note{at, bar, midi(bass[c] + 12), 0, light ? 0.1 : 0.14, Wave::Sine, 0.05, bar * 0.5});
    int steps = light ? 4 : 8;
    for (int i = 0; i < steps; ++i) {
      // Leaves a rest in about 30% of the light steps and 12% of the others. This draw comes
      // before the note's draws, so moving it would change the melody.
      if (light ? rng.uniform() < 0.3 : rng.uniform() < 0.12) continue;
      // Takes a note of the chord under it and raises it by whole octaves, so the random melody
      // cannot clash with the pad.
      double note = chords[c][rng.pick(0, 2)] + 12 * rng.pick(1, 2);
      m.bell(at + i * bar / steps, midi(note), light ? 0.09 : 0.07, light ? 0.5 : 0.35);
    }
    if (!light)
      for (int i = 0; i < 16; ++i)  // a soft shaker on the off-beats
        if (i % 2) m.add(Hiss{at + i * bar / 16, 0.08, 0.02, 9000, 0, 5000, 0.01, 0.02, seed_of("shaker") + c * 16 + i});
  }
  // The delay is three eighths of a bar, 1.875 s, so repeats fall on the steps of the full
  // version's melody, which are 0.625 s apart.
  m.echo(bar / 8 * 3, 0.35, 0.3);
  // Comes after the echo so that the repeats are softened too.
  m.soften(light ? 5000 : 9000);
  return m.finish(0.7);
}

// Holds makers, not clips: looking a name up costs no synthesis, and a sound is rendered only when
// its maker is called.
const std::map<std::string, Maker>& catalogue() {
  static const std::map<std::string, Maker> sounds = {
      {"ambience1", [] { return ambience(false); }},
      {"ambience2", [] { return ambience(true); }},
      {"levelintro", [] { return arpeggio({67, 72, 76, 79, 84}, 0.11, 0.18, 0.45, Wave::Triangle); }},
      {"drop", [] {
         Mix m(0.3);
         // The pitch glides by equal ratios, not equal steps, so halfway through the fall from 420
         // to 110 Hz it is near 215 Hz.
         m.add(Note{0, 0.25, 420, 110, 0.7, Wave::Sine, 0.002, 0.06});
         m.add(Hiss{0, 0.06, 0.2, 2500, 600, 0, 0.001, 0.02, 3});
         return m.finish();
       }},
      {"vacuum", [] {
         Mix m(1.1);
         // A decay of 0 means no dying away: the noise swells for 0.8 s, then holds until the
         // short taper at the end.
         m.add(Hiss{0, 1.1, 0.6, 300, 7000, 150, 0.8, 0, 4});
         m.add(Note{0, 1.1, 120, 900, 0.25, Wave::Saw, 0.6, 0, 0.02, 7});
         return m.finish();
       }},
      {"match", [] { return match_tone(0); }},
      {"match2", [] { return match_tone(1); }},
      {"match3", [] { return match_tone(2); }},
      {"match4", [] { return match_tone(3); }},
      {"match5", [] { return match_tone(4); }},
      {"newpowerup", [] {
         Mix m(0.9);
         m.add(Note{0, 0.6, 300, 1500, 0.35, Wave::Square, 0.01, 0, 0.03, 18});
         // Six bells climb in whole tones, from note 84 to 94, over the top of the rising square
         // wave.
         for (int i = 0; i < 6; ++i) m.bell(0.3 + i * 0.06, midi(84 + i * 2), 0.2, 0.08);
         return m.finish();
       }},
      {"flush", [] {
         Mix m(0.8);
         // The bells fall three semitones at a time, from 96 to 75, while the noise below them
         // closes from 8000 to 800 Hz.
         for (int i = 0; i < 8; ++i) m.bell(i * 0.06, midi(96 - i * 3), 0.25, 0.07);
         m.add(Hiss{0, 0.7, 0.3, 8000, 800, 400, 0.05, 0.25, 5});
         return m.finish();
       }},
      {"swap", [] { return whoosh(0.26, 600, 5000, 0.7, 6); }},
      {"jelly", [] {
         Mix m(0.4);
         m.add(Note{0, 0.35, 260, 140, 0.6, Wave::Sine, 0.005, 0.12, 0.12, 22});
         m.add(Note{0.02, 0.2, 520, 300, 0.2, Wave::Triangle, 0.005, 0.06, 0.1, 30});
         return m.finish();
       }},
      {"wrapper", [] {
         Mix m(0.7);
         // The noise darkens while the low tone drops beneath it, so the burst ends as a thump.
         m.add(Hiss{0, 0.6, 0.8, 6000, 300, 0, 0.002, 0.15, 7});
         m.add(Note{0, 0.5, 130, 45, 0.8, Wave::Sine, 0.002, 0.15});
         return m.finish();
       }},
      {"select", [] {
         Mix m(0.08);
         m.add(Note{0, 0.06, 1800, 1200, 0.5, Wave::Sine, 0.001, 0.012});
         m.add(Hiss{0, 0.02, 0.3, 9000, 0, 2000, 0.0005, 0.004, 8});
         return m.finish(0.7);
       }},
      {"endlevel", [] { return arpeggio({60, 64, 67, 72, 67, 72, 76, 79, 84}, 0.1, 0.22, 0.4, Wave::Square); }},
      {"coin", [] {
         Mix m(0.45);
         // Has no decay, so it stays level until the second note, a fourth higher, takes over at
         // 0.08 s.
         m.add(Note{0, 0.08, midi(83), 0, 0.35, Wave::Square, 0.001, 0});
         m.add(Note{0.08, 0.35, midi(88), 0, 0.35, Wave::Square, 0.001, 0.12});
         return m.finish(0.7);
       }},
      {"chaching", [] {
         Mix m(0.9);
         m.add(Hiss{0, 0.12, 0.4, 7000, 0, 1500, 0.001, 0.04, 9});
         m.add(Hiss{0.1, 0.1, 0.4, 7000, 0, 1500, 0.001, 0.03, 10});
         // Two bells a fifth apart strike together after the two short ticks at 0 and 0.1 s.
         m.bell(0.2, midi(88), 0.5, 0.18);
         m.bell(0.2, midi(95), 0.3, 0.15);
         return m.finish();
       }},
      {"plank", [] {
         Mix m(0.35);
         m.add(Note{0, 0.3, 180, 160, 0.6, Wave::Triangle, 0.001, 0.05});
         m.add(Note{0, 0.2, 410, 0, 0.3, Wave::Sine, 0.001, 0.03});
         m.add(Hiss{0, 0.04, 0.4, 3000, 0, 300, 0.0005, 0.01, 11});
         return m.finish();
       }},
      {"gameover", [] {
         Mix m(1.8);
         const double notes[] = {67, 66, 65, 64};
         for (int i = 0; i < 4; ++i) {
           double d = i == 3 ? 0.9 : 0.35;
           // The notes step down by semitones, sounding an octave below the table. Only the last
           // one is held, with a wider vibrato and a slide from 52 to 51; the 0 given for the
           // others means a steady pitch.
           m.add(Note{i * 0.35, d, midi(notes[i] - 12), i == 3 ? midi(notes[i] - 13) : 0, 0.5, Wave::Saw, 0.03, 0, i == 3 ? 0.02 : 0.006, 5});
         }
         m.soften(2500);
         return m.finish();
       }},
      {"netout2", [] {
         Mix m(0.45);
         m.pluck(0, 196, 0.7, 0.4, 12);
         m.add(Hiss{0, 0.05, 0.3, 5000, 0, 800, 0.001, 0.01, 12});
         return m.finish();
       }},
      {"bonus", [] { return arpeggio({72, 76, 79, 83, 86, 91}, 0.07, 0.12, 0.4, Wave::Sine); }},
      {"obstacle", [] {
         Mix m(0.5);
         m.add(Note{0, 0.4, 90, 60, 0.8, Wave::Sine, 0.002, 0.1});
         m.bell(0.02, 620, 0.25, 0.05);
         m.add(Hiss{0, 0.1, 0.3, 1500, 0, 0, 0.001, 0.03, 13});
         return m.finish();
       }},
      {"crack", [] {
         Mix m(0.35);
         // The last value is the share of samples made eight times louder, here about 1 in 100,
         // which breaks the hiss into crackles.
         m.add(Hiss{0, 0.3, 0.9, 9000, 1500, 1200, 0.0005, 0.05, 14, 0.01});
         m.add(Hiss{0.03, 0.05, 0.6, 9000, 0, 2000, 0.0005, 0.01, 15});
         return m.finish();
       }},
      {"tesla", [] {
         Mix m(0.6);
         // The pitch swings by 20% 55 times a second, between 88 and 132 Hz, too fast to follow as
         // a wobble, so it is heard as a buzz.
         m.add(Note{0, 0.55, 110, 0, 0.35, Wave::Saw, 0.005, 0.25, 0.2, 55});
         m.add(Hiss{0, 0.55, 0.5, 7000, 3000, 1500, 0.002, 0.2, 16, 0.004});
         return m.finish();
       }},
      {"tesla2", [] {
         Mix m(0.5);
         m.add(Note{0, 0.45, 220, 440, 0.35, Wave::Saw, 0.005, 0.2, 0.25, 70});
         m.add(Hiss{0, 0.45, 0.5, 9000, 0, 3000, 0.002, 0.15, 17, 0.006});
         return m.finish();
       }},
      {"staticoff", [] {
         Mix m(0.55);
         m.add(Hiss{0, 0.5, 0.6, 8000, 800, 500, 0.002, 0.18, 18, 0.01});
         m.add(Note{0, 0.4, 900, 200, 0.2, Wave::Sine, 0.002, 0.12});
         return m.finish();
       }},
      {"swarm", [] {
         Mix m(1.2);
         // Five saws start 0.04 s apart, each with its own pitch, glide and vibrato rate (9 to 21
         // Hz), so they never move as one voice.
         for (int i = 0; i < 5; ++i)
           m.add(Note{i * 0.04, 1.1, 170.0 + i * 23, 230.0 + i * 31, 0.12, Wave::Saw, 0.15, 0.5, 0.04, 9.0 + i * 3});
         m.soften(3000);
         return m.finish();
       }},
      {"winding", [] {
         Mix m(0.65);
         for (int i = 0; i < 9; ++i) {
           // Each click takes its own seed, 19 to 27, so the nine are not copies of one another;
           // the tone with them climbs from 900 to 1380 Hz.
           m.add(Hiss{i * 0.065, 0.03, 0.6, 6000, 0, 1500, 0.0005, 0.008, 19u + i});
           m.add(Note{i * 0.065, 0.04, 900.0 + i * 60, 0, 0.2, Wave::Square, 0.0005, 0.01});
         }
         return m.finish();
       }},
      {"key", [] {
         Mix m(0.6);
         for (int i = 0; i < 4; ++i) m.bell(i * 0.05, 2400 + i * 370, 0.25, 0.06);
         return m.finish();
       }},
      {"biteapple", [] {
         Mix m(0.35);
         for (int i = 0; i < 4; ++i)
           m.add(Hiss{i * 0.05, 0.07, 0.6, 5000, 1500, 700, 0.001, 0.02, 30u + i, 0.02});
         return m.finish();
       }},
      {"heartbeat", [] {
         Mix m(0.6);
         m.add(Note{0, 0.16, 65, 45, 0.9, Wave::Sine, 0.003, 0.05});
         m.add(Note{0.2, 0.2, 60, 40, 0.7, Wave::Sine, 0.003, 0.06});
         return m.finish();
       }},
      {"timebeat", [] {
         Mix m(0.5);
         m.add(Note{0, 0.05, 2000, 0, 0.5, Wave::Square, 0.0005, 0.008});
         // The lower tock falls halfway through the 0.5 s clip, so clips played back to back keep
         // an even beat.
         m.add(Note{0.25, 0.05, 1500, 0, 0.5, Wave::Square, 0.0005, 0.008});
         m.add(Note{0, 0.3, 880, 0, 0.15, Wave::Sine, 0.002, 0.08});
         return m.finish(0.7);
       }},
      {"rose", [] {
         Mix m(1.0);
         const double up[] = {72, 76, 79, 83, 84, 88, 91};
         for (int i = 0; i < 7; ++i) m.pluck(i * 0.05, midi(up[i]), 0.35, 0.6, 40u + i);
         // The short echo fills in behind the plucks, which start 0.05 s apart.
         m.echo(0.12, 0.3, 0.3);
         return m.finish();
       }},
      {"pop", [] {
         Mix m(0.15);
         m.add(Note{0, 0.1, 500, 1400, 0.7, Wave::Sine, 0.001, 0.03});
         m.add(Hiss{0, 0.02, 0.3, 6000, 0, 1000, 0.0005, 0.005, 50});
         return m.finish();
       }},
      {"stinger", [] {
         Mix m(1.3);
         // A C minor chord over two octaves, struck at once; the noise burst gives it its attack.
         for (double n : {48, 55, 60, 63, 67})
           m.add(Note{0, 1.2, midi(n), 0, 0.2, Wave::Saw, 0.01, 0.5, 0.004, 5});
         m.add(Hiss{0, 0.4, 0.5, 4000, 200, 0, 0.002, 0.15, 51});
         m.soften(3500);
         return m.finish();
       }},
      {"checked", [] {
         Mix m(0.35);
         m.add(Note{0, 0.1, midi(79), 0, 0.4, Wave::Triangle, 0.002, 0.05});
         m.add(Note{0.09, 0.25, midi(84), 0, 0.4, Wave::Triangle, 0.002, 0.08});
         return m.finish(0.75);
       }},
      {"eggup", [] {
         Mix m(0.5);
         m.add(Note{0, 0.45, 500, 1600, 0.5, Wave::Sine, 0.01, 0.25, 0.02, 12});
         m.bell(0.3, 2200, 0.2, 0.06);
         return m.finish();
       }},
      {"parrotfly", [] {
         Mix m(1.6);
         for (int i = 0; i < 8; ++i)
           m.add(Hiss{i * 0.19, 0.14, 0.6, 1800, 500, 150, 0.05, 0.05, 60u + i});
         return m.finish();
       }},
      {"parrotin", [] {
         Mix m(0.6);
         // One chirp up and one down, then a low puff of noise once both have ended.
         m.add(Note{0, 0.12, 2600, 3600, 0.4, Wave::Sine, 0.005, 0.05});
         m.add(Note{0.14, 0.16, 3000, 2200, 0.4, Wave::Sine, 0.005, 0.06});
         m.add(Hiss{0.32, 0.15, 0.5, 1500, 400, 100, 0.005, 0.05, 70});
         return m.finish();
       }},
      {"steam", [] {
         Mix m(0.8);
         m.add(Hiss{0, 0.8, 0.6, 9000, 4000, 2500, 0.03, 0.3, 71});
         return m.finish(0.7);
       }},
      {"scrape", [] {
         Mix m(0.7);
         m.add(Hiss{0, 0.65, 0.6, 1800, 900, 300, 0.02, 0, 72, 0.003});
         m.add(Note{0, 0.65, 140, 110, 0.25, Wave::Saw, 0.02, 0, 0.08, 23});
         return m.finish();
       }},
      {"scrapeturn", [] {
         Mix m(0.95);
         m.add(Hiss{0, 0.9, 0.5, 700, 3000, 200, 0.3, 0.35, 73});
         m.add(Note{0, 0.9, 90, 160, 0.3, Wave::Saw, 0.3, 0.35, 0.06, 17});
         m.soften(4000);
         return m.finish();
       }},
      {"pestland", [] {
         Mix m(0.55);
         m.add(Note{0, 0.3, 300, 180, 0.3, Wave::Saw, 0.01, 0.1, 0.06, 40});
         // The thud comes in at 0.28 s, just before the falling buzz ends at 0.3 s, so there is no
         // gap between them.
         m.add(Note{0.28, 0.2, 110, 60, 0.8, Wave::Sine, 0.002, 0.05});
         m.add(Hiss{0.28, 0.08, 0.4, 2000, 0, 0, 0.001, 0.02, 74});
         return m.finish();
       }},
  };
  return sounds;
}

}  // namespace

bool has_sound(const std::string& name) { return catalogue().count(name) != 0; }

// Renders the clip anew on each call. An unknown name makes `at` throw std::out_of_range, so check
// with has_sound first where the name may not exist.
Clip make_sound(const std::string& name) { return catalogue().at(name)(); }

}  // namespace assetgen
