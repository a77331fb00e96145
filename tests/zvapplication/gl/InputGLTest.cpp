#include "zvapplication/zvApplication.h"

#include "../../foundation/meshmanager/SurfaceMeshGeometry.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "desktopscenecontroller/DesktopSceneController.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "menustates/MenuStateMachine.h"
#include "monitorlaser/MonitorLaser.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/StartupTestEnvironment.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using TQ::BasicEvents::OnKeyEvent;
using TQ::BasicEvents::OnMouseButtonEvent;
using TQ::BasicEvents::OnMouseMoveEvent;
using TQ::BasicEvents::OnScrollEvent;

constexpr int kBackspace = 29, kShift = 30, kSpace = 31, kR = 9, kO = 14, kF6 = 49, kF8 = 51, kF9 = 52;

// Records the keys that reach the event manager's receivers.
struct KeyRecorder : TQ::EventReceiver<OnKeyEvent>
{
    void EventReceiver_OnEvent(const OnKeyEvent& event) override { keys.push_back({event.key, event.action}); }
    std::vector<std::pair<int, int>> keys;
};

class InputWithWindow : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_app.SetupFileSystem();
        m_app.SetHasGlfw(true);
        ASSERT_EQ(m_app.Init(), 0);
        m_core = m_app.GetCore();
        m_core->GetEventManager()->AddReceiver<OnKeyEvent>(m_recorder.get());
    }

    void TearDown() override
    {
        if (m_app.GetCore())
        {
            // The recorder leaves the event manager before Core deletes it.
            m_recorder.reset();
            TaskManager::GetInstance().WaitUntilIdle();
            m_app.Update(0.016f);
            m_app.Free();
        }
        GLTest::TearDown();
    }

    VoxelProject* OpenTinyProject() { return ZvTest::OpenTinyProject(m_app, m_environment.Dir().Path()); }

    void Key(int code, int action) { m_app.OnKeyPressed(OnKeyEvent{code, 0, action}); }
    void Tap(int code)
    {
        Key(code, 1);
        Key(code, 2);
    }
    bool Dispatched(int code, int action) const
    {
        for (const auto& key : m_recorder->keys)
            if (key == std::make_pair(code, action))
                return true;
        return false;
    }

    ZvTest::StartupTestEnvironment m_environment;
    zvApplication m_app;
    Core* m_core = nullptr;
    std::unique_ptr<KeyRecorder> m_recorder = std::make_unique<KeyRecorder>();
};
} // namespace

TEST_F(InputWithWindow, TheApplicationsKeysActOnReleaseAndRotationKeysNeedAProject)
{
    // Without a project F6 to F9 are ordinary keys.
    Tap(kF8);
    EXPECT_TRUE(Dispatched(kF8, 2));

    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    m_recorder->keys.clear();

    // Pressed and held, F8 only reaches the receivers; its release starts the turn
    // and goes no further.
    Key(kF8, 1);
    Key(kF8, 4);
    EXPECT_FALSE(project->GetRotateZ());
    Key(kF8, 2);
    EXPECT_TRUE(project->GetRotateZ());
    EXPECT_TRUE(Dispatched(kF8, 1));
    EXPECT_TRUE(Dispatched(kF8, 4));
    EXPECT_FALSE(Dispatched(kF8, 2));
    Tap(kF9);
    EXPECT_FALSE(project->GetRotateZ());
    EXPECT_FALSE(Dispatched(kF9, 2));
    Tap(kF6);
    EXPECT_FALSE(Dispatched(kF6, 2));

    // R is the application's alone; Backspace also reaches the receivers.
    {
        ZvTest::LogCapture quiet;
        Tap(kR);
    }
    EXPECT_FALSE(Dispatched(kR, 2));
    Tap(kBackspace);
    EXPECT_TRUE(Dispatched(kBackspace, 2));

    // O toggles demo mode, once per release.
    const bool demo = ConfigManager::GetBoolVariable("demoMode");
    Key(kO, 1);
    EXPECT_EQ(ConfigManager::GetBoolVariable("demoMode"), demo);
    Key(kO, 2);
    EXPECT_EQ(ConfigManager::GetBoolVariable("demoMode"), !demo);
    Tap(kO);
    EXPECT_EQ(ConfigManager::GetBoolVariable("demoMode"), demo);
}

TEST_F(InputWithWindow, TheMouseIsNormalisedByTheWindowHeightAndAimsTheLaser)
{
    m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{1600, 900, 1600, 900});
    m_app.OnMouseMove(OnMouseMoveEvent{0.0f, 450.0f, 1600, 900});
    EXPECT_NEAR(m_app.GetMousePosition().x, -1.7778f, 1e-4f);
    EXPECT_NEAR(m_app.GetMousePosition().y, 0.0f, 1e-6f);
    MonitorLaser* laser = m_core->GetMonitorLaser();
    ASSERT_NE(laser, nullptr);
    EXPECT_NEAR(glm::length(laser->GetDirection()), 1.0f, 1e-4f);

    // The left button presses the laser; the right one does not.
    m_app.OnMousePressed(OnMouseButtonEvent{1, 1});
    EXPECT_FALSE(laser->GetPressed());
    m_app.OnMousePressed(OnMouseButtonEvent{0, 1});
    EXPECT_TRUE(laser->GetPressed());
    m_app.OnMousePressed(OnMouseButtonEvent{0, 2});
    EXPECT_FALSE(laser->GetPressed());
}

// The GUI actions that reach one channel.
struct ActionRecorder : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { actions.push_back(event.action); }
    std::vector<std::string> actions;
};

// The desktop mouse is the display's controller 0: a button drawn into the main
// screen's target is pressed through the mouse ray, and its action arrives.
TEST_F(InputWithWindow, TheMousePressesAButtonOnTheVirtualDisplay)
{
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    ASSERT_NE(display, nullptr);
    ZvTest::ResourceFolder folder;
    folder.Write("Menus/DisplayMouseTest.xml", R"(<body name="root">
  <element name="ok" class="Button" action="display_ok">
    <proxy shader="GUIQuad" color="255,0,0,255" />
    <position left.abs="0.9687" top.abs="0.25" width.abs="1.0" height.abs="1.5" />
  </element>
</body>)");
    const std::unique_ptr<GUIElement> document(GUILoader::GetInstance().LoadDOC("DisplayMouseTest.xml"));
    ASSERT_NE(document, nullptr);
    ActionRecorder recorder;
    m_core->GetEventManager()->AddReceiver<TQ::BasicEvents::GUIAction>(&recorder, 1);
    document->RegisterEvents(m_core->GetEventManager(), VirtualDisplay::GetMask(VirtualDisplayViews::kMainScreen));

    // Drawn into view 0: red where the button is.
    document->UpdateLayout(display->GetSurface(0), 0.016f, true);
    display->Bind(0);
    document->Draw(display->GetProjectionMatrix(0), true);
    EXPECT_EQ(ReadPixel(1503 / 2, 1024 / 2), ZvTest::Rgba(255, 0, 0));
    EXPECT_EQ(ReadPixel(10, 10), 0u);
    display->UnBind();

    // The display stands at the origin facing +z; the mouse ray comes straight at it
    // from 1 m in front, 0.1 m above its centre.
    m_core->GetMenuStateMachine()->SetMenusOpen(true);
    m_core->GetCamera()->SetMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
    MonitorLaser* laser = m_core->GetMonitorLaser();
    laser->SetEyeProjection(0, glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)));
    laser->SetEyePosition(0, glm::vec3(0.0f, 0.1f, 1.0f));
    m_app.SetScreenViewportSize(TQ::ScreenBufferSizes{800, 600, 800, 600});
    m_app.OnMouseMove(OnMouseMoveEvent{400.0f, 300.0f, 800, 600});
    ASSERT_EQ(display->GetPrevIntersection(0), VirtualDisplayViews::kMainScreen);
    m_app.OnMousePressed(OnMouseButtonEvent{0, 1});
    EXPECT_FALSE(laser->GetPressed()) << "the display took the press";
    m_app.OnMousePressed(OnMouseButtonEvent{0, 2});
    ASSERT_EQ(recorder.actions.size(), 1u);
    EXPECT_EQ(recorder.actions[0], "display_ok");

    // Beside the display the press goes on to the laser.
    laser->SetEyePosition(0, glm::vec3(5.0f, 0.0f, 1.0f));
    m_app.OnMouseMove(OnMouseMoveEvent{400.0f, 300.0f, 800, 600});
    m_app.OnMousePressed(OnMouseButtonEvent{0, 1});
    EXPECT_TRUE(laser->GetPressed());
    m_app.OnMousePressed(OnMouseButtonEvent{0, 2});
    EXPECT_EQ(recorder.actions.size(), 1u);
    document->UnregisterEvents();
}

TEST_F(InputWithWindow, TheWheelZoomsTheProjectOneStepAFrame)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    ITransformation* placement = project->GetTransformation();
    ASSERT_NE(placement, nullptr);
    m_app.Update(0.016f);

    // Two whole steps within one frame zoom once.
    float scale = placement->GetScale();
    m_app.OnScrollEvent(OnScrollEvent{1.0f, true, 0});
    m_app.OnScrollEvent(OnScrollEvent{1.0f, true, 0});
    m_app.Update(0.016f);
    EXPECT_NEAR(placement->GetScale(), scale * 1.02f, 1e-5f);

    // Half steps add up: the second one zooms out.
    scale = placement->GetScale();
    m_app.OnScrollEvent(OnScrollEvent{-0.5f, true, 0});
    m_app.Update(0.016f);
    EXPECT_FLOAT_EQ(placement->GetScale(), scale);
    m_app.OnScrollEvent(OnScrollEvent{-0.5f, true, 0});
    m_app.Update(0.016f);
    EXPECT_NEAR(placement->GetScale(), scale * 0.98f, 1e-5f);
}

TEST_F(InputWithWindow, LeftShiftTurnsTheWheelAndSpaceOntoTheCutPlane)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    DesktopSceneController* controller = m_app.GetDesktopSceneController();
    ASSERT_NE(controller, nullptr);
    ITransformation* placement = project->GetTransformation();

    // Space alone does nothing.
    Tap(kSpace);
    m_app.Update(0.016f);
    EXPECT_FALSE(controller->IsCutPlaneMode());

    Key(kShift, 1);
    m_app.Update(0.016f);
    ASSERT_TRUE(controller->IsCutPlaneMode());
    EXPECT_TRUE(project->HasOnScreenCutPlaneConfig());
    EXPECT_GT(controller->GetCutPlaneRadius(), 0.0f);
    EXPECT_EQ(controller->GetCutPlaneNormal(), glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(controller->GetCutPlaneOffset(), 0.6f);

    // Flipped, the plane faces the other way through the same anchor.
    const auto anchor = [&] {
        const float distance = controller->GetCutPlaneOffset() * controller->GetCutPlaneRadius();
        return glm::vec3(placement->GetCorrectedTransform() *
                         glm::vec4(-distance * controller->GetCutPlaneNormal(), 1.0f));
    };
    const glm::vec3 before = anchor();
    Key(kSpace, 1);
    EXPECT_EQ(controller->GetCutPlaneNormal(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(controller->GetCutPlaneOffset(), -0.6f);
    EXPECT_NEAR(glm::distance(anchor(), before), 0.0f, 1e-5f);
    Key(kSpace, 2);

    // The wheel moves the plane in steps of 0.02 and stops at the end.
    const float scale = placement->GetScale();
    for (int i = 0; i < 30; ++i)
        m_app.OnScrollEvent(OnScrollEvent{-1.0f, true, 0});
    EXPECT_FLOAT_EQ(controller->GetCutPlaneOffset(), -1.0f);
    for (int i = 0; i < 5; ++i)
        m_app.OnScrollEvent(OnScrollEvent{1.0f, true, 0});
    EXPECT_NEAR(controller->GetCutPlaneOffset(), -0.9f, 1e-5f);
    m_app.Update(0.016f);
    EXPECT_FLOAT_EQ(placement->GetScale(), scale) << "no zoom in cut-plane mode";

    // Key repeats keep the mode; the release ends it.
    Key(kShift, 4);
    EXPECT_TRUE(controller->IsCutPlaneMode());
    Key(kShift, 2);
    EXPECT_FALSE(controller->IsCutPlaneMode());
}

// On a slow frame the Shift key and the wheel's turns come before the next frame,
// and the key's release too: the turns move the project's first plane from where
// it starts, and that frame places the plane where they left it.
TEST_F(InputWithWindow, ACutPlaneGestureBetweenTwoFramesIsPlacedWhereTheWheelLeftIt)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    DesktopSceneController* controller = m_app.GetDesktopSceneController();
    ASSERT_NE(controller, nullptr);
    m_app.Update(0.016f);
    const auto placed = [&] {
        for (const glm::vec4& plane : project->GetOctree().GetCutPlaneList())
            if (plane != glm::vec4(0.0f))
                return plane;
        return glm::vec4(0.0f);
    };
    ASSERT_EQ(placed(), glm::vec4(0.0f));
    const auto turn = [&](int turns) {
        for (int i = 0; i < std::abs(turns); ++i)
            m_app.OnScrollEvent(OnScrollEvent{turns > 0 ? 1.0f : -1.0f, true, 0});
    };

    // The first plane: the key is still held when the frame comes.
    Key(kShift, 1);
    turn(-20);
    m_app.Update(0.016f);
    EXPECT_NEAR(controller->GetCutPlaneOffset(), 0.2f, 1e-5f) << "the first placement took the turns back";
    const float radius = controller->GetCutPlaneRadius();
    ASSERT_GT(radius, 0.0f);
    EXPECT_NEAR(placed().w, 0.2f * radius, 1e-4f);
    Key(kShift, 2);
    m_app.Update(0.016f);

    // The whole gesture between two frames.
    Key(kShift, 1);
    turn(5);
    Key(kShift, 2);
    m_app.Update(0.016f);
    EXPECT_FALSE(controller->IsCutPlaneMode());
    EXPECT_NEAR(placed().w, 0.3f * radius, 1e-4f) << "the frame did not place the plane the wheel moved";
    // A frame without a gesture leaves the plane alone.
    m_app.Update(0.016f);
    EXPECT_NEAR(placed().w, 0.3f * radius, 1e-4f);
}

// A project whose placement box has no extent takes the cut plane's radius from its
// surfaces: the largest extent of the mesh set's longer box corner, times 1.733, also
// when that corner is the minimum one. Without a loaded surface the radius stays 0.
TEST_F(InputWithWindow, SurfacesSizeTheCutPlaneOfAProjectWithoutExtent)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    DesktopSceneController* controller = m_app.GetDesktopSceneController();
    const std::shared_ptr<MeshSet> meshes = project->GetMeshSetPtr();
    ASSERT_NE(meshes, nullptr);
    const auto placeOnce = [&] {
        project->GetTransformation()->SetBoundingBox(TransformationBox{glm::vec3(0.0f), glm::vec3(0.0f)});
        project->SetHasOnScreenCutPlaneConfig(false);
        controller->PlaceCutPlane();
        return controller->GetCutPlaneRadius();
    };

    EXPECT_EQ(placeOnce(), 0.0f) << "no surface yet";

    // A cube two units across.
    std::vector<float> vertices;
    for (int corner = 0; corner < 8; ++corner)
        vertices.insert(vertices.end(), {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                         corner & 4 ? 1.0f : -1.0f, ZvTest::Word(0, 0, 127, 0)});
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    meshes->AddMesh(std::make_shared<SurfaceMesh>(
        ZvTest::MakeRecord(vertices, 4, indices, 4, glm::vec3(-1.0f), glm::vec3(1.0f)), "cube", nullptr));
    const MeshSet::Box bounds = meshes->GetBounds();
    ASSERT_LE(bounds.first.x, bounds.second.x);
    const glm::vec3 corner =
        glm::abs(glm::length(bounds.first) > glm::length(bounds.second) ? bounds.first : bounds.second);
    const float expected = std::max({corner.x, corner.y, corner.z}) * 1.733f;
    EXPECT_GT(expected, 1.733f) << "the cube's box reaches past one unit from the origin";
    EXPECT_FLOAT_EQ(placeOnce(), expected);
}

TEST_F(InputWithWindow, AMiddleButtonDragTurnsTheProject)
{
    VoxelProject* project = OpenTinyProject();
    ASSERT_NE(project, nullptr);
    m_app.Update(0.016f);
    ITransformation* placement = project->GetTransformation();
    const glm::mat4 rotation = placement->GetRotation();

    m_app.OnMousePressed(OnMouseButtonEvent{2, 1});
    m_app.OnMouseMove(OnMouseMoveEvent{400.0f, 300.0f, 800, 600});
    EXPECT_EQ(placement->GetRotation(), rotation) << "the first move only records the trackball";
    m_app.OnMouseMove(OnMouseMoveEvent{500.0f, 300.0f, 800, 600});
    const glm::mat4 turned = placement->GetRotation();
    EXPECT_NE(turned, rotation);
    for (int column = 0; column < 3; ++column)
        EXPECT_NEAR(glm::length(glm::vec3(turned[column])), 1.0f, 1e-4f) << "a pure rotation";

    // Released, the mouse turns nothing.
    m_app.OnMousePressed(OnMouseButtonEvent{2, 2});
    m_app.OnMouseMove(OnMouseMoveEvent{100.0f, 100.0f, 800, 600});
    EXPECT_EQ(placement->GetRotation(), turned);
}
