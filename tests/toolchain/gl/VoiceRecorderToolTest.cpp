#include "toolchain/components/voicerecordertool/VoiceRecorderToolLogic.h"
#include "toolchain/components/voicerecordertool/VoiceRecorderToolMenuHandler.h"

#include "audio/AudioDeviceSelector.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioScene.h"
#include "core/Core.h"
#include "platform/audio/FakeAudioApi.h"
#include "support/DecodedAudio.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::ScriptedVRDevice;

constexpr int kVoiceOnRelease = 2;

TEST(VoiceRecorderMeterTest, BarsGrowWithTheAmplitudeUpToTheirLength)
{
    struct Case
    {
        int amplitude;
        std::array<float, 5> heights;
    };
    const Case cases[] = {
        // Silence, and an amplitude below it, count as 1.
        {0, {0.001f + 0.000005f, 0.001f + 0.00003f, 0.001f + 0.00005f, 0.001f + 0.00004f, 0.001f + 0.00001f}},
        {-40, {0.001f + 0.000005f, 0.001f + 0.00003f, 0.001f + 0.00005f, 0.001f + 0.00004f, 0.001f + 0.00001f}},
        {1000, {0.006f, 0.031f, 0.051f, 0.041f, 0.011f}},
        {100000, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        const std::array<float, 5> heights = VoiceRecorderToolLogic::BarHeights(c.amplitude);
        for (size_t i = 0; i < heights.size(); ++i)
            EXPECT_FLOAT_EQ(heights[i], c.heights[i]) << c.amplitude << " bar " << i;
    }
    // The light pulses between black and full red.
    EXPECT_EQ(VoiceRecorderToolLogic::LightRed(0.0f), 127);
    EXPECT_EQ(VoiceRecorderToolLogic::LightRed(1.5707964f), 254);
    EXPECT_EQ(VoiceRecorderToolLogic::LightRed(-1.5707964f), 0);
}

// Both hands hold the shipped voice recorder of a toolchain of Core, whose
// microphone is a scripted sound library and whose Music folder is the test's.
class VoiceRecorderToolTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        VoiceRecorderToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        AudioDeviceSelector::SetDefaultApiFactory([api = m_api] { return api; });
        ZvTest::LogCapture quiet;
        StartCore();
        UseTextShader();
        StartToolchain(FakeServices());
        StartHeadset();
        m_hands[0].tool = m_toolchain->SetPrimaryTool("VoiceRecorderTool");
        m_hands[1].tool = m_toolchain->SetSecondaryTool("VoiceRecorderTool");
        for (Hand& hand : m_hands)
        {
            ASSERT_NE(hand.tool, nullptr);
            hand.menu = dynamic_cast<VoiceRecorderToolMenuHandler*>(hand.tool->GetMenuHandler());
            ASSERT_NE(hand.menu, nullptr);
            hand.root.reset(hand.menu->LoadMenu());
            ASSERT_NE(hand.root, nullptr);
        }
        m_recorder = m_core->GetAudioRecorder();
        ASSERT_NE(m_recorder, nullptr);
    }

    void TearDown() override
    {
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        HeadsetToolchainGLTest::TearDown();
        AudioDeviceSelector::SetDefaultApiFactory({});
    }

    VoiceRecorderToolLogic* Logic(int hand) const
    {
        return m_hands[hand].tool->GetComponent<VoiceRecorderToolLogic>();
    }
    RadialMenuComponent* Radial(int hand) const { return m_hands[hand].tool->GetRadialMenu(); }
    void UpdateHands(float seconds = 0.016f)
    {
        for (int hand : {0, 1})
        {
            Logic(hand)->Update(seconds);
            m_hands[hand].menu->Update(seconds);
        }
    }
    void Act(int hand, const std::string& name)
    {
        GUIAction action;
        action.action = name;
        m_hands[hand].menu->OnGUIAction(action);
    }
    // Frames with a block waiting at the microphone.
    void Speak(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            m_api->Capture(std::vector<int16_t>(AudioScene::kSamples + 1, int16_t(frame % 2 ? 2500 : -2500)));
            m_core->GetAudioScene()->Update(0.1f);
            UpdateHands(0.1f);
        }
    }
    std::string Text(int hand, const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(m_hands[hand].root->FindChild(name));
        return label ? label->GetText() : "<none>";
    }
    // The list's rows: their labels and top anchors, and the scrolling length.
    std::vector<std::pair<std::string, float>> Rows(int hand, float* scrolling = nullptr) const
    {
        auto* list = dynamic_cast<GUIScrollWindow*>(m_hands[hand].root->FindChild("recordings_scrollwindow"));
        std::vector<std::pair<std::string, float>> rows;
        if (!list)
            return rows;
        if (scrolling)
            *scrolling = list->GetScrollingLength();
        list->ForEachChild([&rows](GUIElement* item) {
            float top = -1.0f;
            for (const LayoutAnchor& anchor : item->GetLayoutAnchors())
                if (anchor.kind == LayoutAnchor::Top && anchor.mode == LayoutAnchor::Pt)
                    top = anchor.value;
            auto* label = dynamic_cast<GUILabel*>(item->FindChild("ButtonLabel"));
            rows.emplace_back(label ? label->GetText() : "<none>", top);
            EXPECT_EQ(item->FindChild("ButtonIconOpen"), nullptr);
            EXPECT_EQ(item->FindChild("ButtonIconClosed"), nullptr);
        });
        return rows;
    }

    std::shared_ptr<FakeAudioApi> m_api = std::make_shared<FakeAudioApi>();
    ZvTest::ScopedEnvironmentVariable m_music{"XDG_MUSIC_DIR", (m_dir / "Music").string()};
    Hand m_hands[2];
    AudioRecorder* m_recorder = nullptr;
};
} // namespace

// The up button records while idle and stops while recording; a stop from one hand
// rebuilds both hands' lists, and the recording is an MP3 file of the run's folder.
TEST_F(VoiceRecorderToolTest, TheRadialButtonRecordsAndStopsAndBothHandsListTheFile)
{
    UpdateHands();
    for (int hand : {0, 1})
    {
        EXPECT_EQ(Radial(hand)->GetButtonText(RadialDirection::kUp), "Record");
        EXPECT_EQ(Text(hand, "state_description"), VoiceRecorderToolMenuHandler::kIdleText);
        float scrolling = 0.0f;
        EXPECT_TRUE(Rows(hand, &scrolling).empty());
        EXPECT_FLOAT_EQ(scrolling, -30.0f);
    }
    Radial(1)->GetButtonCallback(RadialDirection::kUp, kVoiceOnRelease)();
    ASSERT_EQ(m_recorder->GetState(), AudioRecorder::kRecording);
    Speak(12);
    for (int hand : {0, 1})
    {
        EXPECT_EQ(Radial(hand)->GetButtonText(RadialDirection::kUp), "Stop");
        EXPECT_EQ(Text(hand, "state_description"), VoiceRecorderToolMenuHandler::kRecordingText);
    }
    EXPECT_GT(Logic(1)->GetPhase(), 0.0f);

    // The other hand stops it.
    Radial(0)->GetButtonCallback(RadialDirection::kUp, kVoiceOnRelease)();
    EXPECT_EQ(m_recorder->GetState(), AudioRecorder::kIdle);
    UpdateHands();
    EXPECT_EQ(m_recorder->GetAreMenusDirty(), std::make_pair(false, false));
    const std::string name = boost::filesystem::path(m_recorder->GetFileName()).filename().string();
    for (int hand : {0, 1})
        EXPECT_EQ(Rows(hand), (std::vector<std::pair<std::string, float>>{{name, 0.0f}})) << hand;
    EXPECT_GE(ZvTest::DecodedMonoSamples(m_recorder->GetFileName()), 12 * int(AudioScene::kSamples));
    EXPECT_EQ(boost::filesystem::path(m_recorder->GetFileName()).parent_path().parent_path(),
              m_dir / "Music" / "Zovista");
}

// The page records and stops; a stop while idle is a reported misuse; three
// recordings lie 85 points apart.
TEST_F(VoiceRecorderToolTest, ThePageRecordsStopsAndListsRecordingsEightyFivePointsApart)
{
    ZvTest::LogCapture log;
    Act(0, "recording_stop");
    EXPECT_TRUE(log.Contains("Cannot stop recording in current state.")) << log.Text();
    EXPECT_EQ(m_recorder->GetState(), AudioRecorder::kIdle);

    for (int k = 0; k < 3; ++k)
    {
        Act(0, "recording_capture");
        ASSERT_EQ(m_recorder->GetState(), AudioRecorder::kRecording);
        // A second record while recording changes nothing.
        Act(1, "recording_capture");
        Speak(2);
        Act(0, "recording_stop");
        EXPECT_EQ(m_recorder->GetState(), AudioRecorder::kIdle);
    }
    UpdateHands();
    std::vector<std::string> names = m_recorder->ListRecordings();
    ASSERT_EQ(names.size(), 3u);
    for (int hand : {0, 1})
    {
        float scrolling = 0.0f;
        const std::vector<std::pair<std::string, float>> rows = Rows(hand, &scrolling);
        ASSERT_EQ(rows.size(), 3u) << hand;
        for (size_t k = 0; k < rows.size(); ++k)
        {
            EXPECT_EQ(rows[k].first, names[k]);
            EXPECT_FLOAT_EQ(rows[k].second, 85.0f * float(k));
        }
        EXPECT_FLOAT_EQ(scrolling, 225.0f);
    }
}

// A recording stopped before the microphone gave a whole block received no sound: it
// leaves no file for a player to refuse and no row, and says so in one line. One that
// heard a block is kept.
TEST_F(VoiceRecorderToolTest, ARecordingThatHeardNothingLeavesNoFileAndNoRow)
{
    for (const int waiting : {0, int(AudioScene::kSamples) - 1})
    {
        ZvTest::LogCapture log;
        Act(0, "recording_capture");
        ASSERT_EQ(m_recorder->GetState(), AudioRecorder::kRecording) << waiting;
        m_api->Capture(std::vector<int16_t>(size_t(waiting), int16_t(2500)));
        m_core->GetAudioScene()->Update(0.1f);
        UpdateHands(0.1f);
        Act(0, "recording_stop");
        UpdateHands();
        EXPECT_FALSE(boost::filesystem::exists(m_recorder->GetFileName())) << waiting;
        EXPECT_TRUE(m_recorder->ListRecordings().empty()) << waiting;
        for (int hand : {0, 1})
            EXPECT_TRUE(Rows(hand).empty()) << waiting << " hand " << hand;
        const std::string text = log.Text();
        const std::string said = "received no sound";
        const size_t first = text.find(said);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(said, first + 1), std::string::npos) << text;
    }

    Act(0, "recording_capture");
    Speak(1);
    Act(0, "recording_stop");
    UpdateHands();
    const std::string name = boost::filesystem::path(m_recorder->GetFileName()).filename().string();
    EXPECT_EQ(m_recorder->ListRecordings(), std::vector<std::string>{name});
    EXPECT_EQ(Rows(0), (std::vector<std::pair<std::string, float>>{{name, 0.0f}}));
}
