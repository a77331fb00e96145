#include "AudioSceneRig.h"

#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

using namespace AudioTest;

// The real library on a machine without sound hardware: its null output.
TEST(OpenALSmoke, TheSceneRunsOnTheNullOutput)
{
    ZvTest::ScopedEnvironmentVariable drivers("ALSOFT_DRIVERS", "null");
    DefaultAudioSettings();
    FakeHost host;
    {
        AudioScene scene(host);
        AudioDeviceSelector& selector = *scene.GetDeviceSelector();
        ASSERT_NE(selector.GetCurrentOutputContext(), nullptr);
        const std::vector<std::string> outputs = selector.GetAvailableOutputDeviceNames();
        ASSERT_FALSE(outputs.empty());
        EXPECT_EQ(selector.GetCurrentOutputDeviceName(), outputs.front());

        host.clientState = 2;
        host.userId = 1;
        host.slots = 0b110;
        for (int frame = 0; frame < 20; ++frame)
        {
            AudioScene::AudioBuffer block;
            block.buffer[0] = static_cast<int16_t>(frame);
            block.timestamp = frame + 1.0;
            std::memcpy(host.world.GetUserAudioBytes() + 2 * sizeof(block), &block, sizeof(block));
            scene.Update(0.016f);
            scene.SetListenerPosition({0.0f, 1.0f, 1.6f});
            scene.SetListenerOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        }
        scene.QueueTone(0);
        scene.SetUserGain(2, 0.5f);
        EXPECT_NEAR(scene.GetUserGain(2), 0.5f, 1e-6f);
        EXPECT_EQ(host.capturedAudio.size(), 20u);

        // Switching to the listed output rebuilds the sources in the new context.
        ASSERT_TRUE(selector.SetOutputDevice(outputs.front()));
        scene.Update(0.016f);
        EXPECT_NEAR(scene.GetUserGain(2), 10.0f, 1e-6f);
    }
}
