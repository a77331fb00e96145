#include "core/Core.h"

#include "audio/AudioScene.h"
#include "configsettings/ConfigManager.h"
#include "core/CoreHudHost.h"
#include "multiplayer/MultiplayerClient.h"
#include "support/gl/FullCoreGLTest.h"
#include "vrselector/VRSelector.h"

namespace
{
class AudioWiringTest : public ZvTest::FullCoreGLTest
{
};
} // namespace

// The test machine has no sound hardware: the scene is built and runs, silent.
TEST_F(AudioWiringTest, CoreRunsTheSceneAndSharesTheMicrophoneSwitch)
{
    Core core(glm::ivec2(96, 96));
    AudioScene* scene = core.GetAudioScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(AudioScene::s_audioEncryptionKey, ConfigManager::GetStringVariable("voiceKey"));
    for (int frame = 0; frame < 10; ++frame)
    {
        scene->Update(0.016f);
        scene->SetListenerPosition({0.0f, -1.5f, 1.5f});
        scene->SetListenerOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    scene->QueueTone(false);
    EXPECT_EQ(scene->GetCaptureAmplitude(), 0);

    // The VR selector lists the scene's devices and switches the client's mute flag,
    // which the head-up display shows.
    const VRSelectorServices services = core.GetVRSelector()->GetServices();
    ASSERT_NE(services.audioDevices, nullptr);
    EXPECT_EQ(services.audioDevices->GetOutputDevices(),
              scene->GetDeviceSelector()->GetAvailableOutputDeviceNames());
    ASSERT_NE(services.microphone, nullptr);
    MultiplayerClient& client = *core.GetMultiplayerClient();
    CoreHudHost hud(core);
    services.microphone->SetMuted(true);
    EXPECT_TRUE(client.GetIsMuted());
    EXPECT_TRUE(hud.IsMuted());
    client.SetIsMuted(false);
    EXPECT_FALSE(services.microphone->GetMuted());
    EXPECT_FALSE(hud.IsMuted());
}
