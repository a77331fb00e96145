#include "inworld/Podium.h"
#include "inworld/gl/FakeStudioHost.h"
#include "inworld/gl/FakeTeleprompterHost.h"
#include "inworld/gl/InWorldGLFixture.h"

#include "inworld/ImageArc.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "inworld/PodiumButton.h"
#include "inworld/PodiumHost.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"

#include "support/GlmExpect.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
struct NoHeadsetImages : IImageRenderHost
{
    bool IsHeadsetInUse() const override { return false; }
    GeometryRenderer* GetGeometryRenderer() const override { return nullptr; }
};

// The application around the podium, every answer set by the test and every request
// recorded. The strips are tokens the podium only passes back: the host tells them
// apart by address and never reads them.
struct FakePodiumHost : IPodiumHost
{
    bool IsInVR() const override { return inVR; }
    int GetNarrationState() const override { return narration; }
    bool InterfacesShouldHide() const override { return hide; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    glm::vec3 GetHeadPosition() const override { return head; }
    glm::vec3 GetViewDirection() const override { return gaze; }
    glm::mat4 GetWorldMatrix() const override { return world; }
    const TQ::Camera* GetCamera() const override { return &camera; }
    GeometryRenderer* GetGeometryRenderer() const override { return renderer; }
    ILabelTextureFactory* GetLabelTextureFactory() const override { return labels; }
    TQ::IMaterialFactory* GetMaterialFactory() const override { return materials; }
    ObjectScene* GetObjectScene() const override { return &scene; }
    ImageRender* GetImageRender() const override { return &images; }
    ImageArc* GetImageArc() const override { return &arc; }
    Teleprompter* GetTeleprompter() const override { return teleprompter; }
    DroneCamera* GetDroneCamera() const override { return drone; }

    void RecordWithCountdown(const std::string& name) override { calls.push_back("record " + name); }
    void StopRecording() override { calls.push_back("stopRecording"); }
    void SaveRecording() override { calls.push_back("save"); }
    void DiscardRecording() override { calls.push_back("discard"); }
    void HideSavePrompt() override { calls.push_back("hidePrompt"); }
    void Play(const std::string& name) override { calls.push_back("play " + name); }
    void PausePlaying() override { calls.push_back("pause"); }
    void ResumePlaying() override { calls.push_back("resume"); }
    void StopPlaying() override { calls.push_back("stopPlaying"); }
    void HoldFastForward() override { ++fastForwardFrames; }
    std::string GetTimeStampFilename() const override { return "2026-12-17_05-40-00"; }
    std::vector<std::string> GetNarrationNames() const override { return narrations; }
    bool GetProjectName(std::string& name) const override
    {
        name = project;
        return !project.empty();
    }
    int GetClientState() const override { return clientState; }
    int GetPresentationState() const override { return presentationState; }
    void StopPresentation() override { calls.push_back("stopPresentation"); }
    void ShowMessage(const std::string& text, int ms) override { messages.push_back(text + " " + std::to_string(ms)); }

    Preview* GetPreview() const override { return preview; }
    void SetPreview(Preview* strip) override { preview = strip; }
    Preview* CreatePresentationPreview() override { return Token(1); }
    void DeletePreview(Preview* strip) override { deleted.push_back(strip); }
    void SetPreviewShown(Preview* strip, bool on) override { shown[strip] = on; }
    void ShowNextSlide(Preview* strip) override { calls.push_back(strip == Token(0) ? "next library" : "next other"); }
    void ShowPreviousSlide(Preview* strip) override
    {
        calls.push_back(strip == Token(0) ? "previous library" : "previous other");
    }

    // 0 the library's strip, 1 the presentation's.
    Preview* Token(int which) const { return reinterpret_cast<Preview*>(const_cast<char*>(&tokens[which])); }

    bool inVR = true;
    int narration = 0;
    bool hide = false;
    bool capturing = false;
    glm::vec3 head{0.0f, 0.0f, 1.6f};
    glm::vec3 gaze{0.0f, 1.0f, 0.0f};
    glm::mat4 world{1.0f};
    TQ::Camera camera;
    GeometryRenderer* renderer = nullptr;
    ILabelTextureFactory* labels = nullptr;
    TQ::IMaterialFactory* materials = nullptr;
    mutable ObjectScene scene;
    NoHeadsetImages imageHost;
    mutable ImageRender images{imageHost};
    mutable ImageArc arc{images};
    Teleprompter* teleprompter = nullptr;
    DroneCamera* drone = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::string> narrations;
    std::string project;
    int clientState = 0;
    int presentationState = 0;
    int fastForwardFrames = 0;
    char tokens[2] = {0, 0};
    Preview* preview = Token(0);
    std::map<Preview*, bool> shown;
    std::vector<Preview*> deleted;
};

class PodiumTest : public ZvTest::InWorldGLTest
{
protected:
    void SetUp() override
    {
        InWorldGLTest::SetUp();
        TextEngine& text = TextEngine::GetInstance();
        for (const char* style : {"Medium", "Small", "Smaller", "Smallest", "ControllerLabel"})
            if (text.GetFontStyles()[size_t(text.GetFontStyleIndex(style))].name != style)
                text.AddFontStyle(style, 12, 0, 0);
        ConfigManager::SetVec2Variable("podiumOffset", glm::vec2(0.5f, -0.3f));
        ConfigManager::SetBoolVariable("toggleFixedLocation", false);
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetIntVariable("teleprompterFontSize", 2);
        ConfigManager::SetBoolVariable("SingleScript", false);
        m_renderer.Init();
        m_labels.Init();
        m_materials = std::make_unique<MaterialFactory>();
        m_host.renderer = &m_renderer;
        m_host.labels = &m_labels;
        m_host.materials = m_materials.get();
        m_scripts.Add("Intro", "Welcome.\n");
        m_scripts.Add("Methods", "How it was done.\n");
        m_scripts.Add("Results", "What came out.\n");
        m_teleprompter = std::make_unique<Teleprompter>(m_scripts);
        m_teleprompter->Init();
        m_host.teleprompter = m_teleprompter.get();
        m_podium = std::make_unique<Podium>(m_host);
        m_podium->SetIsEnabled(true);
    }
    void TearDown() override
    {
        m_podium.reset();
        m_teleprompter.reset();
        ConfigManager::SetVec2Variable("podiumOffset", glm::vec2(0.0f));
        ConfigManager::SetBoolVariable("toggleFixedLocation", false);
        InWorldGLTest::TearDown();
    }

    PodiumButton& Button(const char* name) const
    {
        PodiumButton* button = m_podium->GetButton(name);
        EXPECT_NE(button, nullptr) << name;
        return *button;
    }
    void Press(const char* name) const
    {
        const std::shared_ptr<InteractiveObject>& object = Button(name).GetObject();
        ASSERT_TRUE(object->m_onGrab) << name;
        object->m_onGrab();
    }
    std::set<std::string> Visible() const
    {
        std::set<std::string> names;
        for (const auto& [name, button] : m_podium->GetButtons())
            if (button->GetIsVisible())
                names.insert(name);
        return names;
    }
    bool LayerActive(int layer) const
    {
        const std::vector<int>& active = m_host.images.GetActiveLayers();
        return std::find(active.begin(), active.end(), layer) != active.end();
    }
    glm::vec4 Colour(const char* variable) const { return GUILoader::GetInstance().GetColorVariable(variable); }

    // What the podium, the page and the camera store goes to the test's folders.
    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_data{"XDG_DATA_HOME", (m_dir / "data").string()};
    ZvTest::ScopedEnvironmentVariable m_config{"XDG_CONFIG_HOME", (m_dir / "config").string()};
    ZvTest::ScopedEnvironmentVariable m_state{"XDG_STATE_HOME", (m_dir / "state").string()};
    GeometryRenderer m_renderer{0};
    LabelTextureFactory m_labels;
    std::unique_ptr<MaterialFactory> m_materials;
    ZvTest::FakeTeleprompterHost m_scripts;
    std::unique_ptr<Teleprompter> m_teleprompter;
    FakePodiumHost m_host;
    std::unique_ptr<Podium> m_podium;
};

TEST_F(PodiumTest, TheButtonModelHasTheThreePartsTheButtonsColour)
{
    ModelLoader loader;
    loader.SetMaterialFactory(m_materials.get());
    std::unique_ptr<SceneNode> model(loader.Load(Podium::kButtonModelFile, true));
    ASSERT_NE(model, nullptr);
    for (const char* part : {"Sphere", "Cylinder", "Cylinder.001"})
    {
        SceneNode* node = model->FindChild(part);
        ASSERT_NE(node, nullptr) << part;
        EXPECT_FALSE(node->GetProxies().empty()) << part;
    }
}

// The first frame in VR faces the gaze; the desk then stays while the gaze is within
// 60 degrees and turns towards it by the frame time beyond that.
TEST_F(PodiumTest, TheDeskFollowsTheGazeOnlyBeyondSixtyDegrees)
{
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetForward(), glm::vec3(0.0f, 1.0f, 0.0f));
    ZvTest::ExpectNear(m_podium->GetRight(), glm::vec3(1.0f, 0.0f, 0.0f));
    ZvTest::ExpectNear(m_podium->GetPosition(), m_host.head + glm::vec3(0.0f, 0.5f, -0.3f));

    const float a = glm::radians(50.0f);
    m_host.gaze = glm::vec3(std::sin(a), std::cos(a), -0.4f);
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetForward(), glm::vec3(0.0f, 1.0f, 0.0f));

    const float b = glm::radians(90.0f);
    const glm::vec3 d(std::sin(b), std::cos(b), 0.0f);
    m_host.gaze = d;
    m_podium->Update(0.25f);
    const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) + (d - glm::vec3(0.0f, 1.0f, 0.0f)) * 0.25f);
    ZvTest::ExpectNear(m_podium->GetForward(), expected);

    // Straight up gives nothing to turn to.
    m_host.gaze = glm::vec3(0.0f, 0.0f, 1.0f);
    m_podium->Update(0.25f);
    ZvTest::ExpectNear(m_podium->GetForward(), expected);
    EXPECT_EQ(Podium::TurnTowards(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), 0.1f), glm::vec3(0.0f));
}

// Items on the arcs sit at position - 0.6 Q1 + radius rot(angle) Q0 + height Q2: the
// record button at 90 degrees lies straight ahead on the inner arc.
TEST_F(PodiumTest, ButtonsSitOnTheArcsBehindTheDesk)
{
    m_podium->Update(0.1f);
    const glm::vec3 p = m_podium->GetPosition();
    ZvTest::ExpectNear(Button("record").GetObject()->GetPosition(), p + glm::vec3(0.0f, -0.6f + 0.5f, 0.0f));
    const float a = glm::radians(130.0f);
    ZvTest::ExpectNear(Button("minimize").GetObject()->GetPosition(),
                       p + glm::vec3(0.0f, -0.6f, 0.0f) + 0.5f * glm::vec3(std::cos(a), std::sin(a), 0.0f));
    ZvTest::ExpectNear(m_podium->ArcPoint(0.0f, 0.7f, 0.05f), p + glm::vec3(0.7f, -0.6f, 0.05f));
    ZvTest::ExpectNear(m_podium->GetPodiumHandle()->GetPosition(), p);
}

// The podium's handle sets the offset: behind the head it is 0 ahead, never less; with
// a fixed location a handle never placed is first put at the desk.
TEST_F(PodiumTest, TheHandleSetsTheOffsetAndAFixedDeskStartsWhereItStands)
{
    m_podium->Update(0.1f);
    InteractiveObject& handle = *m_podium->GetPodiumHandle();
    handle.m_grabbed = true;
    handle.m_position = m_host.head + glm::vec3(0.2f, -0.4f, -0.25f);
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetOffset(), glm::vec2(0.0f, -0.25f));
    ZvTest::ExpectNear(m_podium->GetPosition(), m_host.head + glm::vec3(0.0f, 0.0f, -0.25f));
    handle.m_position = m_host.head + glm::vec3(0.0f, 0.8f, -0.5f);
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetOffset(), glm::vec2(0.8f, -0.5f));
    handle.m_grabbed = false;

    ConfigManager::SetBoolVariable("toggleFixedLocation", true);
    handle.m_position = glm::vec3(0.0f);
    m_podium->Update(0.1f);
    const glm::vec3 desk = m_host.head + glm::vec3(0.0f, 0.8f, -0.5f);
    ZvTest::ExpectNear(handle.GetPosition(), desk);
    ZvTest::ExpectNear(m_podium->GetPosition(), desk);
    EXPECT_TRUE(Button("resetPosition").GetIsVisible());
    // Once placed, the handle carries the desk.
    handle.m_position = glm::vec3(1.0f, 2.0f, 1.0f);
    m_host.head = glm::vec3(-3.0f, 0.0f, 1.6f);
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetPosition(), glm::vec3(1.0f, 2.0f, 1.0f));
    ZvTest::ExpectNear(glm::vec3(m_podium->GetDeskModel()->GetLocalMatrices()[0][3]),
                       glm::vec3(1.0f, 2.05f, 0.98f));
}

// A stored offset that is no number becomes the default, and the offset is stored
// again when the podium goes.
TEST_F(PodiumTest, ANonFiniteStoredOffsetIsTheDefaultAndTheOffsetIsStoredOnDestruction)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Podium::ValidOffset(glm::vec2(nan, 1.0f)), glm::vec2(0.0f));
    EXPECT_EQ(Podium::ValidOffset(glm::vec2(0.3f, std::numeric_limits<float>::infinity())), glm::vec2(0.0f));
    EXPECT_EQ(Podium::ValidOffset(glm::vec2(0.3f, -0.2f)), glm::vec2(0.3f, -0.2f));

    m_podium.reset();
    ConfigManager::SetVec2Variable("podiumOffset", glm::vec2(nan, 0.0f));
    m_podium = std::make_unique<Podium>(m_host);
    m_podium->SetIsEnabled(true);
    m_podium->Update(0.1f);
    ZvTest::ExpectNear(m_podium->GetPosition(), m_host.head);
    m_podium.reset();
    EXPECT_EQ(ConfigManager::GetVec2Variable("podiumOffset"), glm::vec2(0.0f));
}

// Each mode installs its strip and activates its layer; playback forces the viewer.
TEST_F(PodiumTest, ModesInstallTheirStripsAndPlaybackForcesTheViewer)
{
    EXPECT_EQ(m_podium->GetMode(), Podium::kRecorderMode);
    EXPECT_EQ(m_podium->GetModePreview(), m_host.Token(0));
    m_podium->SetMode(Podium::kViewerMode);
    EXPECT_EQ(m_host.preview, m_host.Token(1));
    EXPECT_TRUE(LayerActive(Podium::kPresentationLayer));
    EXPECT_FALSE(LayerActive(Podium::kLibraryLayer));
    m_podium->SetMode(Podium::kRecorderMode);
    EXPECT_EQ(m_host.preview, m_host.Token(0));
    EXPECT_TRUE(LayerActive(Podium::kLibraryLayer));
    EXPECT_FALSE(LayerActive(Podium::kPresentationLayer));

    m_host.narration = IPodiumHost::kPlaying;
    m_podium->Update(0.1f);
    EXPECT_EQ(m_podium->GetMode(), Podium::kViewerMode);
    EXPECT_EQ(m_host.preview, m_host.Token(1));
}

// The buttons shown, their colours and their labels, by mode and narration state.
TEST_F(PodiumTest, TheRulesShowColourAndLabelTheButtonsByModeAndState)
{
    const std::set<std::string> common = {"toggleFixedPosition", "showPreview", "stateSwitch", "minimize",
                                          "resetTeleprompterPosition"};
    std::set<std::string> recorder = common;
    recorder.insert({"toggleDroneCamera", "toggleTeleprompter", "prevSlide", "nextSlide", "autoScroll", "prevScript",
                     "nextScript", "fullScript", "record"});
    std::set<std::string> viewer = common;
    viewer.insert({"togglePlay", "toggleFastForward", "stop"});
    std::set<std::string> recorded = recorder;
    recorded.insert({"recordAccept", "recordDecline"});
    struct Case
    {
        int mode;
        int state;
        std::set<std::string> visible;
        const char* recordColour;
        const char* recordLabel;
        const char* playColour;
        const char* playLabel;
    };
    const Case cases[] = {
        {Podium::kRecorderMode, IPodiumHost::kIdle, recorder, "Cerise", "Start Recording", "Cerise", "Paused"},
        {Podium::kRecorderMode, IPodiumHost::kRecording, recorder, "Malibu", "Stop Recording", "Cerise", "Paused"},
        {Podium::kRecorderMode, IPodiumHost::kRecorded, recorded, "Cerise", "Start Recording", "Cerise", "Paused"},
        {Podium::kViewerMode, IPodiumHost::kPaused, viewer, "Cerise", "Start Recording", "Cerise", "Paused"},
        {Podium::kViewerMode, IPodiumHost::kPlaying, viewer, "Cerise", "Start Recording", "Malibu", "Playing"},
    };
    m_teleprompter->SetIsEnabled(true);
    for (const Case& c : cases)
    {
        m_podium->SetMode(c.mode);
        m_host.narration = c.state;
        m_podium->Update(0.1f);
        EXPECT_EQ(Visible(), c.visible) << c.mode << "/" << c.state;
        EXPECT_EQ(Button("record").GetColor(), Colour(c.recordColour)) << c.mode << "/" << c.state;
        EXPECT_EQ(Button("record").GetLabelText(), c.recordLabel) << c.mode << "/" << c.state;
        EXPECT_EQ(Button("togglePlay").GetColor(), Colour(c.playColour)) << c.mode << "/" << c.state;
        EXPECT_EQ(Button("togglePlay").GetLabelText(), c.playLabel) << c.mode << "/" << c.state;
        const bool recorderMode = c.mode == Podium::kRecorderMode;
        EXPECT_EQ(Button("stateSwitch").GetLabelText(),
                  recorderMode ? "Current Mode: Recorder" : "Current Mode: Viewer");
        EXPECT_EQ(Button("showPreview").GetLabelText(), recorderMode ? "Show Slides" : "Show Scenes");
        EXPECT_EQ(m_podium->GetTeleprompterHandle()->m_enabled, recorderMode);
    }
    EXPECT_EQ(Button("nextSlide").GetColor(), Colour("Malibu"));
    EXPECT_EQ(Button("stop").GetColor(), Colour("Cerise"));
    EXPECT_EQ(Button("minimize").GetColor(), Colour("YellowSea"));
}

// Outside VR nothing is placed; a disabled podium, a recording's countdown and a
// key-frame video each leave their part of it.
TEST_F(PodiumTest, DisabledHiddenAndCapturingFramesLeaveThePodiumAlone)
{
    m_podium->SetIsEnabled(false);
    m_podium->Update(0.1f);
    EXPECT_TRUE(Visible().empty());
    EXPECT_FALSE(m_podium->GetPodiumHandle()->m_enabled);

    m_podium->SetIsEnabled(true);
    m_host.hide = true;
    m_podium->Update(0.1f);
    EXPECT_TRUE(Visible().empty());
    EXPECT_TRUE(m_host.shown[m_host.Token(0)]) << "the slides stay while the podium is enabled";
    EXPECT_TRUE(m_host.arc.IsEnabled());

    m_host.hide = false;
    m_host.capturing = true;
    m_podium->Update(0.1f);
    EXPECT_FALSE(m_host.shown[m_host.Token(0)]);
    EXPECT_TRUE(Visible().empty()) << "nothing else changes during a capture";

    m_host.capturing = false;
    m_host.inVR = false;
    m_podium->Update(0.1f);
    EXPECT_EQ(m_podium->GetForward(), glm::vec3(0.0f));
    EXPECT_FALSE(m_podium->GetDeskModel()->IsVisible());
}

// The marker at the hand shows only in VR while paused, also on a disabled podium,
// and its press resumes.
TEST_F(PodiumTest, ThePauseMarkerFollowsTheHandOnlyInVRWhilePaused)
{
    const glm::mat4 hand = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.2f, 0.3f));
    m_podium->SetHandTransform(hand);
    m_podium->SetHandPosition(glm::vec3(0.0f, 0.0f, 1.0f));
    m_host.narration = IPodiumHost::kPaused;
    m_podium->SetIsEnabled(false);
    m_podium->Update(0.1f);
    ASSERT_NE(m_podium->GetPauseModel(), nullptr);
    EXPECT_TRUE(m_podium->GetPauseModel()->IsVisible());
    EXPECT_TRUE(m_podium->GetResumeObject()->m_enabled);
    ZvTest::ExpectNear(m_podium->GetResumeObject()->GetPosition(), glm::vec3(0.2f, 0.2f, 1.25f));
    m_podium->GetResumeObject()->m_onGrab();
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"resume"});

    m_host.inVR = false;
    m_podium->Update(0.1f);
    EXPECT_FALSE(m_podium->GetPauseModel()->IsVisible());
    EXPECT_FALSE(m_podium->GetResumeObject()->m_enabled);
    m_host.inVR = true;
    m_host.narration = IPodiumHost::kPlaying;
    m_podium->Update(0.1f);
    EXPECT_FALSE(m_podium->GetPauseModel()->IsVisible());
    m_podium->GetResumeObject()->m_onGrab();
    EXPECT_EQ(m_host.calls.size(), 1u) << "resumes only a paused narration";
}

TEST_F(PodiumTest, ScriptButtonsPageAndWrapAndLeaveFreeTextAlone)
{
    m_teleprompter->SetScript("Results");
    Press("nextScript");
    EXPECT_EQ(m_teleprompter->GetCurrentScript(), "Intro");
    Press("nextScript");
    EXPECT_EQ(m_teleprompter->GetCurrentScript(), "Methods");

    // A short script is at its end at once: previous resets the scroll instead.
    m_teleprompter->SetScript("Intro");
    ASSERT_TRUE(m_teleprompter->IsAtScrollEnd());
    Press("prevScript");
    EXPECT_EQ(m_teleprompter->GetCurrentScript(), "Intro");

    // A long script short of its end pages back, from the first to the last.
    std::string lines;
    for (int i = 0; i < 80; ++i)
        lines += "Line " + std::to_string(i) + " of the introduction.\n";
    m_scripts.scripts["Intro"] = lines;
    m_teleprompter->SetIsEnabled(true);
    m_teleprompter->SetScript("Intro");
    m_teleprompter->PreDrawGUI();
    m_teleprompter->Update(0.0f);
    ASSERT_FALSE(m_teleprompter->IsAtScrollEnd());
    Press("prevScript");
    EXPECT_EQ(m_teleprompter->GetCurrentScript(), "Results");

    m_teleprompter->SetText("Free words");
    Press("nextScript");
    Press("prevScript");
    EXPECT_EQ(m_teleprompter->GetCurrentScript(), "");
}

// A recording takes the script's name, else the project's, else the time; in the
// wrong states the button records nothing.
TEST_F(PodiumTest, RecordNamesTheNarrationAndRefusesInTheWrongStates)
{
    m_teleprompter->SetIsEnabled(true);
    m_teleprompter->SetScript("Methods");
    Press("record");
    m_teleprompter->SetIsEnabled(false);
    m_host.project = "Mouse brain";
    Press("record");
    m_host.project.clear();
    Press("record");
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"record Methods", "record Mouse brain",
                                                      "record 2026-12-17_05-40-00"}));

    m_host.calls.clear();
    m_host.narration = IPodiumHost::kRecorded;
    Press("record");
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_EQ(m_host.messages, std::vector<std::string>{"Select \"Save\" or \"Delete\" 2000"});
    m_host.narration = IPodiumHost::kIdle;
    for (int client : {2, 4})
    {
        m_host.clientState = client;
        Press("record");
    }
    EXPECT_TRUE(m_host.calls.empty());
    m_host.clientState = 0;
    m_host.narration = IPodiumHost::kRecording;
    Press("record");
    Press("recordAccept");
    Press("recordDecline");
    EXPECT_EQ(m_host.calls,
              (std::vector<std::string>{"stopRecording", "save", "hidePrompt", "discard", "hidePrompt"}));
}

TEST_F(PodiumTest, PlaybackButtonsFollowTheNarrationState)
{
    struct Case
    {
        int state;
        std::vector<std::string> narrations;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {IPodiumHost::kPaused, {}, {"resume"}},
        {IPodiumHost::kPlaying, {}, {"pause"}},
        {IPodiumHost::kIdle, {"first", "last"}, {"play last"}},
        {IPodiumHost::kIdle, {}, {}},
        {IPodiumHost::kRecording, {"a"}, {}},
        {IPodiumHost::kRecorded, {"a"}, {}},
    };
    for (const Case& c : cases)
    {
        m_host.calls.clear();
        m_host.narration = c.state;
        m_host.narrations = c.narrations;
        Press("togglePlay");
        EXPECT_EQ(m_host.calls, c.calls) << c.state;
    }
    m_host.calls.clear();
    m_host.presentationState = 1;
    Press("stop");
    m_host.presentationState = 0;
    Press("stop");
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"stopPlaying", "stopPresentation", "stopPlaying"}));

    // Fast-forward holds the multiplier only while held.
    m_podium->SetMode(Podium::kViewerMode);
    m_host.narration = IPodiumHost::kPlaying;
    Button("toggleFastForward").GetObject()->m_grabbed = true;
    m_podium->Update(0.1f);
    m_podium->Update(0.1f);
    EXPECT_EQ(Button("toggleFastForward").GetColor(), Colour("Malibu"));
    Button("toggleFastForward").GetObject()->m_grabbed = false;
    m_podium->Update(0.1f);
    EXPECT_EQ(m_host.fastForwardFrames, 2);
    EXPECT_EQ(Button("toggleFastForward").GetColor(), Colour("Cerise"));
}

TEST_F(PodiumTest, StateSwitchMinimizeSlidesAndTheSwitches)
{
    Press("stateSwitch");
    EXPECT_EQ(m_podium->GetMode(), Podium::kViewerMode);
    for (int state : {IPodiumHost::kPlaying, IPodiumHost::kPaused})
    {
        m_host.narration = state;
        Press("stateSwitch");
        EXPECT_EQ(m_podium->GetMode(), Podium::kViewerMode) << state;
    }
    m_host.narration = IPodiumHost::kIdle;
    Press("stateSwitch");
    EXPECT_EQ(m_podium->GetMode(), Podium::kRecorderMode);

    Press("nextSlide");
    Press("prevSlide");
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"next library", "previous library"}));

    Press("showPreview");
    EXPECT_TRUE(m_podium->GetShowImageArc());
    EXPECT_TRUE(m_host.arc.IsEnabled());
    EXPECT_TRUE(m_host.shown[m_host.Token(0)]);

    std::vector<bool> flipMenu;
    m_podium->SetFlipMenuButtonSetter([&flipMenu](bool on) { flipMenu.push_back(on); });
    ConfigManager::SetBoolVariable("demoMode", true);
    Press("minimize");
    EXPECT_TRUE(m_podium->GetIsEnabled());
    ConfigManager::SetBoolVariable("demoMode", false);
    Press("minimize");
    EXPECT_FALSE(m_podium->GetIsEnabled());
    EXPECT_FALSE(m_host.arc.IsEnabled());
    EXPECT_FALSE(m_host.shown[m_host.Token(0)]);
    EXPECT_EQ(flipMenu, std::vector<bool>{false});

    const bool single = m_teleprompter->GetSingleScript();
    Press("toggleTeleprompter");
    EXPECT_TRUE(m_teleprompter->GetIsEnabled());
    Press("autoScroll");
    EXPECT_EQ(Button("autoScroll").GetLabelText(), "Auto Scroll ON");
    Press("autoScroll");
    EXPECT_EQ(Button("autoScroll").GetLabelText(), "Auto Scroll OFF");
    Press("toggleFixedPosition");
    EXPECT_TRUE(ConfigManager::GetBoolVariable("toggleFixedLocation"));
    EXPECT_EQ(m_teleprompter->GetSingleScript(), single);

    m_host.head = glm::vec3(1.0f, 2.0f, 1.5f);
    Press("resetPosition");
    ZvTest::ExpectNear(m_podium->GetPodiumHandle()->GetPosition(), glm::vec3(1.0f, 2.5f, 1.35f));
    m_host.world = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    m_host.world[2] = glm::vec4(0.0f, -2.0f, 0.0f, 0.0f);
    Press("resetTeleprompterPosition");
    ZvTest::ExpectNear(m_teleprompter->GetPosition(), glm::vec3(1.0f, 3.0f, 1.5f));
}

// A handle pulled from its rest point moves its object by the pull times the frame
// time and shows the pull as a line.
TEST_F(PodiumTest, TheTeleprompterHandleWorksLikeAJoystick)
{
    m_teleprompter->SetIsEnabled(true);
    m_teleprompter->SetPosition(glm::vec3(0.0f, 2.0f, 1.5f));
    m_podium->Update(0.1f);
    InteractiveObject& handle = *m_podium->GetTeleprompterHandle();
    const glm::vec3 rest = m_podium->ArcPoint(75.0f, 0.6f, 0.1f);
    ZvTest::ExpectNear(handle.GetPosition(), rest);

    handle.m_grabbed = true;
    handle.m_position = rest + glm::vec3(0.2f, 0.0f, -0.1f);
    m_podium->Update(0.5f);
    ZvTest::ExpectNear(m_teleprompter->GetPosition(), glm::vec3(0.1f, 2.0f, 1.45f));
    ZvTest::ExpectNear(handle.GetPosition(), rest + glm::vec3(0.2f, 0.0f, -0.1f));
}

// Every shown model button adds one instance and one colour per part; the reset
// button is a sphere of its own. The draw runs with them.
TEST_F(PodiumTest, ButtonsDrawAsInstancesOfTheSharedModel)
{
    ConfigManager::SetBoolVariable("toggleFixedLocation", true);
    m_podium->Update(0.1f);
    SceneNode* model = m_podium->GetButtonModel();
    ASSERT_NE(model, nullptr);
    size_t modelButtons = 0;
    for (const auto& [name, button] : m_podium->GetButtons())
        modelButtons += button->GetIsVisible() && button->GetUseModel() ? 1 : 0;
    EXPECT_TRUE(Button("resetPosition").GetIsVisible());
    EXPECT_EQ(model->GetLocalMatrices().size(), modelButtons);
    for (const char* part : {"Sphere", "Cylinder", "Cylinder.001"})
        EXPECT_EQ(model->FindChild(part)->GetProxies().front().GetColors().size(), modelButtons) << part;
    ZvTest::ExpectNear(glm::vec3(model->GetLocalMatrices().front()[3]), Button("prevSlide").GetObject()->GetPosition());

    RenderQueue queue;
    m_host.camera.SetMatrices(glm::lookAt(glm::vec3(0.0f, -1.0f, 1.6f), m_podium->GetPosition(), glm::vec3(0, 0, 1)),
                              glm::perspective(1.0f, 1.0f, 0.1f, 100.0f));
    m_podium->NonGUIDraw(queue);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    m_podium->Update(0.1f);
    EXPECT_EQ(model->GetLocalMatrices().size(), modelButtons) << "each frame starts afresh";
}

// The strip Core does not hold is the podium's to delete.
TEST_F(PodiumTest, ThePodiumDeletesTheStripCoreDoesNotHold)
{
    m_podium.reset();
    EXPECT_EQ(m_host.deleted, std::vector<Preview*>{m_host.Token(1)});
    m_host.deleted.clear();
    m_podium = std::make_unique<Podium>(m_host);
    m_podium->SetMode(Podium::kViewerMode);
    m_podium.reset();
    EXPECT_EQ(m_host.deleted, std::vector<Preview*>{m_host.Token(0)});
}
// The studio camera's handle pulls the camera like the page's, and only in the
// recorder's mode; the switch turns the camera off.
TEST_F(PodiumTest, TheStudioCameraHandleWorksOnlyInTheRecordersMode)
{
    ZvTest::FakeStudioHost cameraHost;
    DroneCamera camera(cameraHost, m_host.images, *m_teleprompter);
    m_host.drone = &camera;
    camera.SetDroneEnabled(true);
    camera.SetDronePosition(glm::vec3(0.0f, 3.0f, 1.5f));
    m_podium->Update(0.1f);
    InteractiveObject& handle = *m_podium->GetCameraHandle();
    const glm::vec3 rest = m_podium->ArcPoint(90.0f, 0.6f, 0.1f);
    EXPECT_TRUE(handle.m_enabled);
    ZvTest::ExpectNear(handle.GetPosition(), rest);

    handle.m_grabbed = true;
    handle.m_position = rest + glm::vec3(0.0f, 0.4f, 0.0f);
    m_podium->Update(0.5f);
    ZvTest::ExpectNear(camera.GetDronePosition(), glm::vec3(0.0f, 3.2f, 1.5f));
    handle.m_grabbed = false;

    m_podium->SetMode(Podium::kViewerMode);
    handle.m_position = glm::vec3(5.0f);
    m_podium->Update(0.1f);
    EXPECT_FALSE(handle.m_enabled);
    EXPECT_EQ(handle.GetPosition(), glm::vec3(5.0f)) << "not placed in the viewer's mode";

    m_podium->SetMode(Podium::kRecorderMode);
    m_podium->Update(0.1f);
    Press("toggleDroneCamera");
    EXPECT_FALSE(camera.GetIsDroneEnabled());
    m_host.drone = nullptr;
}
} // namespace
