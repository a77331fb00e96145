#include "toolchain/components/narratortool/NarratorToolLogic.h"
#include "toolchain/components/narratortool/NarratorToolMenuHandler.h"

#include "core/Core.h"
#include "core/CoreMenuHost.h"
#include "core/gl/LibraryProjects.h"
#include "datalibraries/NarrationLibrary.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
#include "hostcallback/HostCallback.h"
#include "inworld/HUD.h"
#include "inworld/Podium.h"
#include "inworld/Teleprompter.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/player/NarrationPlayer.h"
#include "network/PacketManager.h"
#include "presentations/player/PresentationManager.h"
#include "slides/LibraryPreview.h"
#include "slides/Preview.h"
#include "startup/IStateProcessor.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "HeadsetToolchainGLTest.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using TQ::BasicEvents::GUIAction;
using ZvTest::ScriptedVRDevice;

constexpr int kNarratorTestOnRelease = 2;
constexpr int kNarratorTestWhileSelected = 3;

// The session's datagrams go nowhere: a recording needs none.
class NarratorNullTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
};

// A presentation's narration item: a recording that sets the skybox at once and
// lasts the given seconds.
PresentationFile::Narration SkyboxNarrationItem(const std::string& name, int seconds)
{
    TQ::FileHandle stream(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
    TQSerialisation::WriteDouble(stream, 0.0);
    TQSerialisation::WriteInt(stream, 8);
    TQSerialisation::WriteUInt(stream, IStateProcessor::SkyboxID);
    TQSerialisation::WriteInt(stream, 5);
    TQSerialisation::WriteDouble(stream, double(seconds));
    TQSerialisation::WriteInt(stream, 0);
    stream.Seek(0);
    NarrationFile file;
    file.header.formatVersion = 1;
    file.narration.narrationDurationSeconds = seconds;
    file.narration.recording = stream;
    TQ::FileHandle zvn(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
    TQSerialisation::SerialiseNarrationFile(zvn, file);
    PresentationFile::Narration item;
    item.narrationName = name;
    item.narrationDurationSeconds = seconds;
    item.narrationRecording = zvn;
    return item;
}

class CountingVolumeCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackFloatArg(float) override { ++calls; }
    int calls = 0;
};

// Both hands hold the shipped narrator tool of a toolchain of Core whose
// controllers a scripted headset reports.
class NarratorToolTest : public ZvTest::HeadsetToolchainGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        NarratorToolLogic* logic = nullptr;
        NarratorToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        HeadsetToolchainGLTest::SetUp();
        ZvTest::LogCapture quiet;
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        StartCore();
        UseTextShader();
        MultiplayerClient::TransportFactory transports;
        transports.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
            return std::make_shared<NarratorNullTransport>();
        };
        m_core->GetMultiplayerClient()->SetTransportFactory(transports);
        StartToolchain(FakeServices());
        m_core->GetMenuHost()->SetToolchain(m_toolchain);
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
        StartHeadset();
        m_hands[0].tool = m_toolchain->SetPrimaryTool("NarratorTool");
        m_hands[1].tool = m_toolchain->SetSecondaryTool("NarratorTool");
        for (Hand& hand : m_hands)
        {
            ASSERT_NE(hand.tool, nullptr);
            hand.logic = hand.tool->GetComponent<NarratorToolLogic>();
            hand.menu = hand.tool->GetComponent<NarratorToolMenuHandler>();
            ASSERT_TRUE(hand.logic && hand.menu);
            hand.root.reset(hand.menu->LoadMenu());
            ASSERT_NE(hand.root, nullptr);
            // As the menus do when a hand takes the tool.
            hand.menu->AttachReceivers(*m_core->GetEventManager(),
                                       hand.menu->GetReceiverMask(hand.tool->GetHandFlag()));
        }
        m_player = m_core->GetNarrationPlayer();
        ASSERT_NE(m_player, nullptr);
    }

    void TearDown() override
    {
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        if (m_core)
            m_core->GetMenuStateMachine()->SetToolchain(nullptr);
        HeadsetToolchainGLTest::TearDown();
    }

    // A narration that sets the skybox at once and lasts the given seconds.
    void AddNarration(const std::string& name, int seconds)
    {
        TQ::FileHandle stream(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteDouble(stream, 0.0);
        TQSerialisation::WriteInt(stream, 8);
        TQSerialisation::WriteUInt(stream, IStateProcessor::SkyboxID);
        TQSerialisation::WriteInt(stream, 5);
        TQSerialisation::WriteDouble(stream, double(seconds));
        TQSerialisation::WriteInt(stream, 0);
        m_core->GetNarrationLibrary()->CreateNarrationFile(1, name, stream, seconds, {}, {}, NarrationFile::NewStream());
    }

    RadialMenuComponent* Radial(int hand) const { return m_hands[hand].tool->GetRadialMenu(); }
    std::string Text(int hand, int direction) const { return Radial(hand)->GetButtonText(direction); }
    bool Has(int hand, int direction, int kind) const
    {
        return static_cast<bool>(Radial(hand)->GetButtonCallback(direction, kind));
    }
    void Press(int hand, int direction, int kind = kNarratorTestOnRelease)
    {
        auto callback = Radial(hand)->GetButtonCallback(direction, kind);
        ASSERT_TRUE(callback) << direction;
        callback();
    }
    // One frame: the player, then both hands' logic and page.
    void Frame(float seconds = 0.016f)
    {
        m_player->Update(seconds);
        for (Hand& hand : m_hands)
        {
            hand.logic->Update(seconds);
            hand.menu->Update(seconds);
        }
    }
    void Act(int hand, const std::string& name, const std::string& argument = "", float value = 0.0f,
             bool flag = false)
    {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.value1 = value;
        action.flag = flag;
        m_hands[hand].menu->OnGUIAction(action);
    }
    void Answer(const char* option)
    {
        GUIAction click;
        click.action = option;
        m_core->GetEventManager()->SendEvent(click, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    std::string PromptTitle() const
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        auto* title = panel ? dynamic_cast<GUILabel*>(panel->FindChild("promptTitle")) : nullptr;
        return title ? title->GetText() : std::string();
    }
    GUIElement* Find(int hand, const char* name) const { return m_hands[hand].root->FindChild(name); }
    std::string Label(int hand, const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(Find(hand, name));
        return label ? label->GetText() : "<none>";
    }
    bool Active(int hand, const char* name) const
    {
        auto* widget = dynamic_cast<GUIWidget*>(Find(hand, name));
        return widget && widget->IsActive();
    }
    struct Row
    {
        std::string label;
        std::string action;
        std::string argument;
        float top;
    };
    std::vector<Row> Rows(int hand, float* scrolling = nullptr) const
    {
        auto* list = dynamic_cast<GUIScrollWindow*>(Find(hand, "recordings_scrollwindow"));
        std::vector<Row> rows;
        if (!list)
            return rows;
        if (scrolling)
            *scrolling = list->GetScrollingLength();
        list->ForEachChild([&rows](GUIElement* item) {
            Row row{"<none>", "<none>", "", -1.0f};
            for (const LayoutAnchor& anchor : item->GetLayoutAnchors())
                if (anchor.kind == LayoutAnchor::Top && anchor.mode == LayoutAnchor::Pt)
                    row.top = anchor.value;
            if (auto* label = dynamic_cast<GUILabel*>(item->FindChild("ButtonLabel")))
                row.label = label->GetText();
            if (auto* button = dynamic_cast<GUIWidget*>(item->FindChild("Button")))
            {
                row.action = button->GetAction();
                row.argument = button->GetArgument();
            }
            rows.push_back(row);
        });
        return rows;
    }

    Hand m_hands[2];
    NarrationPlayer* m_player = nullptr;
};
} // namespace

TEST(NarratorToolTextTest, TheTimeLabelShowsMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(NarratorToolLogic::TimeText(65, 125), "<c#aaaaaaff>1:05</c> <b>/ 2:05</b>");
    EXPECT_EQ(NarratorToolLogic::TimeText(0, 0), "<c#aaaaaaff>0:00</c> <b>/ 0:00</b>");
    EXPECT_EQ(NarratorToolLogic::TimeText(3599, 3600), "<c#aaaaaaff>59:59</c> <b>/ 60:00</b>");
    const std::array<float, 5> quiet = NarratorToolLogic::MeterHeights(0);
    const std::array<float, 5> loud = NarratorToolLogic::MeterHeights(100000);
    for (size_t i = 0; i < quiet.size(); ++i)
    {
        EXPECT_FLOAT_EQ(quiet[i], 0.001f + NarratorToolLogic::kMeterWeights[i]) << i;
        EXPECT_FLOAT_EQ(loud[i], 0.1f) << i;
    }
}

// Idle with nothing selected the up button is empty; a selection brings Play on the
// next frame; playing shows Pause, Stop and a fast forward that is renewed every
// frame; the label counts the narration's time; Stop returns to idle.
TEST_F(NarratorToolTest, TheRadialButtonsFollowTheSelectionAndThePlayer)
{
    // Each hand's page named its tool for the narration display.
    for (int hand : {0, 1})
        EXPECT_EQ(m_core->GetMenuStateMachine()->GetNarrationToolName(hand), "NarratorTool");
    Frame();
    for (int hand : {0, 1})
    {
        EXPECT_EQ(Text(hand, RadialDirection::kUp), "");
        EXPECT_FALSE(Has(hand, RadialDirection::kUp, kNarratorTestOnRelease));
        EXPECT_EQ(Text(hand, RadialDirection::kDown), "Record");
        EXPECT_EQ(Text(hand, RadialDirection::kLeft), "Previous Slide");
        EXPECT_EQ(Text(hand, RadialDirection::kRight), "Next Slide");
        EXPECT_EQ(Label(hand, "state_description"), "<b><c#FFFFFF88>IDLE</c></b>");
        EXPECT_FALSE(Active(hand, "pause_play_button"));
    }

    AddNarration("Tour", 125);
    Act(1, "selected_recording", "Tour");
    Frame();
    EXPECT_EQ(Text(1, RadialDirection::kUp), "Play");
    EXPECT_TRUE(Active(1, "pause_play_button"));
    EXPECT_TRUE(Active(1, "delete_current_recording_button"));

    Press(1, RadialDirection::kUp);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    Frame();
    EXPECT_EQ(Text(1, RadialDirection::kUp), "Pause");
    EXPECT_EQ(Text(1, RadialDirection::kDown), "Stop");
    EXPECT_EQ(Text(1, RadialDirection::kLeft), "");
    EXPECT_EQ(Text(1, RadialDirection::kRight), "Fast Forward");
    EXPECT_FALSE(Has(1, RadialDirection::kLeft, kNarratorTestWhileSelected));
    EXPECT_EQ(Label(1, "state_description"), "<b><c#FFFFFF88>PLAYING</c></b>");
    EXPECT_EQ(Label(1, "pause_play_label"), "Pause");
    EXPECT_FALSE(Active(1, "delete_current_recording_button"));

    // Held on the right section, fast forward asks for triple speed each frame.
    Press(1, RadialDirection::kRight, kNarratorTestWhileSelected);
    EXPECT_FLOAT_EQ(m_player->GetNextTimeMultiplier(), 3.0f);

    // 65 s in.
    for (int step = 0; step < 1000 && m_player->GetElapsedSeconds() < 65.0; ++step)
        m_player->Update(0.25);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    const std::pair<int, int> times = m_hands[1].logic->ElapsedAndTotal();
    EXPECT_EQ(times.first, 65);
    EXPECT_EQ(times.second, 125);
    // The label shows only while the hand's view of the virtual display does.
    m_core->GetVirtualDisplay()->SetControllers(m_left, m_right);
    m_core->GetVirtualDisplay()->SetViewVisible(11, false);
    m_hands[1].logic->Update(0.016f);
    EXPECT_EQ(m_hands[1].logic->GetLastTimeText(), "");
    m_core->GetVirtualDisplay()->SetViewVisible(11, true);
    m_hands[1].logic->Update(0.016f);
    EXPECT_EQ(m_hands[1].logic->GetLastTimeText(), "<c#aaaaaaff>1:05</c> <b>/ 2:05</b>");

    // While a key-frame video is captured, fast forward does nothing.
    m_core->GetKeyFrameManager()->SetIsCapturing(true);
    m_player->SetNextTimeMultiplier(1.0f);
    Press(1, RadialDirection::kRight, kNarratorTestWhileSelected);
    EXPECT_FLOAT_EQ(m_player->GetNextTimeMultiplier(), 1.0f);
    m_core->GetKeyFrameManager()->SetIsCapturing(false);

    // Pause and play again from the up button; the slide steps return.
    Press(1, RadialDirection::kUp);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Paused);
    Frame();
    EXPECT_EQ(Text(1, RadialDirection::kUp), "Play");
    EXPECT_EQ(Text(1, RadialDirection::kLeft), "Previous Slide");
    EXPECT_TRUE(Active(1, "trim_remaining_button"));
    Press(1, RadialDirection::kUp);
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Playing);

    Press(1, RadialDirection::kDown);
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
}

// Record is inert while the client is connected or paused in a session; otherwise
// it records; Stop puts the save question up once while it is shown; Save keeps
// the recording, both hide flags are taken by their hands, and the saved narration
// plays back from the selection.
TEST_F(NarratorToolTest, ARecordingIsAskedForSavedAndPlaysBack)
{
    Frame();
    MultiplayerClient* client = m_core->GetMultiplayerClient();
    client->Pause();
    Press(0, RadialDirection::kDown);
    client->Unpause();
    Press(0, RadialDirection::kDown);
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.25f);
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
    client->Disconnect();

    Frame();
    Press(0, RadialDirection::kDown);
    for (int frame = 0; frame < 16 && m_player->GetState() != NarrationPlayer::Recording; ++frame)
        Frame(0.25f);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Recording);
    for (int frame = 0; frame < 8; ++frame)
        Frame(0.125f);
    EXPECT_GT(m_hands[0].logic->GetBlinkTime(), 0.0f);
    // Nothing is drawn during a key-frame capture: the dot's clock stands still.
    const float blink = m_hands[0].logic->GetBlinkTime();
    m_core->GetKeyFrameManager()->SetIsCapturing(true);
    m_hands[0].logic->Update(0.5f);
    EXPECT_FLOAT_EQ(m_hands[0].logic->GetBlinkTime(), blink);
    m_core->GetKeyFrameManager()->SetIsCapturing(false);
    for (int hand : {0, 1})
    {
        EXPECT_EQ(Text(hand, RadialDirection::kDown), "Stop");
        EXPECT_EQ(Text(hand, RadialDirection::kUp), "");
        EXPECT_EQ(Label(hand, "capture_label"), "Stop");
    }
    const std::string name = m_player->GetCurrentRecordingName();
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), name);

    Press(1, RadialDirection::kDown);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Recorded);
    Frame();
    EXPECT_EQ(PromptTitle(), NarratorToolLogic::kSaveTitle);
    for (int hand : {0, 1})
        EXPECT_EQ(Label(hand, "state_description"), "<b><c#FFFFFF88>CONFIRM</c></b>");
    // Asked again while shown, the prompt keeps its first answers.
    Frame();

    Answer("promptOption2");
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
    EXPECT_EQ(m_player->GetHidePrompt(), std::make_pair(true, true));
    m_core->GetVirtualDisplay()->SetViewVisible(10, true);
    Frame();
    EXPECT_EQ(m_player->GetHidePrompt(), std::make_pair(false, false));
    EXPECT_FALSE(m_core->GetVirtualDisplay()->IsViewVisible(10));
    EXPECT_EQ(m_player->GetRecordingNames(), std::vector<std::string>{name});

    Frame();
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), name);
    EXPECT_EQ(Text(0, RadialDirection::kUp), "Play");
    Press(0, RadialDirection::kUp);
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    EXPECT_EQ(m_player->GetPlayingNarrationName(), name);
}

// Cancel discards the recording and clears the selection.
TEST_F(NarratorToolTest, CancelDiscardsTheRecordingAndClearsTheSelection)
{
    Act(0, "recording_capture");
    for (int frame = 0; frame < 16 && m_player->GetState() != NarrationPlayer::Recording; ++frame)
        Frame(0.25f);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Recording);
    Frame(0.5f);
    Act(0, "recording_capture");
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Recorded);
    m_hands[0].logic->Update(0.016f);
    ASSERT_EQ(PromptTitle(), NarratorToolLogic::kSaveTitle);
    Answer("promptOption1");
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), "");
    EXPECT_TRUE(m_player->GetRecordingNames().empty());
    EXPECT_EQ(m_player->GetHidePrompt(), std::make_pair(true, true));
}

// The list: the narrations row, the recordings and sub-folders of the current
// folder, then the presentations row, 85 points apart; the last recording is the
// default selection; sub-folders and the back button.
TEST_F(NarratorToolTest, ThePageListsFoldersAndRecordingsAndSelectsTheLast)
{
    NarrationLibrary& library = *m_core->GetNarrationLibrary();
    AddNarration("First", 10);
    AddNarration("Second", 20);
    library.CreateFolder(TQ::FileSystem::GetAbsolutePath("narration/Lectures", TQ::Location::ProgramData));
    Frame();
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), "Second");
    float scrolling = 0.0f;
    const std::vector<Row> rows = Rows(0, &scrolling);
    std::string labels;
    for (const Row& row : rows)
        labels += row.label + "|" + row.argument + " ";
    ASSERT_EQ(rows.size(), 5u) << labels;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Narrations", "narration_rootfolder"}, {"First", "selected_recording"}, {"Second", "selected_recording"},
        {"Lectures", "narration_subfolder"},    {"Presentations", "presentation_folder"}};
    std::vector<std::pair<std::string, std::string>> shown;
    for (size_t k = 0; k < rows.size(); ++k)
    {
        shown.emplace_back(rows[k].label, rows[k].action);
        EXPECT_FLOAT_EQ(rows[k].top, 85.0f * float(k));
    }
    // Sub-folders and recordings follow the library's index order.
    std::sort(shown.begin() + 1, shown.end() - 1);
    std::vector<std::pair<std::string, std::string>> sorted = expected;
    std::sort(sorted.begin() + 1, sorted.end() - 1);
    EXPECT_EQ(shown, sorted);
    EXPECT_FLOAT_EQ(scrolling, 5 * 85.0f - 30.0f);
    EXPECT_FALSE(Find(0, "BackButton")->IsVisible());

    // At the root "previous_dir" does nothing; one level down it comes back.
    Act(0, "previous_dir");
    EXPECT_EQ(m_hands[0].menu->GetCurrentFolder(), boost::filesystem::path("narration"));
    Act(0, "narration_subfolder", "narration/Lectures");
    Frame();
    EXPECT_TRUE(Find(0, "BackButton")->IsVisible());
    const std::vector<Row> inside = Rows(0);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].label, "Lectures");
    EXPECT_EQ(inside[1].label, "Presentations");
    Act(0, "previous_dir");
    EXPECT_EQ(m_hands[0].menu->GetCurrentFolder(), boost::filesystem::path("narration"));
    EXPECT_FALSE(Find(0, "BackButton")->IsVisible());

    // The filter with no project open keeps only recordings that need none.
    SetElementChecked(Find(0, "filter_opened_projects_checkbox"), true);
    Act(0, "filter_opened_projects");
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), "");
    Frame();
    const std::vector<Row> filtered = Rows(0);
    ASSERT_EQ(filtered.size(), 3u);
    EXPECT_EQ(filtered[1].label, "Lectures");
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), "");
}

// The trim prompt's Cut cuts the paused narration, and leaves a presentation alone.
TEST_F(NarratorToolTest, CutDoesNothingForAPresentation)
{
    AddNarration("Tour", 30);
    Act(0, "selected_recording", "Tour");
    Act(0, "recording_pause_play");
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    for (int frame = 0; frame < 40; ++frame)
        m_player->Update(0.25);
    Act(0, "recording_pause_play");
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Paused);
    // The page's selection turns into a presentation; the paused narration is not cut.
    Act(0, "selected_presentation", "Walk");
    Act(0, "trim_remaining");
    EXPECT_EQ(PromptTitle(), "Cut at paused time?");
    Answer("promptOption2");
    EXPECT_EQ(m_player->GetRecordingDurationSeconds("Tour"), 30);
    // With the narration selected, Cut cuts it.
    Act(0, "selected_recording", "Tour");
    Act(0, "trim_remaining");
    Answer("promptOption2");
    EXPECT_LT(m_player->GetRecordingDurationSeconds("Tour"), 30);
}

// Deleting in one hand rebuilds the other hand's list through "recording_deleted".
TEST_F(NarratorToolTest, DeletingInOneHandRebuildsBothLists)
{
    AddNarration("Old", 10);
    AddNarration("New", 10);
    Frame();
    // The default selection is the last of the player's recordings.
    ASSERT_EQ(m_player->GetRecordingNames().back(), "Old");
    ASSERT_EQ(m_hands[1].menu->GetSelectedName(), "Old");
    ASSERT_EQ(Rows(0).size(), 4u);
    m_hands[1].menu->DeleteRecording();
    EXPECT_TRUE(m_hands[0].menu->GetListDirty());
    EXPECT_TRUE(m_hands[1].menu->GetListDirty());
    EXPECT_EQ(m_hands[1].menu->GetSelectedName(), "");
    Frame();
    for (int hand : {0, 1})
    {
        const std::vector<Row> rows = Rows(hand);
        ASSERT_EQ(rows.size(), 3u) << hand;
        EXPECT_EQ(rows[1].label, "New");
    }
    EXPECT_EQ(m_player->GetRecordingNames(), std::vector<std::string>{"New"});
    // Nothing left to delete under that name: nothing changes, nothing is sent.
    Act(1, "selected_recording", "Old");
    m_hands[1].menu->DeleteRecording();
    EXPECT_EQ(m_hands[1].menu->GetSelectedName(), "Old");
    EXPECT_FALSE(m_hands[0].menu->GetListDirty());
}

// A volume of 1 shows as 1.0x; a change from the slider in the room calls the
// host's volume callback, one the host sent (flag set) does not.
TEST_F(NarratorToolTest, TheVolumeShowsOneDecimalAndOnlyRoomChangesCallTheHost)
{
    CountingVolumeCallback callback;
    m_player->SetVolumeCallback(&callback);
    Act(0, "change_volume", "", 1.0f, true);
    EXPECT_EQ(Label(0, "volume_value"), "1.0x");
    EXPECT_EQ(callback.calls, 0);
    Act(0, "change_volume", "", 1.5f, false);
    EXPECT_EQ(Label(0, "volume_value"), "1.5x");
    EXPECT_EQ(callback.calls, 1);
    m_player->SetVolumeCallback(nullptr);
}

// A presentation row selects the presentation: a project it needs that the library
// lacks is warned about on the head-up display, and delete and restore stay
// inactive while it is selected.
TEST_F(NarratorToolTest, SelectingAPresentationWarnsOfItsMissingProjects)
{
    m_core->GetPresentationLibrary()->CreatePresentationFile("Walk", "A", "D", 0, {{"Brain", "hash-of-nothing", ""}},
                                                             {}, {}, {}, {});
    // The player opens the file through the resource search folders.
    TQ::FileSystem::AddResourcesSearchPath(
        TQ::FileSystem::GetAbsolutePath("presentation", TQ::Location::ProgramData).string());
    Frame();
    const std::vector<Row> rows = Rows(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].label, "Presentations");
    EXPECT_EQ(rows[2].label, "Walk");
    EXPECT_EQ(rows[2].action, "selected_presentation");
    // With no recording shown, the last presentation is the default selection.
    EXPECT_EQ(m_hands[0].menu->GetSelectedName(), "Walk");
    EXPECT_TRUE(m_hands[0].menu->IsSelectedPresentation());

    ASSERT_NE(m_core->GetHUD(), nullptr);
    EXPECT_EQ(m_core->GetHUD()->GetWarningDuration(), 0);
    Act(0, "selected_presentation", "Walk");
    EXPECT_EQ(m_core->GetHUD()->GetWarningDuration(), 3000);
    Frame();
    EXPECT_TRUE(Active(0, "pause_play_button"));
    EXPECT_FALSE(Active(0, "delete_current_recording_button"));
    EXPECT_FALSE(Active(0, "restore_state_button"));
    EXPECT_EQ(Text(0, RadialDirection::kUp), "Play");
}

// A new recording is named after the shown teleprompter's script, else the current
// project, else the time stamp.
TEST_F(NarratorToolTest, RecordingNamesFollowTheScriptThenTheProjectThenTheTime)
{
    NarratorToolLogic& logic = *m_hands[0].logic;
    Teleprompter* teleprompter = m_core->GetTeleprompter();
    ASSERT_NE(teleprompter, nullptr);
    const std::string stamped = logic.RecordingName();
    EXPECT_FALSE(stamped.empty());

    ZvTest::AddConvertedProject(*m_core->GetVolumeLibrary(), m_dir.Path(), "brain");
    ZvTest::OpenAsCardRestore(*m_core, "brain");
    ASSERT_NE(m_core->GetProject(), nullptr);
    EXPECT_EQ(logic.RecordingName(), "brain");
    // A shown teleprompter without scripts leaves the project's name.
    teleprompter->SetIsEnabled(true);
    EXPECT_EQ(logic.RecordingName(), "brain");

    ASSERT_TRUE(m_core->GetTeleprompterScriptLibrary()->CreateScript("Intro", "Good morning."));
    teleprompter->SetScript("Intro");
    EXPECT_EQ(logic.RecordingName(), "Intro");
    teleprompter->SetIsEnabled(false);
    EXPECT_EQ(logic.RecordingName(), "brain");
}

// During a presentation the label counts from the presentation's start and shows
// the whole presentation's length.
TEST_F(NarratorToolTest, DuringAPresentationTheLabelCountsThePresentation)
{
    m_core->GetPresentationLibrary()->CreatePresentationFile(
        "Show", "A", "D", 0, {}, {}, {PresentationFile::NarrationItem, PresentationFile::NarrationItem},
        {SkyboxNarrationItem("Opening", 100), SkyboxNarrationItem("Closing", 50)}, {});
    PresentationManager* presentations = m_core->GetPresentationManager();
    ASSERT_TRUE(presentations->PlayPresentation("Show", 1));
    ASSERT_EQ(presentations->GetState(), 1);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    for (int step = 0; step < 1000 && m_player->GetElapsedSeconds() < 10.0; ++step)
        m_player->Update(0.25);
    const std::pair<int, int> times = m_hands[1].logic->ElapsedAndTotal();
    EXPECT_EQ(times.second, 150);
    EXPECT_EQ(times.first, 100 + int(m_player->GetElapsedSeconds()));
    EXPECT_GE(times.first, 110);
    presentations->StopPlaying(false);
}

// A selection that names no recording is refused by the player: the tool stays idle
// and keeps offering Play and Record.
TEST_F(NarratorToolTest, ASelectionThatFailsToLoadLeavesTheToolIdle)
{
    ZvTest::LogCapture log;
    Act(0, "selected_recording", "Ghost");
    Frame();
    Press(0, RadialDirection::kUp);
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
    Act(0, "recording_pause_play");
    Act(0, "record_video");
    Act(0, "restore_state");
    EXPECT_EQ(m_player->GetState(), NarrationPlayer::Idle);
    EXPECT_FALSE(log.Text().empty());
    Frame();
    EXPECT_EQ(Text(0, RadialDirection::kUp), "Play");
    EXPECT_EQ(Text(0, RadialDirection::kDown), "Record");
    EXPECT_EQ(Label(0, "state_description"), "<b><c#FFFFFF88>IDLE</c></b>");
}

// Picked through the menus, the narrator's page is loaded into the hand's tool menu,
// names the tool for the narration display and hears the hand's channel.
TEST_F(NarratorToolTest, TheMenusPickTheToolAndItsPageHearsTheHandsChannel)
{
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    auto handTool = [this](bool hand) -> std::shared_ptr<Tool> {
        for (const TQ::VR::IControllerPtr& controller :
             {m_toolchain->GetPrimaryController(), m_toolchain->GetSecondaryController()})
            if (std::shared_ptr<Tool> tool = m_toolchain->GetActiveTool(controller); tool && tool->GetHandFlag() == hand)
                return tool;
        return nullptr;
    };
    menus->SelectTool(true, "VoiceRecorderTool");
    ASSERT_NE(handTool(true), nullptr);
    EXPECT_EQ(handTool(true)->GetName(), "VoiceRecorderTool");
    menus->SelectTool(true, "NarratorTool");
    const std::shared_ptr<Tool> tool = handTool(true);
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->GetName(), "NarratorTool");
    auto* page = tool->GetComponent<NarratorToolMenuHandler>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetMenuRoot(), nullptr);
    EXPECT_EQ(menus->GetNarrationToolName(1), "NarratorTool");

    AddNarration("Tour", 20);
    GUIAction click;
    click.action = "selected_recording";
    click.argument = "Tour";
    m_core->GetEventManager()->SendEvent(click, ToolMenuHandler::kHand1Channel);
    EXPECT_EQ(page->GetSelectedName(), "Tour");
}

// The slide steps put the podium into its slide mode, whose strip is then Core's
// current preview; while a narration plays they do nothing.
TEST_F(NarratorToolTest, TheSlideStepsSwitchThePodiumToItsSlides)
{
    Podium* podium = m_core->GetPodium();
    ASSERT_NE(podium, nullptr);
    podium->SetMode(0);
    Frame();
    Press(1, RadialDirection::kRight);
    EXPECT_EQ(podium->GetMode(), 1);
    EXPECT_EQ(m_core->GetPreview(), static_cast<Preview*>(m_core->GetLibraryPreview()));
    Press(1, RadialDirection::kLeft);
    EXPECT_EQ(podium->GetMode(), 1);

    AddNarration("Tour", 30);
    Act(1, "selected_recording", "Tour");
    podium->SetMode(0);
    Frame();
    Press(1, RadialDirection::kUp);
    ASSERT_EQ(m_player->GetState(), NarrationPlayer::Playing);
    Frame();
    // The slide action is still installed on release, and does nothing now.
    Press(1, RadialDirection::kRight);
    EXPECT_EQ(podium->GetMode(), 0);
}
