#include "vrselector/VRSelector.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "platform/processes/ProcessControl.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "vrselector/VRSelectorCaption.h"
#include "vrselector/gl/SelectorFakes.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

namespace
{
using ZvTest::FakeHeadset;

// Records the programs it is asked to stop, in place of stopping them.
struct RecordingProcessControl : TQ::Platform::ProcessControl
{
    int StopProcessesByName(const std::string& name) override
    {
        names.push_back(name);
        return 0;
    }
    bool EndFirstProcessByName(const std::string& name) override
    {
        names.push_back(name);
        return false;
    }
    std::vector<std::string> names;
};

class VRSelectorTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        WindowedApplicationTest::SetUp();
        m_selector = m_core->GetVRSelector();
        ASSERT_NE(m_selector, nullptr);
        m_selector->SetServices(m_services.All());
        m_selector->SetHeadsetFactory(m_factory);
        TQ::Platform::ProcessControl::Set(m_processes);
    }

    void TearDown() override
    {
        TQ::Platform::ProcessControl::Set(nullptr);
        WindowedApplicationTest::TearDown();
    }

    // Reaches a state with runtimes that start, then leaves them as they were.
    void Reach(int state)
    {
        const bool oculus = m_factory->oculusReady, openVR = m_factory->openVRReady;
        m_factory->oculusReady = m_factory->openVRReady = true;
        ZvTest::LogCapture quiet;
        if (state != VRSelector::Desktop)
            m_selector->TrySetState(state);
        else
            m_selector->TrySetState(VRSelector::Desktop);
        m_factory->oculusReady = oculus;
        m_factory->openVRReady = openVR;
        ASSERT_EQ(m_selector->GetCurrentState(), state);
    }

    void Tick(float dt, int times = 1)
    {
        const TQ::ScreenBufferSizes sizes{kWindowSize, kWindowSize, kWindowSize, kWindowSize};
        for (int i = 0; i < times; ++i)
            m_selector->Update(sizes, glm::vec2(1.0f), dt);
    }

    bool OnHeadset() const { return dynamic_cast<FakeHeadset*>(m_selector->GetVR().get()) != nullptr; }

    GUIElement* Element(const char* name) const
    {
        return m_selector->GetPanel() ? m_selector->GetPanel()->FindChild(name) : nullptr;
    }

    static glm::vec4 AsSet(const glm::vec4& srgb)
    {
        RenderProxy reference;
        reference.SetColor(srgb);
        return reference.GetColor();
    }

    VRSelector* m_selector = nullptr;
    ZvTest::FakeSelectorServices m_services;
    std::shared_ptr<ZvTest::FakeHeadsetFactory> m_factory = std::make_shared<ZvTest::FakeHeadsetFactory>();
    std::shared_ptr<RecordingProcessControl> m_processes = std::make_shared<RecordingProcessControl>();
};
} // namespace

TEST_F(VRSelectorTest, ThePanelDocumentHasEveryElementAndIcon)
{
    ASSERT_NE(m_selector->GetPanel(), nullptr);
    for (const char* name : {"Promt", "vr_enable", "vr_oculus", "vr_vive", "catalogue", "fullscreen_hover", "mic_hover",
                             "split_hover", "split_eye", "fullscreen", "muteButton2D"})
        EXPECT_NE(Element(name), nullptr) << name;
    EXPECT_NE(dynamic_cast<GUILabel*>(Element("Promt")), nullptr);
    for (const char* icon : {"vr_icon_on.pvr", "vr_icon_off.pvr", "vr_icon_notselected.pvr"})
        EXPECT_TRUE(TextureManager::GetInstance().HasTexture(icon)) << icon;
    // The desktop device until someone switches.
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Desktop);
    EXPECT_FALSE(OnHeadset());
}

TEST_F(VRSelectorTest, SwitchingFromEveryStateToEveryStateWithRuntimesThereOrNot)
{
    struct Expected
    {
        int state;
        const char* message;
        bool red;
        bool headset;
    };
    for (const bool ready : {false, true})
        for (int from = 0; from <= 3; ++from)
            for (int to = 0; to <= 3; ++to)
            {
                Reach(from);
                m_factory->oculusReady = m_factory->openVRReady = ready;
                Expected expected{to, "", false, to >= 2};
                if (to == 1)
                    expected = {1, "Select VR device:", false, false};
                else if (to == 2 && !ready)
                    expected = {1, "No oculus detected", true, false};
                else if (to == 3 && !ready)
                    expected = {1, "No HMD detected", true, false};

                std::string error;
                bool result;
                {
                    ZvTest::LogCapture quiet;
                    result = m_selector->TrySetState(to, error);
                }
                const std::string label = "ready " + std::to_string(ready) + ", " + std::to_string(from) + " -> " +
                                          std::to_string(to);
                EXPECT_EQ(result, expected.state == to) << label;
                EXPECT_EQ(m_selector->GetCurrentState(), expected.state) << label;
                EXPECT_EQ(m_selector->GetMessage(), expected.message) << label;
                EXPECT_EQ(m_selector->GetMessageColor(), expected.red ? VRSelector::kErrorRed : VRSelector::kWhite)
                    << label;
                EXPECT_EQ(OnHeadset(), expected.headset) << label;
                EXPECT_EQ(m_selector->ShouldUseVirtualDisplay(), expected.headset) << label;
                EXPECT_EQ(m_selector->ShouldUseHeadTrackedPointer(), expected.state == 2) << label;
                // Only OpenVR explains a failure.
                EXPECT_EQ(error, to == 3 && !ready ? "Hmd Not Found (108)" : "") << label;
                auto* label_ = dynamic_cast<GUILabel*>(Element("Promt"));
                ASSERT_NE(label_, nullptr);
                EXPECT_EQ(label_->GetText(), expected.message) << label;
            }
}

TEST_F(VRSelectorTest, EnteringAHeadsetPreparesItAndLeavingTurnsTheStudioCameraOff)
{
    ConfigManager::SetBoolVariable("splitEyeDisplay", true);
    ConfigManager::SetStringVariable("defaultAudioInput", "Desk Microphone");
    ConfigManager::SetStringVariable("defaultAudioOutput", "Missing Speakers");
    m_services.introPlaying = true;
    Reach(VRSelector::OpenVR);
    const std::shared_ptr<FakeHeadset> headset = m_factory->lastOpenVR;
    EXPECT_EQ(headset->renderTargets, 1);
    EXPECT_TRUE(headset->GetSplitEyeDisplay());
    EXPECT_FALSE(m_services.introPlaying);
    // A device that is present is chosen, one that is not is left alone.
    EXPECT_EQ(m_services.inputs, std::vector<std::string>{"Desk Microphone"});
    EXPECT_TRUE(m_services.outputs.empty());

    m_services.drone = true;
    const int resets = m_services.cameraResets;
    Reach(VRSelector::Desktop);
    EXPECT_FALSE(m_services.drone);
    EXPECT_EQ(m_services.cameraResets, resets + 1);
    // The headset's device is gone with the state.
    EXPECT_EQ(headset.use_count(), 2);
    m_factory->lastOpenVR.reset();
    EXPECT_EQ(headset.use_count(), 1);
    ConfigManager::ResetVariable("splitEyeDisplay");
    ConfigManager::ResetVariable("defaultAudioInput");
    ConfigManager::ResetVariable("defaultAudioOutput");
}

TEST_F(VRSelectorTest, ThePanelShowsTheState)
{
    ConfigManager::SetBoolVariable("splitEyeDisplay", true);
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("AccentBrightSolid");
    const glm::vec4 white = GUILoader::GetInstance().GetColorVariable("White");
    const glm::vec4 button = GUILoader::GetInstance().GetColorVariable("Button");
    const glm::vec4 faint(1.0f, 1.0f, 1.0f, 0.39f), dim(0.3f, 0.3f, 0.3f, 0.1f);
    struct Case
    {
        int state;
        bool runtimesActive;
        glm::vec4 enable, oculus, vive;
        const char* icon;
    };
    const Case cases[] = {
        {0, false, faint, dim, dim, "vr_icon_off.pvr"},
        {1, true, accent, button, button, "vr_icon_notselected.pvr"},
        {2, false, accent, accent, dim, "vr_icon_on.pvr"},
        {3, false, accent, dim, accent, "vr_icon_on.pvr"},
    };
    for (const Case& c : cases)
    {
        Reach(c.state);
        auto* oculus = dynamic_cast<GUIWidget*>(Element("vr_oculus"));
        auto* vive = dynamic_cast<GUIWidget*>(Element("vr_vive"));
        auto* split = dynamic_cast<GUIWidget*>(Element("split_eye"));
        GUIElement* enable = Element("vr_enable");
        ASSERT_TRUE(oculus && vive && split && enable);
        EXPECT_EQ(oculus->IsActive(), c.runtimesActive) << c.state;
        EXPECT_EQ(vive->IsActive(), c.runtimesActive) << c.state;
        EXPECT_EQ(enable->GetProxy().GetColor(), AsSet(c.enable)) << c.state;
        EXPECT_EQ(oculus->GetProxy().GetColor(), AsSet(c.oculus)) << c.state;
        EXPECT_EQ(vive->GetProxy().GetColor(), AsSet(c.vive)) << c.state;
        const auto& textures = enable->GetProxy().GetMaterialInstance()->GetTextures();
        ASSERT_FALSE(textures.empty());
        EXPECT_EQ(textures[0], TextureManager::GetInstance().GetTexture(c.icon, false)) << c.state;
        const bool headset = c.state >= 2;
        EXPECT_EQ(split->IsActive(), headset) << c.state;
        EXPECT_EQ(split->IsChecked(), headset) << c.state;
        EXPECT_EQ(split->GetProxy().GetColor(), AsSet(headset ? white : dim)) << c.state;
    }
    ConfigManager::ResetVariable("splitEyeDisplay");
}

TEST_F(VRSelectorTest, RuntimeButtonsActOnlyWhileChoosing)
{
    m_factory->oculusReady = m_factory->openVRReady = true;
    TQ::BasicEvents::GUIAction action;
    action.action = "vr_oculus";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Desktop);
    EXPECT_EQ(m_factory->created, 0);

    action.action = "vr_enable";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Choose);
    {
        ZvTest::LogCapture quiet;
        action.action = "vr_vive";
        m_selector->EventReceiver_OnEvent(action);
        EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
        action.action = "vr_oculus";
        m_selector->EventReceiver_OnEvent(action);
        EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Oculus);
    }
    // The wristwatch learns each headset's controllers.
    EXPECT_EQ(m_services.watchHardware, (std::vector<TQ::VR::ControllerHardware>{TQ::VR::Vive, TQ::VR::Oculus}));

    // A high-quality key-frame video keeps the device as it is.
    m_services.capturing = true;
    ConfigManager::SetBoolVariable("useHighDataQuality", true);
    action.action = "vr_enable";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Oculus);
    ConfigManager::ResetVariable("useHighDataQuality");
    m_services.capturing = false;
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Desktop);
}

TEST_F(VRSelectorTest, AutoBindRetriesOpenVRAndReportsEachAttempt)
{
    struct Case
    {
        bool local;
        float period;
    };
    for (const Case& c : {Case{false, 20.0f}, Case{true, 3.0f}})
    {
        m_services.errorMessages.clear();
        m_selector->SetAutoBindSteamVR(!c.local);
        m_selector->SetAutoBindSteamVRLocal(c.local);
        const int created = m_factory->created;
        ZvTest::LogCapture quiet;
        // Half-second steps: the attempt comes when the timer reaches the period.
        Tick(0.5f, static_cast<int>(c.period * 2.0f) - 1);
        EXPECT_EQ(m_factory->created, created) << c.period;
        Tick(0.5f);
        EXPECT_EQ(m_factory->created, created + 1) << c.period;
        EXPECT_EQ(m_selector->GetMessage(), "No HMD detected");
        Tick(0.5f, static_cast<int>(c.period * 2.0f));
        EXPECT_EQ(m_factory->created, created + 2) << c.period;
        // The status tick has texts of its own.
        EXPECT_EQ(std::count(m_services.errorMessages.begin(), m_services.errorMessages.end(), "Hmd Not Found (108)"),
                  2)
            << c.period;

        // Bound: the attempts stop and the last report is empty.
        m_factory->openVRReady = true;
        Tick(0.5f, static_cast<int>(c.period * 2.0f));
        EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
        EXPECT_EQ(m_services.errorMessages.back(), "");
        const int bound = m_factory->created;
        Tick(0.5f, static_cast<int>(c.period * 4.0f));
        EXPECT_EQ(m_factory->created, bound);
        m_factory->openVRReady = false;
        m_selector->SetAutoBindSteamVR(false);
        m_selector->SetAutoBindSteamVRLocal(false);
        Reach(VRSelector::Desktop);
    }
    TaskManager::GetInstance().RunMainThreadJobs();
}

TEST_F(VRSelectorTest, TheStatusTickStopsTheMonitorFirstAndThenReportsReadyActiveOrStale)
{
    ZvTest::LogCapture quiet;
    m_selector->SetAutoBindSteamVR(true);
    Tick(5.0f, 6);
    EXPECT_TRUE(m_processes->names.empty());
    Tick(5.0f);
    // 35 s: the monitor goes, by its name only, and the address is sent.
    EXPECT_EQ(m_processes->names, std::vector<std::string>{"vrmonitor"});
    EXPECT_EQ(m_services.addressesSent, 1);
    EXPECT_TRUE(m_services.statuses.empty());
    EXPECT_NE(std::find(m_services.errorMessages.begin(), m_services.errorMessages.end(), "task kill vrmonitor.exe"),
              m_services.errorMessages.end());
    Tick(5.0f, 7);
    EXPECT_EQ(m_services.statuses, std::vector<ISelectorConcierge::Status>{ISelectorConcierge::Ready});
    EXPECT_EQ(m_processes->names.size(), 1u);

    // Bound to a headset nobody wears: active until 1200 s have passed.
    m_factory->openVRReady = true;
    Tick(5.0f, 4);
    ASSERT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
    const std::shared_ptr<FakeHeadset> headset = m_factory->lastOpenVR;
    m_services.statuses.clear();
    Tick(5.0f, 7);
    EXPECT_EQ(m_services.statuses.back(), ISelectorConcierge::Active);
    Tick(5.0f, 240);
    EXPECT_EQ(m_services.statuses.back(), ISelectorConcierge::Stale);

    // The user's return leaves it stale; only the next removal starts afresh.
    headset->userPresent = true;
    Tick(5.0f, 7);
    EXPECT_EQ(m_services.statuses.back(), ISelectorConcierge::Stale);
    headset->userPresent = false;
    headset->userPresentPrevious = true;
    Tick(1.0f);
    EXPECT_FLOAT_EQ(m_selector->GetIdleTime(), 1.0f);
    EXPECT_EQ(m_services.resetKeys, std::vector<std::string>{""});
    headset->userPresentPrevious = false;
    Tick(5.0f, 7);
    EXPECT_EQ(m_services.statuses.back(), ISelectorConcierge::Active);
}

TEST_F(VRSelectorTest, TheVrOffTimerLeavesVrOnce)
{
    Reach(VRSelector::OpenVR);
    m_selector->SetVrOffTimer(5.0f);
    Tick(1.0f, 4);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
    {
        ZvTest::LogCapture quiet;
        Tick(1.0f);
    }
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::Desktop);
    Reach(VRSelector::OpenVR);
    Tick(1.0f, 10);
    EXPECT_EQ(m_selector->GetCurrentState(), VRSelector::OpenVR);
}

TEST_F(VRSelectorTest, AScreenshotWithoutAProjectIsAPngInThePicturesFolder)
{
    TQ::BasicEvents::GUIAction action;
    action.action = "catalogue";
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_services.captures, (std::vector<std::pair<int, int>>{{2560, 1440}}));
    EXPECT_EQ(m_selector->GetMessage(), "Saving image...");
    EXPECT_EQ(m_selector->GetMessageColor(), VRSelector::kWhite);
    TaskManager::GetInstance().WaitUntilIdle();

    // The engine keeps its files in a folder of its own there.
    const boost::filesystem::path pictures = m_environment.Dir().Path() / "home" / "Pictures" / "Zovista";
    std::vector<std::string> names;
    if (boost::filesystem::is_directory(pictures))
        for (const auto& entry : boost::filesystem::directory_iterator(pictures))
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)"))) << names[0];

    // The message lasts two seconds of frames.
    Tick(0.25f, 7);
    EXPECT_EQ(m_selector->GetMessage(), "Saving image...");
    Tick(0.25f);
    EXPECT_EQ(m_selector->GetMessage(), "");

    // In a headset the camera tool takes pictures.
    for (int state : {2, 3})
    {
        Reach(state);
        m_selector->EventReceiver_OnEvent(action);
        EXPECT_EQ(m_selector->GetMessage(), "Use VR camera tool");
        EXPECT_EQ(m_selector->GetMessageColor(), VRSelector::kErrorRed);
    }
    EXPECT_EQ(m_services.captures.size(), 1u);
}

// Without a capture manager the button still says it saves the image; the log says
// why no picture comes.
TEST_F(VRSelectorTest, AScreenshotWithoutACaptureManagerIsLogged)
{
    VRSelectorServices services = m_services.All();
    services.capture = nullptr;
    m_selector->SetServices(services);
    TQ::BasicEvents::GUIAction action;
    action.action = "catalogue";
    ZvTest::LogCapture log;
    m_selector->EventReceiver_OnEvent(action);
    EXPECT_EQ(m_selector->GetMessage(), "Saving image...");
    EXPECT_EQ(m_selector->GetMessageColor(), VRSelector::kWhite);
    EXPECT_TRUE(log.Contains("No screenshot taken: there is no capture manager")) << log.Text();
}

// The caption names a project that opens after the intro as it names one opened
// with it: it starts afresh and fades out as before.
TEST_F(VRSelectorTest, AProjectThatOpensShowsItsCaptionAfresh)
{
    Tick(5.0f);
    EXPECT_EQ(VRSelectorCaption::Alpha(m_selector->GetCaptionFadeTime()), 0);

    const auto path = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "tiny");
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(m_app.OpenProjectByPath(path.string()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
            m_app.Update(0.016f);
        ASSERT_NE(m_core->GetCurrentProject(), nullptr);
    }
    Tick(0.5f);
    EXPECT_GT(VRSelectorCaption::Alpha(m_selector->GetCaptionFadeTime()), 0) << "the new project's name shows";
    Tick(2.0f);
    EXPECT_EQ(VRSelectorCaption::Alpha(m_selector->GetCaptionFadeTime()), 0) << "and fades as before";
}
