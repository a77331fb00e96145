#include "audio/AudioTone.h"

#include <cmath>

void SynthesiseTone(int kind, AudioToneSamples& samples)
{
    // 2π / 24000 in single precision; all of it is single precision, and the phase is
    // the current frequency times the sample index, not an accumulated phase.
    constexpr float kPhaseRate = 0.0002617994f;
    const bool joined = kind == 0;
    const float k = joined ? kPhaseRate : kPhaseRate * 2.0f;
    const float step = joined ? 0.05f : -0.05f;
    float frequency = 600.0f;
    int16_t amplitude = 8192;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = static_cast<int16_t>(std::sin(k * frequency * static_cast<float>(i)) * amplitude);
        amplitude = static_cast<int16_t>(joined ? amplitude + 1 : amplitude - 1);
        frequency += step;
    }
}
