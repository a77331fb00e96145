#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"
#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"
#include "toolchain/components/keyframetool/KeyFrameToolScene.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureRenderer.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/KeyFrameVideo.h"
#include "core/gl/LibraryProjects.h"
#include "datalibraries/VolumeLibrary.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/MenuStateMachine.h"
#include "projects/BaseProject.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/BuiltResourceArchive.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUITimeline.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

#include "ScriptedHeadsetFactory.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The right hand holds the shipped key-frame tool in a toolchain of Core whose
// controllers a scripted headset reports; the user's videos go to the test's folder.
class KeyFrameToolGLTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
        ZvTest::LogCapture quiet;
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetIntVariable("videoCaptureResolution", 1080);
        setenv("XDG_VIDEOS_DIR", (m_dir.Path() / "Videos").string().c_str(), 1);
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.playback = &m_playback;
        services.session = &m_session;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        m_right->SetIsRightHand(true);
        m_device->PollEvents(m_toolchain.get());
        m_tool = m_toolchain->SetSecondaryTool("KeyFrameTool");
        ASSERT_NE(m_tool, nullptr);
        m_logic = m_tool->GetComponent<KeyFrameToolLogic>();
        m_menu = m_tool->GetComponent<KeyFrameToolMenuHandler>();
        ASSERT_TRUE(m_logic && m_menu);
    }

    void TearDown() override
    {
        m_root.reset();
        m_tool.reset();
        if (m_core)
            m_core->GetMenuStateMachine()->SetToolchain(nullptr);
        m_toolchain.reset();
        m_core.reset();
        unsetenv("XDG_VIDEOS_DIR");
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    // The application's folder among the user's videos.
    static boost::filesystem::path Videos() { return TQ::FileSystem::GetAbsolutePath("", TQ::Location::UserVideos); }
    static std::vector<boost::filesystem::path> VideosWritten()
    {
        std::vector<boost::filesystem::path> videos;
        boost::system::error_code error;
        for (boost::filesystem::recursive_directory_iterator entry(Videos(), error), end; !error && entry != end;
             entry.increment(error))
            if (entry->path().extension() == ".mp4")
                videos.push_back(entry->path());
        return videos;
    }
    KeyFrameManager& Frames() { return *m_core->GetKeyFrameManager(); }
    WorldStateTrack& Track() { return Frames().GetWorldStateTrack(); }
    StateSync::WorldState& Live() { return *m_core->GetWorldState(); }

    void OpenProject(const std::string& name = "brain")
    {
        ZvTest::AddConvertedProject(*m_core->GetVolumeLibrary(), m_dir.Path(), name);
        ZvTest::OpenAsCardRestore(*m_core, name);
        ASSERT_NE(m_core->GetProject(), nullptr);
    }
    GUIElement* LoadPage()
    {
        m_root.reset(m_menu->LoadMenu());
        return m_root.get();
    }
    GUIElement* Find(const std::string& name) const { return m_root ? m_root->FindChild(name) : nullptr; }
    std::string Label(const std::string& name) const
    {
        auto* label = dynamic_cast<GUILabel*>(Find(name));
        return label ? label->GetText() : "<missing>";
    }
    bool Active(const std::string& name) const
    {
        auto* widget = dynamic_cast<GUIWidget*>(Find(name));
        return widget && widget->IsActive();
    }
    // The named colour as a proxy holds it.
    static glm::vec4 Colour(const char* variable)
    {
        RenderProxy proxy;
        proxy.SetColor(GUILoader::GetInstance().GetColorVariable(variable));
        return proxy.GetColor();
    }
    glm::vec4 ColourOf(const std::string& name) const
    {
        GUIElement* element = Find(name);
        return element ? element->GetProxy().GetColor() : glm::vec4(-1.0f);
    }
    float Anchor(GUIElement* element, int kind, int* mode = nullptr) const
    {
        for (const LayoutAnchor& anchor : element->GetLayoutAnchors())
            if (anchor.kind == kind)
            {
                if (mode)
                    *mode = anchor.mode;
                return anchor.value;
            }
        return -1.0f;
    }
    void Act(const std::string& action, const std::string& argument = "", float value = 0.0f, bool checked = false)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        event.argument = argument;
        event.value1 = value;
        event.checked = checked;
        m_menu->OnGUIAction(event);
    }
    void Answer(const char* option)
    {
        TQ::BasicEvents::GUIAction click;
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
    void PressTrigger()
    {
        m_device->Queue(ScriptedVRDevice::Pressed, m_right, m_left, IController::Trigger);
        m_device->Queue(ScriptedVRDevice::Released, m_right, m_left, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }
    KeyFrameToolScene* Scene() const { return dynamic_cast<KeyFrameToolScene*>(m_tool->GetScene()); }
    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_right, m_left, button); }
    void Radial(int direction, int kind) { m_tool->GetRadialMenu()->GetButtonCallback(direction, kind)(); }
    void TurnDialTo(int slot)
    {
        Scene()->GetDial().m_angle[0] = (float(slot) + 0.5f) * 6.28318531f / float(KeyFrameToolScene::kDialSlots);
        Scene()->Update(0.016f);
    }
    void RecordAt(int32_t time, int32_t hold = 0)
    {
        Frames().SetTime(time, false);
        PressTrigger();
        if (hold > 0)
            Track().MoveKeyFrame(time, time, hold);
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::FakePlayback m_playback;
    ZvTest::FakeSession m_session;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
    std::shared_ptr<Tool> m_tool;
    KeyFrameToolLogic* m_logic = nullptr;
    KeyFrameToolMenuHandler* m_menu = nullptr;
    std::unique_ptr<GUIElement> m_root;
};

TEST_F(KeyFrameToolGLTest, TheShippedToolHasItsRadialCommandsAndPage)
{
    RadialMenuComponent* radial = m_tool->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    EXPECT_NE(dynamic_cast<KeyFrameToolScene*>(m_tool->GetScene()), nullptr);
    std::string icon, displayName, description;
    m_tool->GetDisplayInfo(icon, displayName, description);
    EXPECT_EQ(displayName, "KeyFrame Tool");
    EXPECT_EQ(icon, "tool_keyframe.pvr");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kUp), "Turn On Frames");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kDown), "Copy Previous Keyframe");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kRight), "Increase Place On Timeline");
    EXPECT_EQ(radial->GetButtonText(RadialDirection::kLeft), "Decrease Place On Timeline");
    ASSERT_NE(LoadPage(), nullptr);
    EXPECT_NE(m_menu->GetTimeline(), nullptr);
    EXPECT_NE(m_menu->GetMarkerMaterial(), nullptr);
    EXPECT_EQ(Label("current_keyframe_label"), "<b>No Frame</b>");
    EXPECT_EQ(Label("capture_button_label"), "Export video");
    EXPECT_EQ(Label("pause_play_button_label"), "Preview key frames");

    // Between key frames the cursor pulses; on one it stands still. Both programs link.
    const auto cursorProgram = [this] {
        const auto& material = Find("keyframe_timeline_cursor")->GetProxy().GetMaterialInstance();
        const TQ::Shader* shader = material ? material->GetShader() : nullptr;
        return shader ? shader->GetProgramID() : TQ::Shader::kNoProgram;
    };
    const uint32_t pulsing = cursorProgram();
    EXPECT_NE(pulsing, TQ::Shader::kNoProgram);
    EXPECT_NE(pulsing, 0u);
    OpenProject();
    RecordAt(0);
    m_menu->Refresh();
    EXPECT_NE(cursorProgram(), TQ::Shader::kNoProgram);
    EXPECT_NE(cursorProgram(), pulsing);
}

TEST_F(KeyFrameToolGLTest, ZoomWidensTheTimelineAndIsKeptForTheHand)
{
    ConfigManager::SetFloatVariable("timelineZoomR", 2.0f);
    ConfigManager::SetFloatVariable("timelineZoomL", 1.0f);
    ASSERT_NE(LoadPage(), nullptr);
    GUITimeline* timeline = m_menu->GetTimeline();
    const float base = timeline->GetBaseWidth();
    ASSERT_GT(base, 0.0f);
    EXPECT_FLOAT_EQ(timeline->GetZoom(), 2.0f) << "the right hand's zoom";

    Act("keyframe_timeline_zoom", "", 3.5f);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("timelineZoomR"), 3.5f);
    EXPECT_FLOAT_EQ(ConfigManager::GetFloatVariable("timelineZoomL"), 1.0f);
    EXPECT_FLOAT_EQ(timeline->GetZoom(), 3.5f);
    EXPECT_FLOAT_EQ(Anchor(timeline, LayoutAnchor::Width), 3.5f * base);
    EXPECT_FLOAT_EQ(dynamic_cast<GUISlider*>(Find("keyframe_timeline_zoom_slider"))->GetValue(), 3.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<GUIScrollWindow*>(Find("keyframe_timeline_scrollwindow"))->GetScrollingLength(),
                    3.5f * base);
}

TEST_F(KeyFrameToolGLTest, TheTimelineMarksEveryKeyFrameAndRotationAndTheOneUnderTheCursor)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    RecordAt(1000);
    RecordAt(5000, 2000);
    RecordAt(9000);
    // The third key frame turns: a band runs from the end of the second to it.
    Frames().SetTime(9000, false);
    Act("360", "y_neg", 0.0f, true);
    Frames().SetTime(5500, false);
    m_menu->Refresh();

    GUITimeline* timeline = m_menu->GetTimeline();
    const int32_t total = Frames().GetTotalTime();
    EXPECT_EQ(timeline->GetLength(), total);
    const auto marker = [&](int32_t start) { return timeline->FindChild("keyframe_event_" + std::to_string(start)); };
    for (const auto& [start, hold] : std::map<int32_t, int32_t>{{1000, 0}, {5000, 2000}, {9000, 0}})
    {
        GUIElement* element = marker(start);
        ASSERT_NE(element, nullptr) << start;
        const auto place = KeyFrameToolMenuHandler::EventMarkerPlace(start, hold, total);
        int mode = -1;
        EXPECT_FLOAT_EQ(Anchor(element, LayoutAnchor::Left), place.left);
        EXPECT_FLOAT_EQ(Anchor(element, LayoutAnchor::Width, &mode), hold == 0 ? 5.0f : 2000.0f * 100.0f / total);
        EXPECT_EQ(mode, hold == 0 ? LayoutAnchor::Pt : LayoutAnchor::Rel);
    }
    EXPECT_EQ(marker(1000)->GetProxy().GetColor(), Colour("AccentSolid"));
    EXPECT_EQ(marker(5000)->GetProxy().GetColor(), Colour("AccentBrightSolid"));
    EXPECT_EQ(marker(9000)->GetProxy().GetColor(), Colour("AccentSolid"));
    auto* third = dynamic_cast<GUILabel*>(marker(9000)->FindChild("keyframe_event_9000_label"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetText(), " F3 ");
    EXPECT_EQ(third->GetAlignment(), 2);

    // Only the key frame under the cursor has the background, laid behind it.
    EXPECT_NE(timeline->FindChild("keyframe_event_5000_background"), nullptr);
    EXPECT_EQ(timeline->FindChild("keyframe_event_1000_background"), nullptr);
    EXPECT_EQ(Label("current_keyframe_label"), "<b>Frame 2</b>");
    EXPECT_FLOAT_EQ(dynamic_cast<GUISlider*>(Find("keyframe_hold_slider"))->GetValue(), 2.0f);

    GUIElement* band = timeline->FindChild("keyframe_rotation_7000");
    ASSERT_NE(band, nullptr);
    EXPECT_FLOAT_EQ(Anchor(band, LayoutAnchor::Left), 7000.0f * 100.0f / total);
    EXPECT_FLOAT_EQ(Anchor(band, LayoutAnchor::Width), 2000.0f * 100.0f / total);
    EXPECT_EQ(band->GetProxy().GetColor(), Colour("ContrastAccent"));

    // Deleting all through the prompt leaves the ticks and the cursor, and no marker.
    const auto markerCount = [timeline] {
        size_t markers = 0;
        timeline->ForEachChild([&markers](GUIElement* child) {
            const std::string& name = child->GetName();
            markers += name.find("keyframe_event") != std::string::npos ||
                       name.find("keyframe_rotation") != std::string::npos;
        });
        return markers;
    };
    EXPECT_EQ(markerCount(), 5u) << "three key frames, a background and a rotation";
    Act("delete_all_keyframes");
    EXPECT_EQ(PromptTitle(), "Delete all key frames?");
    Answer("promptOption1");
    EXPECT_EQ(Track().GetKeyFrames().size(), 3u) << "Cancel";
    Act("delete_all_keyframes");
    Answer("promptOption2");
    EXPECT_TRUE(Track().GetKeyFrames().empty());
    EXPECT_EQ(markerCount(), 0u);
    EXPECT_NE(timeline->FindChild("keyframe_timeline_cursor"), nullptr);
}

TEST_F(KeyFrameToolGLTest, ButtonsAreEnabledAndColouredByTheKeyFramesAndTheCursor)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    struct Row
    {
        const char* name;
        bool needsKeyUnderCursor;
        const char* on;
        const char* off;
    };
    const Row rows[] = {
        {"delete_keyframe_button", true, "AccentDark", "InactiveButton"},
        {"move_keyframe_checkbox", true, "AccentSolid", "InactiveLightGray"},
        {"prev_keyframe_button", false, "Button", "InactiveButton"},
        {"next_keyframe_button", false, "Button", "InactiveButton"},
        {"keyframe_hold_slider", true, "AccentDark", "InactiveLightGray"},
        {"delete_all_keyframes_button", false, "AccentDark", "InactiveButton"},
        {"pause_play_button", false, "AccentDark", "InactiveButton"},
        {"export_button", false, "AccentDark", "InactiveButton"},
    };
    const auto check = [&](bool hasKeys, bool onKey, const char* when) {
        m_menu->Refresh();
        for (const Row& row : rows)
        {
            const bool enabled = row.needsKeyUnderCursor ? onKey : hasKeys;
            EXPECT_EQ(Active(row.name), enabled) << row.name << " " << when;
            EXPECT_EQ(ColourOf(row.name), Colour(enabled ? row.on : row.off)) << row.name << " " << when;
        }
    };
    check(false, false, "without key frames");
    RecordAt(1000);
    RecordAt(3000);
    Frames().SetTime(2000, false);
    check(true, false, "between key frames");
    EXPECT_EQ(Label("current_keyframe_label"), "<b>No Frame</b>");
    Frames().SetTime(3000, false);
    check(true, true, "on the second key frame");
    EXPECT_TRUE(Frames().GetShowRotationHandle()) << "the second key frame may turn";
    Frames().SetTime(1000, false);
    m_menu->Refresh();
    EXPECT_FALSE(Frames().GetShowRotationHandle()) << "the first key frame has nothing to turn from";
}

TEST_F(KeyFrameToolGLTest, RotationButtonsSetTheSharedSpinAndRecordTheKeyFrameAgain)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    RecordAt(0);
    RecordAt(4000);
    const auto count = [&] { return KeyFrames::ReadGlobal<int32_t>(Live(), KeyFrames::kRotationCountOffset); };
    const auto direction = [&] {
        return KeyFrames::ReadGlobal<glm::vec3>(Live(), KeyFrames::kRotationDirectionOffset);
    };

    Act("360", "y_neg", 0.0f, true);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(direction(), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_TRUE(Track().HasRotationAt(4000));
    EXPECT_EQ(ColourOf("y_neg"), Colour("AccentDarker"));
    EXPECT_EQ(ColourOf("x_pos"), Colour("Button"));

    Act("360", "z_pos", 0.0f, true);
    EXPECT_EQ(direction(), glm::vec3(0.0f, 0.0f, 1.0f));
    Act("360", "y_neg", 0.0f, false);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(direction(), glm::vec3(0.0f));
    EXPECT_FALSE(Track().HasRotationAt(4000));

    // What the page does not send changes nothing, and is logged once.
    ZvTest::LogCapture log;
    Act("360", "w_pos", 0.0f, true);
    Act("360", "../x", 0.0f, true);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(Track().HasRotationAt(4000));
    EXPECT_EQ(Occurrences(log.Text(), "is not an axis"), 1u);
}

TEST_F(KeyFrameToolGLTest, TheHoldSliderStoresWholeTenthsAndAnOverlapKeepsTheMarker)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    RecordAt(1000);
    RecordAt(3000);
    Frames().SetTime(1000, false);
    Act("keyframe_hold", "", 1.25f);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 1200}, {3000, 0}}));
    m_menu->Refresh();
    GUIElement* marker = m_menu->GetTimeline()->FindChild("keyframe_event_1000");
    ASSERT_NE(marker, nullptr);
    const float width = Anchor(marker, LayoutAnchor::Width);

    Act("keyframe_hold", "", 2.5f);
    m_menu->Refresh();
    EXPECT_EQ(Track().GetKeyFrames().at(1000), 1200) << "it would run into the next key frame";
    EXPECT_FLOAT_EQ(Anchor(m_menu->GetTimeline()->FindChild("keyframe_event_1000"), LayoutAnchor::Width), width);

    ZvTest::LogCapture log;
    for (const float bad : {-1.0f, std::nanf(""), INFINITY})
        Act("keyframe_hold", "", bad);
    EXPECT_EQ(Track().GetKeyFrames().at(1000), 1200);
    EXPECT_EQ(Occurrences(log.Text(), "is not one"), 1u);

    // Off every key frame the hold changes nothing.
    Frames().SetTime(2500, false);
    Act("keyframe_hold", "", 0.3f);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 1200}, {3000, 0}}));
}

TEST_F(KeyFrameToolGLTest, DeletingTheKeyFrameUnderTheCursorAsksFirst)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    RecordAt(1000);
    RecordAt(3000);
    Act("delete_keyframe");
    EXPECT_EQ(PromptTitle(), "Delete selected key frame?");
    Answer("promptOption1");
    EXPECT_EQ(Track().GetKeyFrames().size(), 2u);
    Act("delete_keyframe");
    Answer("promptOption2");
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 0}}));
    EXPECT_EQ(Frames().GetTime(), 1000) << "the cursor jumps to the key frame before";
}

TEST_F(KeyFrameToolGLTest, PreviewNeedsKeyFramesAndEndsTheMoveMode)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    m_logic->SetMoveMode(true);
    Act("keyframe_pause_play");
    EXPECT_FALSE(Frames().GetPlayKeyFrameSequence()) << "no key frames";
    EXPECT_TRUE(m_logic->GetMoveMode());

    RecordAt(0);
    RecordAt(2000);
    Act("keyframe_pause_play");
    EXPECT_TRUE(Frames().GetPlayKeyFrameSequence());
    EXPECT_FALSE(m_logic->GetMoveMode());
    m_menu->Refresh();
    EXPECT_EQ(Label("pause_play_button_label"), "Pause key frames");
    Act("keyframe_pause_play");
    EXPECT_FALSE(Frames().GetPlayKeyFrameSequence());

    Act("move_keyframe", "", 0.0f, true);
    EXPECT_TRUE(m_logic->GetMoveMode());
    m_menu->Refresh();
    EXPECT_TRUE(Find("move_keyframe_checkbox")->IsChecked());
    Act("jump_previous");
    EXPECT_EQ(Frames().GetTime(), 0);
    Act("jump_next");
    EXPECT_EQ(Frames().GetTime(), 2000);
}

TEST_F(KeyFrameToolGLTest, APickWaitsForTheMainThreadAndIsHarmlessOnceThePageIsGone)
{
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    RecordAt(20000);
    GUITimeline* timeline = m_menu->GetTimeline();
    ASSERT_TRUE(timeline->GetSeekCallback());
    timeline->GetSeekCallback()(1234);
    EXPECT_EQ(Frames().GetTime(), 20000) << "nothing before the main-thread jobs run";
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(Frames().GetTime(), 1200);
    timeline->GetSeekCallback()(150000);
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(Frames().GetTime(), 120000);

    // A pick queued before the tool and its page go runs after them and does nothing.
    timeline->GetSeekCallback()(5000);
    m_tool.reset();
    m_menu = nullptr;
    m_logic = nullptr;
    m_core->GetMenuStateMachine()->SetToolchain(nullptr);
    m_toolchain.reset();
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(Frames().GetTime(), 120000);
}

TEST_F(KeyFrameToolGLTest, ExportSizesFollowTheCaptureModeAndASecondPressStops)
{
    OpenProject();
    // A name from a peer or a file may try to lead the video elsewhere.
    m_core->GetProject()->SetProjectName("../../x");
    ASSERT_NE(LoadPage(), nullptr);
    Act("keyframe_capture");
    EXPECT_EQ(m_core->GetCaptureManager()->GetCaptureReceiver(), nullptr) << "no key frames, no video";
    RecordAt(0);
    RecordAt(1000);

    struct Case
    {
        const char* mode;
        int resolution;
        glm::ivec2 size;
    };
    for (const Case& c : {Case{"Stereo for Phone", 2048, {2048, 2048}}, Case{"Normal", 1080, {1920, 1080}}})
    {
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        ConfigManager::SetIntVariable("videoCaptureResolution", c.resolution);
        Frames().SetPlayKeyFrameSequence(true);
        Act("keyframe_capture");
        const std::shared_ptr<CaptureReciever> receiver = m_core->GetCaptureManager()->GetCaptureReceiver();
        ASSERT_NE(receiver, nullptr) << c.mode;
        EXPECT_EQ(receiver->GetSize(), c.size) << c.mode;
        EXPECT_TRUE(Frames().GetShouldStartCapture());
        EXPECT_FALSE(Frames().GetPlayKeyFrameSequence());
        EXPECT_EQ(Frames().GetTime(), 0);

        // Recording: the second press stops it and closes the room's progress bar.
        Frames().SetIsCapturing(true);
        m_core->GetRoom()->OpenProgressBar("Exporting");
        m_menu->Refresh();
        EXPECT_EQ(Label("capture_button_label"), "Cancel export");
        Act("keyframe_capture");
        EXPECT_EQ(m_core->GetCaptureManager()->GetCaptureReceiver(), nullptr);
        EXPECT_FALSE(Frames().GetIsCapturing());
        EXPECT_FALSE(m_core->GetRoom()->HasProgressBar());
        m_menu->Refresh();
        EXPECT_EQ(Label("capture_button_label"), "Export video");
    }
    // The videos lie in the videos folder, named after the project as one component.
    const std::vector<boost::filesystem::path> written = VideosWritten();
    ASSERT_FALSE(written.empty());
    for (const boost::filesystem::path& video : written)
    {
        EXPECT_EQ(video.parent_path().lexically_normal(), Videos().lexically_normal()) << video;
        EXPECT_EQ(video.filename().string().rfind(".._.._x", 0), 0u) << video;
    }
    EXPECT_FALSE(boost::filesystem::exists(m_dir.Path() / "x"));

    // A project's name cannot lead the file out of the videos folder.
    const boost::filesystem::path folder = Videos().lexically_normal();
    for (const char* name : {"../../x", "/etc/x", "..", "a/../../b", ""})
    {
        const boost::filesystem::path path(KeyFrameSequencePath(name, "_1"));
        EXPECT_EQ(path.parent_path(), folder) << name;
        EXPECT_EQ(path.filename().string().find('/'), std::string::npos) << name;
    }
    EXPECT_EQ(boost::filesystem::path(KeyFrameSequencePath("../../x", "_1")).filename().string(), ".._.._x_1");
    EXPECT_EQ(boost::filesystem::path(KeyFrameSequencePath("", "_1")).filename().string(), "_1");
}

TEST_F(KeyFrameToolGLTest, HoldingRightMovesTheCursorTwiceRealTimeUntilTheDirectionIsLeft)
{
    Frames().SetTime(0, false);
    Radial(RadialDirection::kRight, RadialMenuComponent::OnSelect);
    for (int frame = 0; frame < 5; ++frame)
        m_logic->Update(0.1f);
    EXPECT_EQ(Frames().GetTime(), 1000);

    m_logic->Update(0.12f);
    EXPECT_EQ(Frames().GetTime(), 1200);
    EXPECT_NEAR(m_logic->GetScrubTime(), 0.02f, 1e-5f);

    Radial(RadialDirection::kRight, RadialMenuComponent::OnDeselect);
    m_logic->Update(0.5f);
    EXPECT_EQ(Frames().GetTime(), 1200);

    Radial(RadialDirection::kLeft, RadialMenuComponent::OnSelect);
    m_logic->Update(0.25f);
    EXPECT_EQ(Frames().GetTime(), 700);
    Radial(RadialDirection::kLeft, RadialMenuComponent::OnRelease);
    EXPECT_FALSE(m_logic->IsMovingBack());
}

TEST_F(KeyFrameToolGLTest, TurningTheDialAClockwiseSlotMovesTheTimeForward)
{
    Frames().SetTime(500, false);
    TurnDialTo(11);
    EXPECT_EQ(Frames().GetTime(), 600);
    TurnDialTo(0);
    EXPECT_EQ(Frames().GetTime(), 500);
    TurnDialTo(1);
    EXPECT_EQ(Frames().GetTime(), 400);
    EXPECT_EQ(KeyFrameToolScene::ScreenText(400, "None"),
              "<b><c#60c060ff>Time (s):  </c></b>0.4<n><b><c#6060c0ff>Frame:  </c></b>None");
}

TEST_F(KeyFrameToolGLTest, InMoveModeTheKeyUnderTheCursorTravelsEveryFrame)
{
    OpenProject();
    Frames().SetTime(1000, false);
    ASSERT_TRUE(Press(IController::Trigger));
    m_logic->SetMoveMode(true);

    // No step: the key frame is set where it is, and stays.
    m_logic->Update(0.01f);
    Scene()->Update(0.01f);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 0}}));

    Radial(RadialDirection::kRight, RadialMenuComponent::OnSelect);
    m_logic->Update(0.1f);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1200, 0}}));
    EXPECT_EQ(Frames().GetTime(), 1200);
    TurnDialTo(11);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1300, 0}}));

    m_logic->SetMoveMode(false);
    m_logic->Update(0.1f);
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{1300, 0}})) << "off move mode only the cursor moves";
    EXPECT_EQ(Frames().GetTime(), 1500);
}

TEST_F(KeyFrameToolGLTest, TheTriggerRecordsAtTheCursorAndClearsTheSharedSpin)
{
    OpenProject();
    const int32_t spin = 3;
    std::memcpy(Live().GetGlobalBytes() + KeyFrames::kRotationCountOffset, &spin, sizeof(spin));
    const float direction[3] = {0.0f, 1.0f, 0.0f};
    std::memcpy(Live().GetGlobalBytes() + KeyFrames::kRotationDirectionOffset, direction, sizeof(direction));
    Frames().SetAreKeyFramesActive(false);
    Frames().SetAreMenusDirty(false, false);
    Frames().SetTime(2500, false);

    EXPECT_TRUE(Press(IController::Trigger));
    EXPECT_EQ(Track().GetKeyFrames(), (std::map<int32_t, int32_t>{{2500, 0}}));
    EXPECT_TRUE(Frames().GetAreKeyFramesActive());
    EXPECT_EQ(Frames().GetAreMenusDirty(), std::make_pair(true, true));
    EXPECT_EQ(KeyFrames::ReadGlobal<int32_t>(Live(), KeyFrames::kRotationCountOffset), 0);
    EXPECT_EQ(KeyFrames::ReadGlobal<glm::vec3>(Live(), KeyFrames::kRotationDirectionOffset), glm::vec3(0.0f));
    EXPECT_EQ(KeyFrames::ReadGlobal<glm::vec3>(Live(), KeyFrames::kRotationPointOffset), glm::vec3(0.0f));
    EXPECT_FALSE(Track().HasRotationAt(2500));
    EXPECT_EQ(KeyFrameToolScene::FrameName(Frames()), " #1 ");

    EXPECT_FALSE(Press(IController::Grip));
    EXPECT_EQ(Track().GetKeyFrames().size(), 1u);
}

TEST_F(KeyFrameToolGLTest, NoProjectOrARunningVideoLeavesTheTriggerToOthers)
{
    EXPECT_FALSE(Press(IController::Trigger)) << "no project";
    OpenProject();
    Frames().SetIsCapturing(true);
    EXPECT_FALSE(Press(IController::Trigger)) << "recording a video";
    m_logic->CopyPreviousKeyFrame();
    EXPECT_TRUE(Track().GetKeyFrames().empty());
    Frames().SetIsCapturing(false);
    EXPECT_TRUE(Press(IController::Trigger));
    EXPECT_EQ(Track().GetKeyFrames().size(), 1u);
}

TEST_F(KeyFrameToolGLTest, CopyPreviousKeyFrameTakesTheCameraOfTheKeyFrameBefore)
{
    OpenProject();
    const glm::mat4 first = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::mat4 second = glm::translate(glm::mat4(1.0f), glm::vec3(-4.0f, 0.5f, 0.0f));
    KeyFrames::SetFirstHeadTransform(Live(), first);
    ASSERT_TRUE(Press(IController::Trigger));

    KeyFrames::SetFirstHeadTransform(Live(), second);
    Frames().SetTime(3000, false);
    m_tool->GetRadialMenu()->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease)();
    ASSERT_EQ(Track().GetKeyFrames().size(), 2u);
    EXPECT_EQ(KeyFrames::GetFirstHeadTransform(Track().Evaluate(3000)), first);
    EXPECT_FALSE(Frames().GetUsePrevCamera());

    Frames().SetTime(6000, false);
    ASSERT_TRUE(Press(IController::Trigger));
    EXPECT_EQ(KeyFrames::GetFirstHeadTransform(Track().Evaluate(6000)), second) << "the trigger keeps the live camera";
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kDown), "Copy Previous Keyframe");
}

TEST_F(KeyFrameToolGLTest, TheUpButtonFollowsTheKeyFramesWhoeverSwitchesThem)
{
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kUp), "Turn On Frames");
    Radial(RadialDirection::kUp, RadialMenuComponent::OnRelease);
    EXPECT_TRUE(Frames().GetAreKeyFramesActive());
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kUp), "Turn Off Frames");

    // The host switches them off: the button follows on the next update.
    Frames().SetAreKeyFramesActive(false);
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kUp), "Turn Off Frames");
    m_logic->Update(0.01f);
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kUp), "Turn On Frames");
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kRight), "Increase Place On Timeline");
    EXPECT_EQ(m_tool->GetRadialMenu()->GetButtonText(RadialDirection::kLeft), "Decrease Place On Timeline");
}

TEST_F(KeyFrameToolGLTest, TheScreenNamesTheKeyFrameUnderTheCursorByItsNumber)
{
    OpenProject();
    EXPECT_EQ(KeyFrameToolScene::FrameName(Frames()), "None");
    for (const int32_t time : {4000, 1000})
    {
        Frames().SetTime(time, false);
        Press(IController::Trigger);
    }
    Frames().SetTime(1000, false);
    EXPECT_EQ(KeyFrameToolScene::FrameName(Frames()), " #1 ");
    Frames().SetTime(4000, false);
    EXPECT_EQ(KeyFrameToolScene::FrameName(Frames()), " #2 ");
    Frames().SetTime(2500, false);
    EXPECT_EQ(KeyFrameToolScene::FrameName(Frames()), "None");
}

// Pictures whose grey level follows the recorded head across the room.
class HeadShadeRenderer : public ICaptureRenderer
{
public:
    explicit HeadShadeRenderer(Core& core) : m_core(core) {}

    Raster OffScreenRender(glm::ivec2 size, bool, float) override
    {
        Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(size, 1));
        const float x = KeyFrames::GetFirstHeadTransform(*m_core.GetWorldState())[3].x;
        std::fill(picture.GetData(), picture.GetData() + picture.GetDataSize(), uint8_t(40.0f + 80.0f * x));
        return picture;
    }
    Raster OffScreenRenderStereoVR(glm::ivec2 size, bool alpha) override { return OffScreenRender(size, alpha, 0.0f); }
    Raster GrabScreen(glm::ivec2 size, bool alpha) override { return OffScreenRender(size, alpha, 0.0f); }

private:
    Core& m_core;
};

TEST_F(KeyFrameToolGLTest, AHandRecordsThreeKeyFramesAndExportsThemAsAnMp4)
{
    ConfigManager::SetIntVariable("captureFrameRate", 10);
    ConfigManager::SetIntVariable("videoCaptureResolution", 72);
    OpenProject();
    ASSERT_NE(LoadPage(), nullptr);
    for (const int second : {0, 1, 2})
    {
        KeyFrames::SetFirstHeadTransform(Live(), glm::translate(glm::mat4(1.0f), glm::vec3(float(second), 0, 0)));
        RecordAt(second * 1000);
    }
    ASSERT_EQ(Track().GetKeyFrames().size(), 3u);
    Act("keyframe_capture");
    CaptureManager& capture = *m_core->GetCaptureManager();
    ASSERT_TRUE(capture.HasCaptureReceiver());
    HeadShadeRenderer renderer(*m_core);
    for (int frame = 0; frame < 100 && capture.HasCaptureReceiver(); ++frame)
    {
        capture.Update(0.1f);
        Frames().Update(0.1f);
        capture.DoOffScreenRender(&renderer);
    }
    EXPECT_FALSE(capture.HasCaptureReceiver());
    EXPECT_FALSE(Frames().GetIsCapturing());

    const std::vector<boost::filesystem::path> videos = VideosWritten();
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].filename().string().rfind("brain", 0), 0u) << videos[0];
    // Two seconds at ten frames a second, both ends included, at 128 by 72.
    EXPECT_EQ(ZvTest::ProgramOutput("ffprobe -v error -count_frames -select_streams v -show_entries "
                                    "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                    videos[0].string() + "'"),
              "h264,128,72,21\n");
}
} // namespace
