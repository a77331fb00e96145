#include "AudioSceneRig.h"

#include <gtest/gtest.h>

using namespace AudioTest;

namespace
{
// Half the block at 100, half at -301: the mean absolute value is 200.5, taken as 200.
std::vector<int16_t> MixedBlock()
{
    std::vector<int16_t> block = Block(100);
    std::fill(block.begin() + AudioScene::kSamples / 2, block.end(), int16_t(-301));
    return block;
}

class AudioCaptureTest : public testing::Test
{
protected:
    void SetUp() override { DefaultAudioSettings(); }
};
} // namespace

TEST_F(AudioCaptureTest, EachBlockGoesWhereItIsNeeded)
{
    struct Case
    {
        const char* name;
        int clientState;
        int narrationState;
        bool redubbing;
        bool drone;
        int recorderState;
        bool toClient;
        bool toNarration;
        bool toRecorder;
    };
    const Case cases[] = {
        {"alone", 0, 0, false, false, 0, false, false, false},
        {"connected", 2, 0, false, false, 0, true, false, false},
        {"client recording alone", 3, 0, false, false, 0, false, false, false},
        {"narration recording", 0, 1, false, false, 0, true, false, false},
        {"studio camera", 0, 0, false, true, 0, true, false, false},
        {"re-dub while playing", 0, 2, true, false, 0, false, true, false},
        {"re-dub while paused, recorder on", 0, 3, true, false, 1, false, true, true},
        {"playing without re-dub", 0, 2, false, false, 0, false, false, false},
        {"connected wins over re-dub", 2, 2, true, false, 0, true, false, false},
        {"re-dub flag without playback", 0, 0, true, false, 0, false, false, false},
        {"recorder alone", 0, 0, false, false, 1, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.host.clientState = c.clientState;
        rig.host.narrationState = c.narrationState;
        rig.host.redubbing = c.redubbing;
        rig.host.drone = c.drone;
        rig.host.recorder->state = c.recorderState;
        const std::vector<int16_t> block = MixedBlock();
        rig.api->Capture(block);
        rig.api->Capture(Block(1, 10));
        rig.scene->Update(0.25f);
        rig.scene->Update(0.5f);

        ASSERT_EQ(rig.host.sentVoice.size(), c.toClient ? 1u : 0u);
        ASSERT_EQ(rig.host.narrationBlocks.size(), c.toNarration ? 1u : 0u);
        ASSERT_EQ(rig.host.recorder->blocks.size(), c.toRecorder ? 1u : 0u);
        for (const std::vector<Handoff>* handed : {&rig.host.sentVoice, &rig.host.narrationBlocks})
        {
            for (const Handoff& handoff : *handed)
            {
                EXPECT_EQ(handoff.samples, block);
                EXPECT_EQ(handoff.bytes, 2708u);
                EXPECT_DOUBLE_EQ(handoff.time, 0.25);
            }
        }
        if (c.toRecorder)
        {
            EXPECT_EQ(rig.host.recorder->blocks[0], block);
        }
        EXPECT_EQ(rig.scene->GetCaptureAmplitude(), 200);
        EXPECT_DOUBLE_EQ(rig.scene->GetCaptureBuffer().timestamp, 0.25);
    }
}

TEST_F(AudioCaptureTest, OnlyMoreThanAWholeBlockIsTaken)
{
    Rig rig;
    rig.host.clientState = 2;
    rig.api->Capture(Block(40));
    rig.api->Capture(Block(8, 1));
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.host.sentVoice.size(), 1u);
    EXPECT_EQ(rig.scene->GetCaptureAmplitude(), 40);

    // Exactly 1354 waiting: no block this frame, and the amplitude keeps its value.
    rig.api->Capture(Block(-9, AudioScene::kSamples - 1));
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.host.sentVoice.size(), 1u);
    EXPECT_EQ(rig.scene->GetCaptureAmplitude(), 40);
    EXPECT_EQ(rig.scene->GetMicrophoneLevel(), 40);

    // One more sample, and the block that waited is taken, stamped with the clock.
    rig.api->Capture(Block(0, 1));
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.host.sentVoice.size(), 2u);
    EXPECT_EQ(rig.host.sentVoice[1].samples.front(), 8);
    EXPECT_EQ(rig.host.sentVoice[1].samples.back(), -9);
    EXPECT_NEAR(rig.host.sentVoice[1].time, 0.3, 1e-6);
}

TEST_F(AudioCaptureTest, WithoutACaptureDeviceNothingIsCaptured)
{
    Rig rig;
    rig.host.clientState = 2;
    EXPECT_TRUE(rig.api->IsCapturing());
    rig.api->Capture(Block(500, AudioScene::kSamples + 1));
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.scene->GetCaptureAmplitude(), 500);

    // A device that fails to open leaves none; the amplitude drops to 0.
    EXPECT_FALSE(rig.scene->GetDeviceSelector()->SetInputDevice("Unplugged"));
    EXPECT_EQ(rig.scene->GetDeviceSelector()->GetCurrentInputDevice(), nullptr);
    EXPECT_EQ(rig.api->openCaptureDevices, 0);
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.scene->GetCaptureAmplitude(), 0);
    EXPECT_EQ(rig.host.sentVoice.size(), 1u);
}
