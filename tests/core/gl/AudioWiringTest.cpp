#include "core/Core.h"

#include "audio/AudioDeviceSelector.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioScene.h"
#include "configsettings/ConfigManager.h"
#include "core/CoreAudioSceneHost.h"
#include "core/CoreHudHost.h"
#include "core/CoreLinkHost.h"
#include "multiplayer/MultiplayerClient.h"
#include "platform/audio/FakeAudioApi.h"
#include "support/DecodedAudio.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/gl/FullCoreGLTest.h"
#include "vrselector/VRSelector.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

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

namespace
{
// The whole application on a scripted sound library, with the user's Music folder in
// the test's own folder.
class RecorderWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        ZvTest::FullCoreGLTest::SetUp();
        AudioDeviceSelector::SetDefaultApiFactory([api = m_api] { return api; });
    }
    void TearDown() override
    {
        AudioDeviceSelector::SetDefaultApiFactory({});
        ZvTest::FullCoreGLTest::TearDown();
    }

    // Frames with more than a block waiting at the microphone; the samples captured.
    int CaptureFrames(AudioScene& scene, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            m_api->Capture(std::vector<int16_t>(AudioScene::kSamples + 1, int16_t(frame % 2 ? 3000 : -3000)));
            scene.Update(0.1f);
        }
        return frames * int(AudioScene::kSamples);
    }

    std::shared_ptr<FakeAudioApi> m_api = std::make_shared<FakeAudioApi>();
    ZvTest::ScopedEnvironmentVariable m_music{"XDG_MUSIC_DIR", (m_dir / "Music").string()};
};
} // namespace

// The scene hands the captured blocks to Core's recorder only while it records; a
// room join through a link stops it, and Core's end finishes a running recording.
TEST_F(RecorderWiringTest, TheSceneFeedsCoresRecorderAndCoresEndFinishesTheFile)
{
    auto core = std::make_unique<Core>(glm::ivec2(96, 96));
    AudioRecorder* recorder = core->GetAudioRecorder();
    AudioScene* scene = core->GetAudioScene();
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(m_api->CaptureDeviceName(), "Fake Microphone");
    EXPECT_EQ(CoreAudioSceneHost(*core).GetAudioRecorder(), recorder);

    CaptureFrames(*scene, 5);
    EXPECT_TRUE(recorder->ListRecordings().empty()) << "nothing recorded while idle";

    recorder->StartRecording();
    ASSERT_EQ(recorder->GetState(), AudioRecorder::kRecording);
    int fed = CaptureFrames(*scene, 20);
    CoreLinkHost link(*core);
    ASSERT_NE(link.GetAudioRecording(), nullptr);
    EXPECT_TRUE(link.GetAudioRecording()->IsRecording());
    link.GetAudioRecording()->StopRecording();
    EXPECT_EQ(recorder->GetState(), AudioRecorder::kIdle);
    const std::string first = recorder->GetFileName();
    // The blocks captured before the start are not in the file.
    EXPECT_GE(ZvTest::DecodedMonoSamples(first), fed);
    EXPECT_LE(ZvTest::DecodedMonoSamples(first), fed + 3 * 576);
    EXPECT_EQ(boost::filesystem::path(first).parent_path().parent_path(), m_dir / "Music" / "Zovista");

    recorder->StartRecording();
    fed = CaptureFrames(*scene, 10);
    const std::string second = recorder->GetFileName();
    core.reset();
    EXPECT_GE(ZvTest::DecodedMonoSamples(second), fed);
}
