#include "AudioSceneRig.h"

#include "audio/AudioTone.h"

#include "support/GlmExpect.h"

#include <gtest/gtest.h>

using namespace AudioTest;

namespace
{
constexpr int kSpeakers[] = {0, 1, 2, 5, 9};

uint32_t Mask(std::initializer_list<int> slots)
{
    uint32_t mask = 0;
    for (int slot : slots)
        mask |= 1u << slot;
    return mask;
}

int16_t VoiceOf(int slot)
{
    return static_cast<int16_t>(100 * (slot + 1));
}

glm::vec3 ToVec3(const std::array<float, 3>& v)
{
    return {v[0], v[1], v[2]};
}

class AudioSlotsTest : public testing::Test
{
protected:
    void SetUp() override { DefaultAudioSettings(); }
};
} // namespace

TEST_F(AudioSlotsTest, WhoIsHeardWhoIsRecordedAndWhoIsMeasured)
{
    struct Case
    {
        const char* name;
        int clientState;
        int narrationState;
        int own;
        uint32_t slots;
        bool drone;
        bool keyFrameCapturing;
        bool redubbing;
        uint32_t queued;
        uint32_t captured;
        uint32_t measured;
    };
    const uint32_t session = Mask({1, 2, 5});
    const Case cases[] = {
        {"session: the others, never the own slot", 2, 0, 1, session, false, false, false, Mask({2, 5}),
         Mask({2, 5}), Mask({2, 5})},
        {"local narration playback: the narrator only", 0, 2, -1, 0, false, false, false, Mask({0}), Mask({0}),
         Mask({0})},
        {"paused narration playback", 0, 3, -1, 0, false, false, false, Mask({0}), Mask({0}), Mask({0})},
        {"narration in a session: all but the own slot", 2, 2, 1, Mask({1, 2}), false, false, false,
         Mask({0, 2, 5, 9}), Mask({0, 2, 5, 9}), Mask({0, 2, 5, 9})},
        {"studio camera: everyone measured, the others heard", 2, 0, 1, Mask({1, 2}), true, false, false, Mask({2}),
         Mask({2}), Mask({0, 1, 2, 5, 9})},
        {"studio camera outside a session", 0, 0, -1, 0, true, false, false, 0, 0, Mask({0, 1, 2, 5, 9})},
        {"video capture: recorded, not played", 2, 0, 1, session, false, true, false, 0, Mask({2, 5}),
         Mask({2, 5})},
        {"re-dubbing: nothing", 2, 0, 1, session, false, false, true, 0, 0, 0},
        {"alone: nothing", 0, 0, -1, session, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.host.clientState = c.clientState;
        rig.host.narrationState = c.narrationState;
        rig.host.userId = c.own;
        rig.host.slots = c.slots;
        rig.host.drone = c.drone;
        rig.host.keyFrameCapturing = c.keyFrameCapturing;
        rig.host.redubbing = c.redubbing;
        for (int slot : kSpeakers)
            rig.Speak(slot, VoiceOf(slot), 1.0 + slot);
        rig.scene->Update(0.1f);

        std::vector<std::vector<int16_t>> expectedCaptures;
        for (int slot = 0; slot < AudioScene::kSlots; ++slot)
        {
            SCOPED_TRACE(slot);
            const uint32_t bit = 1u << slot;
            const std::vector<std::vector<int16_t>>& blocks = rig.VoiceSource(slot).blocks;
            ASSERT_EQ(blocks.size(), (c.queued & bit) ? 1u : 0u);
            // Peers' blocks are unscrambled with the voice key; slot 0's is used as stored.
            if (!blocks.empty())
            {
                EXPECT_EQ(blocks[0], Block(VoiceOf(slot)));
            }
            EXPECT_EQ(rig.scene->GetUserAmplitude(slot), (c.measured & bit) ? VoiceOf(slot) : 0);
            if (c.captured & bit)
                expectedCaptures.push_back(Block(VoiceOf(slot)));
        }
        EXPECT_EQ(rig.host.capturedAudio, expectedCaptures);
        EXPECT_TRUE(rig.ToneSource().blocks.empty());
    }
}

TEST_F(AudioSlotsTest, ABlockIsPlayedAndMeasuredOnce)
{
    Rig rig;
    rig.Join(1, Mask({2}));
    rig.Speak(2, 300, 4.0);
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.VoiceSource(2).blocks.size(), 1u);
    EXPECT_EQ(rig.scene->GetUserAmplitude(2), 300);

    // The same timestamp again: neither played nor measured again.
    rig.SetSharedMean(2, 999);
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.VoiceSource(2).blocks.size(), 1u);
    EXPECT_EQ(rig.scene->GetUserAmplitude(2), 300);

    // A new block: the loudness the sender measured is taken in place of our own.
    rig.Speak(2, 40, 4.5);
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.VoiceSource(2).blocks.size(), 2u);
    EXPECT_EQ(rig.VoiceSource(2).blocks[1], Block(40));
    EXPECT_EQ(rig.scene->GetUserAmplitude(2), 999);

    // Played buffers are reclaimed, so a talking peer never runs out of buffers.
    for (int frame = 0; frame < 12; ++frame)
    {
        rig.api->PlayOut(rig.api->CurrentSources()[2]);
        rig.Speak(2, 7, 5.0 + frame);
        rig.scene->Update(0.1f);
    }
    EXPECT_EQ(rig.VoiceSource(2).blocks.size(), 14u);
}

TEST_F(AudioSlotsTest, VoicesComeFromTheHeadsOrTheSeats)
{
    Rig rig;
    rig.Join(1, Mask({2, 3}));
    rig.host.head = glm::vec3(1.0f, 2.0f, 3.05f);
    rig.PlaceHead(2, {4.0f, -1.0f, 1.5f});
    // Within 0.1 of the listener: put exactly at the listener's head.
    rig.PlaceHead(3, {1.0f, 2.0f, 3.0f});
    rig.scene->Update(0.1f);
    ZvTest::ExpectNear(ToVec3(rig.VoiceSource(2).position), glm::vec3(4.0f, -1.0f, 1.5f), 1e-6f);
    // Along the head's forward axis: column 2 negated.
    ZvTest::ExpectNear(ToVec3(rig.VoiceSource(2).direction), glm::vec3(0.0f, 0.0f, -1.0f), 1e-6f);
    ZvTest::ExpectNear(ToVec3(rig.VoiceSource(3).position), rig.host.head, 1e-6f);

    // Mirror mode seats remote users around the table.
    rig.SetMirrorMode(true);
    rig.host.seatOffset = glm::vec3(0.0f, 5.0f, 0.0f);
    rig.scene->Update(0.1f);
    ZvTest::ExpectNear(ToVec3(rig.VoiceSource(2).position), glm::vec3(4.0f, 4.0f, 1.5f), 1e-6f);
}

TEST_F(AudioSlotsTest, JoinsAndLeavesAreAnnouncedWhereTheUserIs)
{
    Rig rig;
    rig.Join(1, Mask({2}));
    rig.PlaceHead(2, {2.0f, 0.0f, 1.0f});
    rig.PlaceHead(4, {-3.0f, 1.0f, 1.0f});
    // The first frame of a session greets no one.
    rig.scene->Update(0.1f);
    EXPECT_TRUE(rig.ToneSource().blocks.empty());

    AudioToneSamples joined;
    AudioToneSamples left;
    SynthesiseTone(0, joined);
    SynthesiseTone(1, left);
    const std::vector<int16_t> joinedTone(joined.begin(), joined.end());
    const std::vector<int16_t> leftTone(left.begin(), left.end());

    // Slot 4 joins: the rising tone at the newcomer's head.
    rig.host.slots |= Mask({4});
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.ToneSource().blocks.size(), 1u);
    EXPECT_EQ(rig.ToneSource().blocks[0], joinedTone);
    ZvTest::ExpectNear(ToVec3(rig.ToneSource().position), glm::vec3(-3.0f, 1.0f, 1.0f), 1e-6f);
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.ToneSource().blocks.size(), 1u);

    // Slot 2 leaves: the falling tone at its last head position.
    rig.host.slots &= ~Mask({2});
    rig.scene->Update(0.1f);
    ASSERT_EQ(rig.ToneSource().blocks.size(), 2u);
    EXPECT_EQ(rig.ToneSource().blocks[1], leftTone);
    ZvTest::ExpectNear(ToVec3(rig.ToneSource().position), glm::vec3(2.0f, 0.0f, 1.0f), 1e-6f);

    // While re-dubbing no tone sounds, yet the change is taken in.
    rig.host.redubbing = true;
    rig.host.slots |= Mask({2});
    rig.scene->Update(0.1f);
    rig.host.redubbing = false;
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.ToneSource().blocks.size(), 2u);

    // The session ends: no tone for anyone, and a new session starts from scratch.
    rig.host.clientState = 0;
    rig.host.slots = 0;
    rig.scene->Update(0.1f);
    rig.Join(1, Mask({2, 4}));
    rig.scene->Update(0.1f);
    EXPECT_EQ(rig.ToneSource().blocks.size(), 2u);
}
