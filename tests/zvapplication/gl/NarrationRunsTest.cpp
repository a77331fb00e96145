#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "inworld/DroneCamera.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Two runs of the application, one after the other, in the same home folder: what
// the first saves, the second finds. The session client keeps the transports the
// application gives it.
class NarrationRuns : public ZvTest::GLTest
{
protected:
    std::unique_ptr<zvApplication> Start()
    {
        ZvTest::LogCapture quiet;
        auto app = std::make_unique<zvApplication>();
        app->SetupFileSystem();
        app->SetHasGlfw(true);
        EXPECT_EQ(app->Init(), 0);
        return app;
    }

    static void Stop(std::unique_ptr<zvApplication>& app)
    {
        TaskManager::GetInstance().WaitUntilIdle();
        app->Update(0.016f);
        app->Free();
        app.reset();
    }

    // Frames of dt until the condition holds or 20 s have passed.
    static bool UpdateUntil(zvApplication& app, float dt, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            TaskManager::GetInstance().WaitUntilIdle();
            app.Update(dt);
        }
        return done();
    }

    ZvTest::StartupTestEnvironment m_environment;
};
} // namespace

TEST_F(NarrationRuns, ANarrationRecordedInOneRunRebuildsItsPlacementInTheNext)
{
    const boost::filesystem::path project = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "brain");
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(0.75f, -0.5f, 1.25f));
    glm::vec3 viewer(0.0f);
    {
        std::unique_ptr<zvApplication> app = Start();
        Core& core = *app->GetCore();
        ASSERT_TRUE(app->OpenProjectByPath(project.string()));
        ASSERT_TRUE(UpdateUntil(*app, 0.016f, [&] { return core.GetProject() != nullptr; }));
        core.GetVRWorldTransform()->SetPosition(glm::vec3(1.0f, 2.0f, 0.5f));
        core.GetVRWorldTransform()->UpdateTransition(10.0f);
        viewer = core.GetVRWorldTransform()->GetHeadPosition();

        NarrationPlayer& player = *core.GetNarrationPlayer();
        player.RecordWithCountdown("Lesson");
        for (int frame = 0; frame < 12; ++frame)
            app->Update(0.25f);
        // The client opened its own transports: the recording runs.
        ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
        ASSERT_EQ(core.GetMultiplayerClient()->GetState(), MultiplayerClient::Recording);
        for (int frame = 0; frame < 8; ++frame)
            app->Update(0.125f);

        // The presenter moves the project as the desktop controller does.
        BaseProject& open = *core.GetProject();
        open.GetTransformation()->SetVolumeTransform(moved);
        open.SetIsTransformationDirty(true);
        const glm::mat4 recorded = open.GetTransformation()->GetVolumeTransform();
        for (int frame = 0; frame < 8; ++frame)
            app->Update(0.125f);
        ASSERT_TRUE(player.StopRecording());
        player.SaveRecording();
        EXPECT_EQ(core.GetMultiplayerClient()->GetState(), MultiplayerClient::Idle);
        Stop(app);
        ASSERT_EQ(recorded, moved);
    }

    std::unique_ptr<zvApplication> app = Start();
    Core& core = *app->GetCore();
    ASSERT_EQ(core.GetProject(), nullptr);
    NarrationPlayer& player = *core.GetNarrationPlayer();
    EXPECT_EQ(player.GetRecordingNames(), std::vector<std::string>{"Lesson"});
    EXPECT_EQ(player.GetRecordingRequiredProjects("Lesson"), std::vector<std::string>{"brain"});
    EXPECT_EQ(player.GetRecordingDurationSeconds("Lesson"), 2);
    ASSERT_TRUE(player.Play("Lesson"));

    // The narration opens the project from the library, then moves it where the
    // presenter put it.
    ASSERT_TRUE(UpdateUntil(*app, 0.016f, [&] { return core.GetProject() != nullptr; }));
    EXPECT_EQ(core.GetProject()->GetProjectName(), "brain");
    // The viewer stands where the presenter stood.
    ASSERT_TRUE(UpdateUntil(*app, 0.016f, [&] { return player.GetHasAppliedViewerPosition(); }));
    EXPECT_EQ(player.GetLastViewerPosition(), viewer);
    EXPECT_EQ(core.GetVRWorldTransform()->GetHeadPosition(), viewer);
    ASSERT_TRUE(UpdateUntil(*app, 0.1f, [&] { return player.GetState() == NarrationPlayer::Idle; }));
    EXPECT_EQ(core.GetProject()->GetTransformation()->GetVolumeTransform(), moved);
    Stop(app);
}

// The narrator's head goes into the recording with every frame: a narration that
// restores its state puts the viewer where the narrator's head was, looking where
// it looked, in the first person.
TEST_F(NarrationRuns, ARestoredNarrationPutsTheViewerAtTheNarratorsHead)
{
    glm::vec3 head(0.0f);
    glm::vec3 look(0.0f);
    {
        std::unique_ptr<zvApplication> app = Start();
        app->SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
        Core& core = *app->GetCore();
        TQ::VRWorldTransform& world = *core.GetVRWorldTransform();
        world.SetPosition(glm::vec3(1.0f, 2.0f, 0.5f));
        world.SetRotation(0.6f);
        const auto frame = [&app](float dt) {
            app->Update(dt);
            app->DrawAll();
        };
        NarrationPlayer& player = *core.GetNarrationPlayer();
        player.RecordWithCountdown("Lesson");
        for (int i = 0; i < 12; ++i)
            frame(0.25f);
        ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
        for (int i = 0; i < 8; ++i)
            frame(0.125f);
        head = world.GetHeadPosition();
        look = -glm::vec3(world.GetWorldMatrix()[2]);
        ASSERT_TRUE(player.StopRecording());
        player.SaveRecording();
        Stop(app);
    }

    std::unique_ptr<zvApplication> app = Start();
    app->SetScreenViewportSize({kWindowSize, kWindowSize, kWindowSize, kWindowSize});
    Core& core = *app->GetCore();
    NarrationPlayer& player = *core.GetNarrationPlayer();
    ASSERT_TRUE(player.RestoreState("Lesson"));
    ASSERT_TRUE(UpdateUntil(*app, 0.016f, [&] { return player.GetState() == NarrationPlayer::Idle; }));
    const glm::vec3 viewer = core.GetVRWorldTransform()->GetHeadPosition();
    EXPECT_NEAR(glm::distance(viewer, head), 0.0f, 1e-4f);
    const glm::vec3 direction = core.GetCamera()->GetDirection();
    ASSERT_TRUE(std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z));
    EXPECT_NEAR(glm::distance(direction, glm::normalize(look)), 0.0f, 1e-4f);
    EXPECT_FALSE(core.GetDroneCamera()->GetIsDroneEnabled()) << "seen in the first person";
    Stop(app);
}

