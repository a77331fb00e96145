#pragma once

#include <array>
#include <cstdint>

// The half-second tones that announce a user joining (kind 0: rising in pitch and
// loudness) or leaving (any other kind: falling, at twice the phase rate), at
// 12000 Hz.
using AudioToneSamples = std::array<int16_t, 6000>;
void SynthesiseTone(int kind, AudioToneSamples& samples);
