#include "WindowedApplication.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "projectfileio/Project.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::BasicEvents::OnKeyEvent;
using TQ::BasicEvents::OnMouseButtonEvent;
using TQ::BasicEvents::OnMouseMoveEvent;

// The application as a person drives it from the desktop: keys through its key
// handler, panel buttons through the GUI actions their clicks send.
class DesktopFlowsTest : public ZvTest::WindowedApplicationTest
{
protected:
    VoxelProject* OpenTinyProject() { return ZvTest::OpenTinyProject(m_app, m_environment.Dir().Path()); }

    void Tap(int key)
    {
        m_app.OnKeyPressed(OnKeyEvent{key, 0, TQ::BasicEvents::KeyPressed});
        m_app.OnKeyPressed(OnKeyEvent{key, 0, TQ::BasicEvents::KeyReleased});
    }

    // A panel button's click as it reaches the receivers.
    void Click(const std::string& action)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = action;
        m_core->GetEventManager()->SendEvent(event);
    }

    // One frame into the window; the share of its pixels that are not black.
    double LitShareOfAFrame()
    {
        m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        m_app.Update(0.016f);
        m_app.DrawAll();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWindowSize, kWindowSize);
        size_t lit = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8)
                ++lit;
        return double(lit) / double(kWindowSize * kWindowSize);
    }
};

// "Exit project", then "Exit" in its prompt, with the menus open: the room and the
// project list stand in the window, not a black frame (the anti-aliasing pass left
// the eye's image unread once no project rebound its framebuffer).
TEST_F(DesktopFlowsTest, ExitingTheProjectShowsTheRoomAndTheProjectList)
{
    ASSERT_NE(OpenTinyProject(), nullptr);
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    ASSERT_NE(menus, nullptr);
    menus->ToggleMenusOpen();
    for (int frame = 0; frame < 3; ++frame)
        LitShareOfAFrame();
    ASSERT_TRUE(menus->AreMenusOpen());

    {
        // The panels' buttons are the machine's to handle: the menu state under them
        // takes them for no unknown event.
        ZvTest::LogCapture log;
        Click("lock_menu_position");
        Click("lock_menu_position");
        Click("exit_project");
        LitShareOfAFrame();
        Click("promptOption2");
        LitShareOfAFrame();
        EXPECT_FALSE(log.Contains("Unknown event")) << log.Text();
    }
    EXPECT_EQ(m_core->GetCurrentProject(), nullptr);
    ASSERT_NE(menus->GetTopState(), nullptr);
    EXPECT_EQ(menus->GetTopState()->GetType(), MenuStateMachine::kMainMenuType);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_GT(LitShareOfAFrame(), 0.5) << "frame " << frame;

    // Closed again, the menus leave the room in view.
    menus->ToggleMenusOpen();
    EXPECT_GT(LitShareOfAFrame(), 0.5);
}

// "Save & Exit" of a project whose settings cannot be written into its database: the
// user is told, the log names the project, and the project stays open.
TEST_F(DesktopFlowsTest, SaveAndExitThatCannotWriteTheSettingsKeepsTheProjectOpen)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    menus->ToggleMenusOpen();
    LitShareOfAFrame();

    // The database takes a record that fills its write buffer; with its folder gone,
    // it has nowhere to put the next write.
    ProjectIO::DBAccessor db = project->GetProjectFile().GetDBAccessor();
    ASSERT_TRUE(db.WriteString("filler", std::string(size_t(6) << 20, 'x')));
    const boost::filesystem::path folder = db.GetPath();
    boost::filesystem::remove_all(folder);
    std::ofstream(folder.string()) << "in the way";

    ZvTest::LogCapture log;
    Click("exit_project");
    LitShareOfAFrame();
    Click("promptOption3");
    LitShareOfAFrame();
    const auto* title =
        dynamic_cast<const GUILabel*>(menus->GetViewPanel(MenuStateMachine::kPromptView)->FindChild("promptTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "The settings could not be saved");
    EXPECT_TRUE(log.Contains("E: The settings of the project \"tiny\" could not be saved.")) << log.Text();
    EXPECT_EQ(m_core->GetCurrentProject(), project);
    ASSERT_NE(menus->GetTopState(), nullptr);
    EXPECT_NE(menus->GetTopState()->GetType(), MenuStateMachine::kMainMenuType);

    // The project closes without its metadata folder.
    boost::filesystem::remove(folder);
}

// Looking around with the right button and flying with W move the viewer; Backspace
// puts the viewer back where the room starts, as well as the project.
TEST_F(DesktopFlowsTest, BackspacePutsTheViewerBack)
{
    ASSERT_NE(OpenTinyProject(), nullptr);
    TQ::Camera* camera = m_core->GetCamera();
    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(world, nullptr);
    Tap(TQ::BasicEvents::KeyBackspace);
    m_app.Update(0.016f);
    const glm::vec3 startDirection = camera->GetDirection();
    const glm::vec3 startPosition = world->GetPosition();
    EXPECT_NEAR(glm::distance(startDirection, glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(startPosition, glm::vec3(0.0f, -1.5f, 1.5f)), 0.0f, 1e-4f);

    m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{800, 600, 800, 600});
    m_app.OnMouseMove(OnMouseMoveEvent{400.0f, 300.0f, 800, 600});
    m_app.OnMousePressed(OnMouseButtonEvent{TQ::BasicEvents::MouseRight, TQ::BasicEvents::ButtonPressed});
    for (int step = 1; step <= 10; ++step)
    {
        m_app.OnMouseMove(OnMouseMoveEvent{400.0f + 20.0f * step, 300.0f + 5.0f * step, 800, 600});
        m_app.Update(0.016f);
    }
    m_app.OnMousePressed(OnMouseButtonEvent{TQ::BasicEvents::MouseRight, TQ::BasicEvents::ButtonReleased});
    m_app.OnKeyPressed(OnKeyEvent{TQ::BasicEvents::KeyW, 0, TQ::BasicEvents::KeyPressed});
    for (int frame = 0; frame < 20; ++frame)
        m_app.Update(0.016f);
    m_app.OnKeyPressed(OnKeyEvent{TQ::BasicEvents::KeyW, 0, TQ::BasicEvents::KeyReleased});
    m_app.Update(0.016f);
    ASSERT_GT(glm::distance(camera->GetDirection(), startDirection), 0.05f) << "the drag turned the view";
    ASSERT_GT(glm::distance(world->GetPosition(), startPosition), 0.05f) << "W flew the viewer";

    Tap(TQ::BasicEvents::KeyBackspace);
    m_app.Update(0.016f);
    EXPECT_NEAR(glm::distance(camera->GetDirection(), startDirection), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(world->GetPosition(), startPosition), 0.0f, 1e-4f);
    EXPECT_NEAR(world->GetRotation(), 0.0f, 1e-5f);
}

// Backspace ends a playing intro fly-through and puts the viewer back, also before
// any project is open.
TEST_F(DesktopFlowsTest, BackspaceEndsTheIntroWithAndWithoutAProject)
{
    KeyFrameManager* keyFrames = m_core->GetKeyFrameManager();
    TQ::Camera* camera = m_core->GetCamera();
    TQ::VRWorldTransform* world = m_core->GetVRWorldTransform();
    ASSERT_NE(keyFrames, nullptr);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(world, nullptr);
    for (const bool withProject : {false, true})
    {
        SCOPED_TRACE(withProject ? "with a project" : "without a project");
        if (withProject)
        {
            ASSERT_NE(OpenTinyProject(), nullptr);
        }
        keyFrames->SetPlayIntroSequence(true);
        world->SetPosition(glm::vec3(3.0f, 2.0f, 1.0f));
        camera->SetDirection(glm::vec3(1.0f, 0.0f, 0.0f));
        Tap(TQ::BasicEvents::KeyBackspace);
        m_app.Update(0.016f);
        EXPECT_FALSE(keyFrames->GetPlayIntroSequence());
        EXPECT_NEAR(glm::distance(camera->GetDirection(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(world->GetPosition(), glm::vec3(0.0f, -1.5f, 1.5f)), 0.0f, 1e-4f);
    }
}

// Backspace puts the current and the attached project back to their placement.
TEST_F(DesktopFlowsTest, BackspacePutsBothProjectsBack)
{
    const auto first = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "first");
    const auto second = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "second");
    ASSERT_TRUE(m_app.OpenProjectByPath(first.string(), second.string()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!m_core->GetCurrentProject() || !m_core->GetAttachedProject()) && std::chrono::steady_clock::now() < end)
        m_app.Update(0.016f);
    ASSERT_NE(m_core->GetCurrentProject(), nullptr);
    ASSERT_NE(m_core->GetAttachedProject(), nullptr);

    Tap(TQ::BasicEvents::KeyBackspace);
    for (VoxelProject* project : {m_core->GetCurrentProject(), m_core->GetAttachedProject()})
    {
        ITransformation* placement = project->GetTransformation();
        const glm::vec3 start = placement->GetTranslation();
        const float scale = placement->GetScale();
        placement->SetTranslation(start + glm::vec3(2.0f, -1.0f, 0.5f));
        placement->SetScale(scale * 3.0f);
        Tap(TQ::BasicEvents::KeyBackspace);
        EXPECT_NEAR(glm::distance(placement->GetTranslation(), start), 0.0f, 1e-5f) << project->GetIsAttached();
        EXPECT_FLOAT_EQ(placement->GetScale(), scale) << project->GetIsAttached();
    }
}
} // namespace

namespace
{
// A host's callback object that counts the configuration changes it hears of.
struct ChangeCounter : IHostCallback
{
    void PerformVoidCallback() override { ++changes; }
    int changes = 0;
};

TEST_F(DesktopFlowsTest, TheOKeyTellsTheHostOfTheChangedSettingUntilTheHostLetsGo)
{
    auto counter = std::make_unique<ChangeCounter>();
    ConfigManager::SetVariableChangedCallback(HostVoidCallback(counter.get()));
    const bool demoMode = ConfigManager::GetBoolVariable("demoMode");
    Tap(TQ::BasicEvents::KeyO);
    EXPECT_EQ(ConfigManager::GetBoolVariable("demoMode"), !demoMode);
    EXPECT_EQ(counter->changes, 1);
    // The host dropped its object while the store still held it: nothing is called.
    counter.reset();
    Tap(TQ::BasicEvents::KeyO);
    EXPECT_EQ(ConfigManager::GetBoolVariable("demoMode"), demoMode);
    ConfigManager::SetVariableChangedCallback(HostVoidCallback(nullptr));
}
} // namespace

// A key-frame video follows its keys alone: W held while one is captured, or about to
// start, leaves the viewer where the same frames without the key leave it; otherwise
// W flies the viewer.
TEST_F(DesktopFlowsTest, AKeyHeldDuringAKeyFrameCaptureDoesNotFlyTheViewer)
{
    ASSERT_NE(OpenTinyProject(), nullptr);
    TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
    KeyFrameManager& keyFrames = *m_core->GetKeyFrameManager();
    m_app.Update(0.016f);
    struct Case
    {
        bool capturing;
        bool aboutToStart;
        bool flies;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "capturing " << c.capturing << ", about to start " << c.aboutToStart);
        const auto run = [&](bool withW) {
            world.StopTransitions();
            world.SetPosition(glm::vec3(0.0f, -1.5f, 1.5f));
            keyFrames.SetIsCapturing(c.capturing);
            keyFrames.SetShouldStartCapture(c.aboutToStart);
            if (withW)
                m_app.OnKeyPressed(OnKeyEvent{TQ::BasicEvents::KeyW, 0, TQ::BasicEvents::KeyPressed});
            std::vector<glm::vec3> seen;
            for (int frame = 0; frame < 5; ++frame)
            {
                // The capture's flags hold for every frame of the case.
                keyFrames.SetShouldStartCapture(c.aboutToStart);
                m_app.Update(0.1f);
                seen.push_back(world.GetPosition());
            }
            if (withW)
                m_app.OnKeyPressed(OnKeyEvent{TQ::BasicEvents::KeyW, 0, TQ::BasicEvents::KeyReleased});
            keyFrames.SetShouldStartCapture(false);
            keyFrames.SetIsCapturing(false);
            return seen;
        };
        const std::vector<glm::vec3> without = run(false);
        const std::vector<glm::vec3> with = run(true);
        ASSERT_EQ(with.size(), without.size());
        EXPECT_EQ(glm::distance(with.back(), without.back()) > 0.1f, c.flies);
        if (!c.flies)
        {
            for (size_t frame = 0; frame < with.size(); ++frame)
                EXPECT_LT(glm::distance(with[frame], without[frame]), 1e-5f) << "frame " << frame;
        }
    }
}
