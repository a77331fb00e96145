#include "AudioSceneRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AudioTest;

namespace
{
class AudioDevicesTest : public testing::Test
{
protected:
    void SetUp() override { DefaultAudioSettings(); }
};
} // namespace

TEST_F(AudioDevicesTest, DeviceListsAreSplitAtTheirTerminators)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(AudioDeviceSelector::SplitDeviceList(nullptr), Names{});
    EXPECT_EQ(AudioDeviceSelector::SplitDeviceList("\0"), Names{});
    EXPECT_EQ(AudioDeviceSelector::SplitDeviceList("A\0Bb c\0\0Hidden\0"), (Names{"A", "Bb c"}));

    auto api = std::make_shared<FakeAudioApi>();
    AudioDeviceSelector selector(api);
    EXPECT_EQ(selector.GetAvailableOutputDeviceNames(), api->outputDevices);
    EXPECT_EQ(selector.GetAvailableInputDeviceNames(), api->captureDevices);
    EXPECT_EQ(selector.GetDefaultOutputDeviceName(), "Fake Speakers");
    EXPECT_EQ(selector.GetDefaultInputDeviceName(), "Fake Microphone");
    EXPECT_EQ(selector.GetCurrentOutputDeviceName(), "Fake Speakers");
    EXPECT_EQ(selector.GetCurrentInputDeviceName(), "Fake Microphone");
    // Without texts from the library: nothing listed, no names.
    api->hasTexts = false;
    EXPECT_TRUE(selector.GetAvailableOutputDeviceNames().empty());
    EXPECT_EQ(selector.GetDefaultInputDeviceName(), "");
    EXPECT_EQ(selector.GetCurrentOutputDeviceName(), "");
}

TEST_F(AudioDevicesTest, ConfiguredDevicesAreTakenOnlyWhenListed)
{
    struct Case
    {
        const char* input;
        const char* output;
        std::vector<std::string> refused;
        const char* expectedInput;
        const char* expectedOutput;
        bool dirty;
        bool capturing;
    };
    const Case cases[] = {
        {"", "", {}, "Fake Microphone", "Fake Speakers", false, false},
        {"Fake Headset Microphone", "Fake Headphones", {}, "Fake Headset Microphone", "Fake Headphones", true, true},
        {"Old Microphone", "Old Speakers", {}, "Fake Microphone", "Fake Speakers", false, false},
        // Names match exactly, byte for byte.
        {"Fake Headset", "fake headphones", {}, "Fake Microphone", "Fake Speakers", false, false},
        // Listed but failing to open: no capture device; the default output stays.
        {"Fake Headset Microphone", "Fake Headphones", {"Fake Headset Microphone", "Fake Headphones"}, "",
         "Fake Speakers", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " / " + c.output);
        ConfigManager::SetStringVariable("defaultAudioInput", c.input);
        ConfigManager::SetStringVariable("defaultAudioOutput", c.output);
        auto api = std::make_shared<FakeAudioApi>();
        api->refused = c.refused;
        {
            AudioDeviceSelector selector(api);
            EXPECT_EQ(api->CaptureDeviceName(), c.expectedInput);
            EXPECT_EQ(api->CurrentOutputName(), c.expectedOutput);
            EXPECT_EQ(selector.GetIsContextDirty(), c.dirty);
            // The default capture device waits for the scene to start it.
            EXPECT_EQ(api->IsCapturing(), c.capturing);
            EXPECT_EQ(api->openDevices, 1);
            EXPECT_EQ(api->liveContexts, 1);
        }
        // Everything it opened is closed again.
        EXPECT_EQ(api->openDevices, 0);
        EXPECT_EQ(api->openCaptureDevices, 0);
        EXPECT_EQ(api->liveContexts, 0);
        EXPECT_EQ(api->GetCurrentContext(), nullptr);
    }
}

TEST_F(AudioDevicesTest, SwitchingTheOutputRebuildsTheSources)
{
    Rig rig;
    EXPECT_EQ(rig.api->CurrentSources().size(), 33u);
    rig.scene->SetUserGain(0, 1.0f);
    rig.scene->SetUserGain(5, 0.25f);
    EXPECT_FLOAT_EQ(rig.scene->GetUserGain(5), 0.25f);

    AudioDeviceSelector& selector = *rig.scene->GetDeviceSelector();
    EXPECT_FALSE(selector.SetOutputDevice("Gone"));
    EXPECT_FALSE(selector.GetIsContextDirty());
    EXPECT_EQ(selector.GetCurrentOutputDeviceName(), "Fake Speakers");

    ASSERT_TRUE(selector.SetOutputDevice("Fake Headphones"));
    EXPECT_TRUE(selector.GetIsContextDirty());
    EXPECT_EQ(selector.GetCurrentOutputDeviceName(), "Fake Headphones");
    EXPECT_EQ(rig.api->openDevices, 1);
    EXPECT_EQ(rig.api->liveContexts, 1);
    rig.scene->Update(0.1f);
    EXPECT_FALSE(selector.GetIsContextDirty());

    // 32 voices and the tone, made in the new context, all at gain 10 again.
    const std::vector<AudioApi::Name> sources = rig.api->CurrentSources();
    ASSERT_EQ(sources.size(), 33u);
    for (AudioApi::Name name : sources)
    {
        const FakeAudioApi::Source& source = rig.api->sources.at(name);
        EXPECT_FLOAT_EQ(source.gain, 10.0f);
        EXPECT_FLOAT_EQ(source.maxGain, 10.0f);
        EXPECT_FLOAT_EQ(source.rolloff, 0.0f);
    }
    EXPECT_FLOAT_EQ(rig.scene->GetUserGain(0), 10.0f);
    EXPECT_FLOAT_EQ(rig.scene->GetUserGain(5), 10.0f);
}

TEST_F(AudioDevicesTest, AFailedInputSwitchLeavesNoMicrophone)
{
    Rig rig;
    AudioDeviceSelector& selector = *rig.scene->GetDeviceSelector();
    EXPECT_TRUE(rig.api->IsCapturing());
    ASSERT_TRUE(selector.SetInputDevice("Fake Headset Microphone"));
    EXPECT_EQ(selector.GetCurrentInputDeviceName(), "Fake Headset Microphone");
    EXPECT_TRUE(rig.api->IsCapturing());
    EXPECT_EQ(rig.api->openCaptureDevices, 1);

    EXPECT_FALSE(selector.SetInputDevice("Unplugged"));
    EXPECT_EQ(selector.GetCurrentInputDevice(), nullptr);
    EXPECT_EQ(rig.api->openCaptureDevices, 0);
    // Asked without a device, the library names the first capture device.
    EXPECT_EQ(selector.GetCurrentInputDeviceName(), "Fake Microphone");
}

TEST_F(AudioDevicesTest, WithoutSpatialAudioEverythingSitsAtTheOrigin)
{
    for (bool spatial : {true, false})
    {
        SCOPED_TRACE(spatial);
        ConfigManager::SetBoolVariable("useSpatialAudio", spatial);
        Rig rig;
        rig.Join(1, 1u << 2);
        rig.PlaceHead(2, {3.0f, 4.0f, 5.0f});
        rig.scene->Update(0.1f);
        rig.scene->SetListenerPosition({1.0f, 2.0f, 3.0f});
        rig.scene->SetListenerOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        using V3 = std::array<float, 3>;
        using V6 = std::array<float, 6>;
        EXPECT_EQ(rig.VoiceSource(2).position, (spatial ? V3{3, 4, 5} : V3{0, 0, 0}));
        EXPECT_EQ(rig.api->listenerPosition, (spatial ? V3{1, 2, 3} : V3{0, 0, 0}));
        EXPECT_EQ(rig.api->listenerOrientation, (spatial ? V6{0, 1, 0, 0, 0, 1} : V6{0, 0, 0, 0, 0, 0}));
        // Directions are not affected.
        EXPECT_EQ(rig.VoiceSource(2).direction, (V3{0, 0, -1}));
    }
}

TEST_F(AudioDevicesTest, WithoutPlaybackTheSceneIsSilent)
{
    auto api = std::make_shared<FakeAudioApi>();
    api->defaultPlaybackFails = true;
    Rig rig(api);
    EXPECT_EQ(rig.scene->GetDeviceSelector()->GetCurrentOutputContext(), nullptr);
    rig.Join(1, 1u << 2);
    rig.Speak(2, 50, 1.0);
    rig.api->Capture(Block(9, AudioScene::kSamples + 1));
    rig.scene->Update(0.1f);
    rig.scene->QueueTone(0);
    rig.scene->SetUserGain(2, 3.0f);
    rig.scene->SetListenerPosition({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(api->sourceCalls, 0);
    EXPECT_EQ(api->listenerPosition, (std::array<float, 3>{}));
    EXPECT_EQ(rig.scene->GetUserGain(2), 0.0f);
    // The microphone and the measurements go on.
    EXPECT_EQ(rig.host.sentVoice.size(), 1u);
    EXPECT_EQ(rig.scene->GetUserAmplitude(2), 50);
    EXPECT_EQ(rig.host.capturedAudio.size(), 1u);

    // A device chosen later brings the sources.
    ASSERT_TRUE(rig.scene->GetDeviceSelector()->SetOutputDevice("Fake Headphones"));
    rig.scene->Update(0.1f);
    EXPECT_EQ(api->CurrentSources().size(), 33u);
}

TEST_F(AudioDevicesTest, SlotsOutsideTheSessionAreIgnored)
{
    Rig rig;
    const int callsBefore = rig.api->sourceCalls;
    for (int slot : {-1, 32, 1000})
    {
        SCOPED_TRACE(slot);
        rig.scene->SetUserGain(slot, 2.0f);
        EXPECT_EQ(rig.scene->GetUserGain(slot), 0.0f);
        EXPECT_EQ(rig.scene->GetUserAmplitude(slot), 0);
    }
    EXPECT_EQ(rig.api->sourceCalls, callsBefore);
}
