// Synthesised sounds: short effects built from tones, sweeps and noise under envelopes, and music
// loops (a melody over a chord progression, key and tempo taken from the name). Written as 16-bit
// mono WAV data, which the audio back end recognises by content whatever the file's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr int kSampleRate = 22050;

// The effect of that name (a generic blip for a name without its own recipe).
std::vector<float> synthEffect(const std::string& name);
// A loop of a few seconds whose end joins its start.
std::vector<float> synthMusic(const std::string& name);

std::vector<std::uint8_t> encodeWav(const std::vector<float>& samples);

}  // namespace art
