#include "AudioSceneRig.h"

#include "audio/AudioTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace AudioTest;

namespace
{
// Sign changes within [first, first + count).
int ZeroCrossings(const AudioToneSamples& samples, size_t first, size_t count)
{
    int crossings = 0;
    for (size_t i = first + 1; i < first + count; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

int Peak(const AudioToneSamples& samples, size_t first, size_t count)
{
    int peak = 0;
    for (size_t i = first; i < first + count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}
} // namespace

TEST(AudioTone, JoinedRisesAndLeftFalls)
{
    struct Case
    {
        int kind;
        int endAmplitude;
        bool rising;
    };
    // Any kind other than 0 is the left tone.
    for (const Case& c : {Case{0, 14191, true}, Case{1, 2193, false}, Case{7, 2193, false}})
    {
        SCOPED_TRACE(c.kind);
        AudioToneSamples samples;
        SynthesiseTone(c.kind, samples);
        EXPECT_EQ(samples[0], 0);
        // Sample i stays within its amplitude, 8192 + i or 8192 - i ...
        for (size_t i = 0; i < samples.size(); ++i)
        {
            const int amplitude = c.rising ? 8192 + static_cast<int>(i) : 8192 - static_cast<int>(i);
            ASSERT_LE(std::abs(static_cast<int>(samples[i])), amplitude) << i;
        }
        // ... and reaches it: at the end the loudness is close to its last value.
        EXPECT_GE(Peak(samples, samples.size() - 600, 600), c.endAmplitude * 98 / 100);
        const int early = ZeroCrossings(samples, 0, 1500);
        const int late = ZeroCrossings(samples, samples.size() - 1500, 1500);
        if (c.rising)
            EXPECT_GT(late, early);
        else
            EXPECT_LT(late, early);
    }

    // The left tone runs at twice the phase rate: at the start it is an octave higher.
    AudioToneSamples joined;
    AudioToneSamples left;
    SynthesiseTone(0, joined);
    SynthesiseTone(1, left);
    EXPECT_NEAR(ZeroCrossings(left, 0, 200), 2 * ZeroCrossings(joined, 0, 200), 2);
}

TEST(AudioTone, QueuedOnTheToneSourceUntilItsBuffersRunOut)
{
    DefaultAudioSettings();
    Rig rig;
    for (int i = 0; i < 9; ++i)
        rig.scene->QueueTone(i % 2);
    FakeAudioApi::Source& tone = rig.ToneSource();
    // Eight buffers: the ninth tone of a frame is dropped.
    ASSERT_EQ(tone.blocks.size(), 8u);
    EXPECT_EQ(tone.blocks[0].size() * sizeof(int16_t), 12000u);
    EXPECT_EQ(rig.api->bufferFrequencies.at(tone.queue.front()), 12000);
    EXPECT_TRUE(tone.playing);
    EXPECT_EQ(tone.playCalls, 1);
    AudioToneSamples expected;
    SynthesiseTone(1, expected);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tone.blocks[1].begin()));

    // Played buffers come back with the next frame.
    rig.api->PlayOut(rig.api->CurrentSources().back());
    rig.scene->Update(0.01f);
    rig.scene->QueueTone(true);
    EXPECT_EQ(tone.blocks.size(), 9u);
    // The menu's test sound is the left tone.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tone.blocks[8].begin()));
}
