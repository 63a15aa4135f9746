/*
 * Renders named effects and music loops into float samples and packs samples as WAV bytes. Both
 * synth functions choose a recipe from the name, mix tones and noise additively into a Track, and
 * take the buffer out through done(), which sets the final loudness. A hash of the name supplies
 * the seeds and free choices, so nothing depends on the clock or on global random state.
 * encodeWav() is a separate last step that takes the finished samples.
 */
#include "tools/art/sound.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator (the same bytes on every build).
struct Rng {
  // The xorshift state must never be zero: shifts and xors of zero give zero again, so the
  // generator would stay stuck. The constructor therefore replaces seed 0 with 1.
  std::uint32_t s;
  explicit Rng(std::uint32_t seed) : s(seed ? seed : 1) {}
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Keeps the low 24 bits, so the result can reach 0 but never 1. Callers rely on that: int(unit()
  // * 16) gives 0 to 15, never 16.
  double unit() { return (next() & 0xffffff) / double(0x1000000); }  // 0..1
};

// 32-bit FNV-1a, with unsigned wrap-around as part of the method. Reading the bytes as unsigned
// char keeps those above 127 from being sign-extended, which would change the hash between
// platforms.
std::uint32_t hashName(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Equal temperament around note 69 at 440 Hz; twelve steps double the pitch, so 81 gives 880 Hz
// and 57 gives 220 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A mono mixing buffer of fixed length. Sounds add to what is already there, in any order, and
// whatever runs past the end is dropped; start times must not be negative, as they are converted
// to an unsigned index.
class Track {
 public:
  explicit Track(double seconds) : buf_(std::size_t(seconds * kSampleRate), 0.f) {}

  // A tone from `t0` for `dur` seconds, its pitch gliding from f0 to f1, with attack and an
  // exponential decay; `shape` 0 sine, 1 square-ish, 2 triangle.
  void tone(double t0, double dur, double f0, double f1, double amp, double decay = 6,
            int shape = 0, double attack = 0.004) {
    double phase = 0;
    const std::size_t a = std::size_t(t0 * kSampleRate), n = std::size_t(dur * kSampleRate);
    for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
      const double t = double(i) / kSampleRate, k = double(i) / n;
      // The phase is summed sample by sample because the frequency changes with k; computing
      // sin(2πft) from the current frequency would make a glide sweep too far.
      phase += 2 * kPi * (f0 + (f1 - f0) * k) / kSampleRate;
      double v = std::sin(phase);
      // tanh flattens the sine's peaks towards a square, and 0.6 offsets the added loudness.
      // Below, asin undoes the curve of the sine, leaving straight ramps between -1 and 1.
      if (shape == 1) v = std::tanh(v * 4) * 0.6;
      if (shape == 2) v = 2 / kPi * std::asin(v);
      // Linear attack, exponential decay, then a factor that stays near 1 and falls to 0 only at
      // the end (0.94 at half way), so that a slowly decaying tone doesn't stop with a click.
      const double env = std::min(1.0, t / attack) * std::exp(-decay * t) * (1 - k * k * k * k);
      buf_[a + i] += float(v * env * amp);
    }
  }
  // Filtered noise (a one-pole low-pass with coefficient `tone` 0..1, higher is brighter).
  void noise(double t0, double dur, double amp, double decay, double bright, std::uint32_t seed) {
    Rng rng(seed);
    double y = 0;
    const std::size_t a = std::size_t(t0 * kSampleRate), n = std::size_t(dur * kSampleRate);
    for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
      const double t = double(i) / kSampleRate, k = double(i) / n;
      // Moves y the fraction `bright` of the way to a new random value in -1..1. Near 1 it follows
      // the raw noise; at 0.08 it changes slowly and only a dull rumble is left.
      y += bright * ((rng.unit() * 2 - 1) - y);
      buf_[a + i] += float(y * amp * std::exp(-decay * t) * (1 - k) * std::min(1.0, t / 0.002));
    }
  }
  // Scales the mix so that its loudest sample is `gain`, which makes the amplitudes in a recipe
  // matter only relative to each other. Silence is left alone to avoid dividing by zero. The
  // buffer is moved out, so this must be the last call on a Track.
  std::vector<float> done(double gain = 0.9) {
    float peak = 0;
    for (float v : buf_) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
      for (float& v : buf_) v = float(v / peak * gain);
    return std::move(buf_);
  }
  std::size_t size() const { return buf_.size(); }

 private:
  // Sums may go beyond -1..1 while mixing; done() brings them back.
  std::vector<float> buf_;
};

}  // namespace

std::vector<float> synthEffect(const std::string& name) {
  // Used as the noise seed, so names that share a recipe, such as the clicks, still get different
  // noise.
  const std::uint32_t h = hashName(name);
  if (name == "click" || name == "click_2" || name == "click_3") {
    Track t(0.08);
    const double f = name == "click" ? 1800 : name == "click_2" ? 1300 : 2400;
    t.tone(0, 0.05, f, f * 0.7, 0.8, 70);
    t.noise(0, 0.02, 0.4, 200, 0.6, h);
    return t.done(0.7);
  }
  if (name == "coin") {  // two bright chimes a fourth apart
    Track t(0.6);
    t.tone(0, 0.12, midiHz(88), midiHz(88), 0.6, 10, 1);
    t.tone(0.07, 0.5, midiHz(93), midiHz(93), 0.7, 7, 1);
    t.tone(0.07, 0.5, midiHz(105), midiHz(105), 0.15, 9);
    return t.done();
  }
  if (name == "collect") {  // quick rising triad
    Track t(0.45);
    const int notes[] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i) t.tone(i * 0.06, 0.25, midiHz(notes[i]), midiHz(notes[i]), 0.6, 12, 2);
    return t.done();
  }
  if (name == "levelup") {  // major arpeggio up two octaves, held top note
    Track t(1.2);
    const int notes[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i)
      t.tone(i * 0.08, i == 6 ? 0.9 : 0.3, midiHz(notes[i]), midiHz(notes[i]), 0.5, i == 6 ? 3 : 8, 1);
    return t.done();
  }
  if (name == "start") {  // fanfare: two short notes and a long fifth
    Track t(0.9);
    t.tone(0, 0.12, midiHz(67), midiHz(67), 0.6, 8, 1);
    t.tone(0.14, 0.12, midiHz(67), midiHz(67), 0.6, 8, 1);
    t.tone(0.28, 0.6, midiHz(74), midiHz(74), 0.7, 3, 1);
    t.tone(0.28, 0.6, midiHz(79), midiHz(79), 0.4, 3, 2);
    return t.done();
  }
  if (name == "gift") {  // sparkle: random high pings over a soft swell
    Track t(1.0);
    Rng rng(h);
    for (int i = 0; i < 12; ++i) {
      // Whole notes from 84 to 99, one draw per ping, the pings starting 0.06 s apart and
      // overlapping.
      const double f = midiHz(84 + int(rng.unit() * 16));
      t.tone(i * 0.06, 0.3, f, f, 0.35, 14);
    }
    t.tone(0, 0.9, midiHz(72), midiHz(79), 0.25, 2, 2, 0.2);
    return t.done();
  }
  if (name == "impact" || name == "hit") {  // low thud with a noise burst
    Track t(name == "impact" ? 0.7 : 0.3);
    t.tone(0, name == "impact" ? 0.6 : 0.25, name == "impact" ? 110 : 180, 45, 1.0, 9);
    t.noise(0, 0.15, 0.7, 30, name == "impact" ? 0.15 : 0.4, h);
    return t.done();
  }
  if (name == "blip") {
    Track t(0.12);
    t.tone(0, 0.1, 900, 1400, 0.7, 20, 1);
    return t.done(0.7);
  }
  if (name == "drop") {  // falling pitch, a water-drop plunk
    Track t(0.35);
    t.tone(0, 0.3, 1400, 300, 0.8, 12);
    return t.done();
  }
  if (name == "slice") {  // bright noise swish
    Track t(0.3);
    t.noise(0, 0.28, 0.8, 10, 0.9, h);
    t.tone(0, 0.2, 3000, 5000, 0.1, 15);
    return t.done(0.7);
  }
  if (name == "close_door") {
    Track t(0.6);
    t.noise(0, 0.2, 0.8, 18, 0.08, h);
    t.tone(0, 0.5, 70, 55, 0.9, 8);
    t.tone(0.02, 0.2, 900, 700, 0.2, 25, 1);  // latch
    return t.done();
  }
  if (name == "user_correct" || name == "rival_correct") {  // rising major third
    Track t(0.5);
    // Both names share the intervals; the rival's version is seven semitones lower and ends up
    // quieter through done().
    const int base = name == "user_correct" ? 76 : 69;
    t.tone(0, 0.16, midiHz(base), midiHz(base), 0.6, 8, 2);
    t.tone(0.12, 0.35, midiHz(base + 4), midiHz(base + 4), 0.6, 6, 2);
    return t.done(name == "user_correct" ? 0.9 : 0.6);
  }
  if (name == "user_wrong" || name == "rival_wrong") {  // low falling buzz
    Track t(0.55);
    const double f = name == "user_wrong" ? 220 : 170;
    t.tone(0, 0.2, f, f, 0.6, 5, 1);
    t.tone(0.2, 0.3, f * 0.94, f * 0.8, 0.6, 5, 1);
    return t.done(name == "user_wrong" ? 0.85 : 0.6);
  }
  Track t(0.2);  // any other name: a short tone of its own pitch
  // The hash picks a whole frequency from 400 to 1599 Hz, so two names can share a pitch.
  const double f = 400 + h % 1200;
  t.tone(0, 0.18, f, f * 1.2, 0.6, 15, 2);
  return t.done();
}

std::vector<float> synthMusic(const std::string& name) {
  const std::uint32_t h = hashName(name);
  Rng rng(h);
  // Some names force the minor scale; for the others the hash chooses it in about one case in
  // three.
  const bool minor = name.find("lose") != std::string::npos || name.find("boss") != std::string::npos ||
                     name == "halloween" || (h >> 8) % 3 == 0;
  const int key = 48 + int(h % 12);
  // 72 to 143 beats a minute, so the sixteen beats last about 13.3 s at the slowest and 6.7 s at
  // the fastest.
  const double bpm = 72 + (h >> 4) % 72;
  const double beat = 60.0 / bpm;
  const int bars = 4, beatsPerBar = 4;
  const double seconds = bars * beatsPerBar * beat;
  Track t(seconds);
  static const int major[] = {0, 2, 4, 5, 7, 9, 11};
  static const int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = minor ? minorScale : major;
  static const int progressions[][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {5, 3, 0, 4}};
  const int* prog = progressions[(h >> 12) % 4];
  const int lead = int((h >> 16) % 3);
  // Turns a scale step counted from 0 into a note number, going up an octave every seven steps:
  // step 9 in major is key + 12 + 4. Steps must not be negative, or the index would fall before
  // the table.
  auto degree = [&](int d) { return key + 12 * (d / 7) + scale[d % 7]; };
  for (int bar = 0; bar < bars; ++bar) {
    const double t0 = bar * beatsPerBar * beat;
    const int root = prog[bar];
    for (int k : {0, 2, 4})  // the chord, held for the bar
      t.tone(t0, beatsPerBar * beat, midiHz(degree(root + k)), midiHz(degree(root + k)), 0.12, 0.8,
             2, 0.05);
    t.tone(t0, beat * 1.8, midiHz(degree(root) - 12), midiHz(degree(root) - 12), 0.3, 2);  // bass
    t.tone(t0 + 2 * beat, beat * 1.8, midiHz(degree(root + 4) - 12), midiHz(degree(root + 4) - 12),
           0.25, 2);
    for (int b = 0; b < beatsPerBar * 2; ++b) {  // melody in eighths, on chord tones on the beat
      // About one eighth in five is a rest. A rest uses one random draw and a note two, so adding
      // or moving a draw changes the rest of the melody for every name.
      if (rng.unit() < 0.2) continue;
      // On the beat the step is root + 0, 2 or 4, a chord tone; between beats it is anything from
      // root to root + 5.
      const int d = (b % 2 == 0) ? root + 2 * int(rng.unit() * 3) : root + int(rng.unit() * 6);
      const double f = midiHz(degree(d) + 12);
      t.tone(t0 + b * beat / 2, beat * 0.6, f, f, 0.3, 5, lead);
    }
    if ((h >> 20) % 2)  // a soft hat on the off-beats
      for (int b = 0; b < beatsPerBar; ++b) t.noise(t0 + (b + 0.5) * beat, 0.05, 0.08, 60, 0.9, h + b);
  }
  return t.done(0.6);
}

// Builds a 44-byte header followed by the samples. Numbers are written byte by byte, lowest first,
// so the result doesn't depend on the host's byte order.
std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples) {
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
  };
  auto tag = [&](const char* s) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(s[i]));
  };
  // Two bytes per sample; the total must fit in 32 bits. It is always even, so the data chunk
  // needs no padding byte.
  const std::uint32_t data = std::uint32_t(samples.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36. One second of sound gives 44100 + 36 = 44136.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  // Clamping first keeps the rounded value within 16 bits. The cast to unsigned keeps the two's
  // complement bits: -1 becomes -32767, stored as the bytes 01 80.
  for (float v : samples)
    u16(std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767))));
  return out;
}

}  // namespace art
