#include "core/Core.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "core/CoreCardCaptureSource.h"
#include "core/CoreKeyFrameHost.h"
#include "core/CoreMainMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/gl/LibraryProjects.h"
#include "hostcallback/HostCallback.h"
#include "foundation/roimanager/ROIManager.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/ScreenSaver.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/CameraTrack.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "support/gl/FullCoreGLTest.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/Texture.h"
#include "vrselector/VRSelector.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <vector>

// The answers Core's adapters give now that the class behind each has landed: the
// room's progress bar for the capture manager, the headset selector's automatic
// binding for the card store, the screen saver's exhibit mode for the main menu, the
// label textures, accent colour and region reset for the key frames, and the start
// pose for the project view.
namespace
{
class CountingCallback : public IHostCallback
{
public:
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackStringArg(const char* /*text*/) override { ++calls; }
    int calls = 0;
};

// Finished from the start: the capture manager ends it on its next update.
class FinishedReceiver : public CaptureReciever
{
public:
    void Update(float /*dt*/) override {}
    void PushFrame(Raster /*frame*/) override {}
    void PushAudioBuffer(const char* /*bytes*/, int32_t /*count*/) override {}
    bool IsFrameNeeded() override { return false; }
    bool IsDone() override { return true; }
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return {4, 4}; }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override { return 0.0f; }
    float GetFOV() override { return 75.0f; }
};

class HostAnswersWiringTest : public ZvTest::FullCoreGLTest
{
};

TEST_F(HostAnswersWiringTest, AFinishedCaptureClosesTheRoomsProgressBar)
{
    Core core(glm::ivec2(96, 96));
    RoomManager& room = *core.GetRoom();
    CountingCallback open;
    CountingCallback close;
    room.SetProgressBarCallback(&open);
    room.SetCloseProgressBarCallback(&close);
    room.OpenProgressBar("Exporting");
    ASSERT_TRUE(room.HasProgressBar());

    // A video capture that ends also ends the key-frame capture and draws the TV anew.
    core.GetKeyFrameManager()->SetIsCapturing(true);
    core.GetCaptureManager()->SetReciever(std::make_shared<FinishedReceiver>());
    core.GetCaptureManager()->Update(0.016f);
    EXPECT_FALSE(room.HasProgressBar());
    EXPECT_EQ(close.calls, 1);
    EXPECT_FALSE(core.GetKeyFrameManager()->GetIsCapturing());

    // Without a bar open there is nothing to close.
    core.GetCaptureManager()->SetReciever(std::make_shared<FinishedReceiver>());
    core.GetCaptureManager()->Update(0.016f);
    EXPECT_EQ(close.calls, 1);
    room.SetProgressBarCallback(nullptr);
    room.SetCloseProgressBarCallback(nullptr);
}

TEST_F(HostAnswersWiringTest, AnUnopenedCardStoreIsReportedOnlyInAnEmbeddedWindowThatBindsNoHeadset)
{
    Core core(glm::ivec2(96, 96));
    const ICardCaptureSource& source = *core.GetCardCaptureSource();
    struct Case
    {
        bool childWindow;
        bool autoBind;
        bool reported;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false},
                          Case{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "childWindow " << c.childWindow << ", auto-bind " << c.autoBind);
        ConfigManager::SetBoolVariable("childWindow", c.childWindow);
        core.GetVRSelector()->SetAutoBindSteamVR(c.autoBind);
        EXPECT_EQ(source.ShouldReportUnavailableStore(), c.reported);
    }
    ConfigManager::SetBoolVariable("childWindow", false);
    core.GetVRSelector()->SetAutoBindSteamVR(false);
}

TEST_F(HostAnswersWiringTest, TheMainMenuIsInExhibitModeWhileTheScreenSaverIs)
{
    Core core(glm::ivec2(96, 96));
    CoreMainMenuHost menu(core);
    EXPECT_FALSE(menu.IsExhibitMode());
    core.GetScreenSaver()->SetIsExhibitMode(true);
    EXPECT_TRUE(menu.IsExhibitMode());
    core.GetScreenSaver()->SetIsExhibitMode(false);
    EXPECT_FALSE(menu.IsExhibitMode());
}

TEST_F(HostAnswersWiringTest, TheKeyFramesDrawCoresLabelsInTheAccentColour)
{
    Core core(glm::ivec2(96, 96));
    CoreKeyFrameHost keyFrames(core);
    LabelTextureFactory& labels = *core.GetLabelTextureFactory();

    const std::shared_ptr<TQ::Texture> marker = keyFrames.GetLabelTexture(" 3 ", 40, 32);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(labels.IsCached(" 3 "));

    int width = 0;
    int height = 0;
    const std::shared_ptr<TQ::Texture> pivot = keyFrames.GetPivotLabel(width, height);
    ASSERT_NE(pivot, nullptr);
    EXPECT_TRUE(labels.IsCached("Pivot Point"));
    EXPECT_EQ(width, int(pivot->GetWidth()));
    EXPECT_EQ(height, int(pivot->GetHeight()));
    EXPECT_GT(width, height) << "one line of text is wider than high";
    // The label is rendered once and then reused.
    int again = 0;
    EXPECT_EQ(keyFrames.GetPivotLabel(again, again), pivot);

    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("Accent");
    EXPECT_EQ(keyFrames.GetAccentColor(), glm::vec3(accent));
    EXPECT_EQ(core.GetProjectHost()->GetAccentColour(), accent);
}

namespace
{
// The textures of the billboards queued on the renderer, in order.
std::vector<std::shared_ptr<TQ::Texture>> BillboardTextures(const GeometryRenderer& renderer)
{
    std::vector<std::shared_ptr<TQ::Texture>> textures;
    for (const TexturedItem& item : renderer.GetBillboards())
        textures.push_back(item.texture);
    return textures;
}

bool HasVertexOfColour(const GeometryRenderer& renderer, glm::ivec3 rgb)
{
    for (const GeometryVertex& v : renderer.GetVertices())
        if (glm::ivec3(v.r, v.g, v.b) == rgb)
            return true;
    return false;
}
} // namespace

// In a full Core with a project open, the camera track's markers carry " 1 ", " 2 ",
// " 3 " and the world-state track's "1", "2", "3", each track with a current-time
// marker in red and without a label; the spin's pivot handle draws in the accent
// colour and queues its "Pivot Point" billboard.
TEST_F(HostAnswersWiringTest, KeyFrameMarkersCarryTheirNumbersAndThePivotItsLabelInTheAccentColour)
{
    Core core(glm::ivec2(96, 96));
    ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), "brain");
    ZvTest::OpenAsCardRestore(core, "brain");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    CoreKeyFrameHost host(core);
    const auto label = [&](const std::string& text) { return host.GetLabelTexture(text, 40, 32); };
    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    GeometryRenderer& renderer = *core.GetGeometryRenderer();

    for (int i = 0; i < 3; ++i)
        keyFrames.GetCameraTrack().AddKeyFrame(1000 * i, 0, glm::translate(glm::mat4(1.0f), glm::vec3(0.2f * float(i), 0, 0)));
    renderer.Clear(false);
    keyFrames.GetCameraTrack().Draw(500);
    EXPECT_EQ(BillboardTextures(renderer), (std::vector{label(" 1 "), label(" 2 "), label(" 3 ")}));
    EXPECT_TRUE(HasVertexOfColour(renderer, {200, 0, 0})) << "the current-time marker";

    StateSync::WorldState& live = *core.GetWorldState();
    for (int i = 0; i < 3; ++i)
    {
        KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.2f * float(i), 0)));
        keyFrames.GetWorldStateTrack().AddKeyFrameWithState(1000 * i, 0, true);
    }
    renderer.Clear(false);
    keyFrames.GetWorldStateTrack().Draw(1500);
    EXPECT_EQ(BillboardTextures(renderer), (std::vector{label("1"), label("2"), label("3")}));
    EXPECT_TRUE(HasVertexOfColour(renderer, {230, 0, 0})) << "the current-time marker";
    for (const std::shared_ptr<TQ::Texture>& texture : BillboardTextures(renderer))
        EXPECT_NE(texture, nullptr);

    GeometryRenderer& projectRenderer = *project->GetGrFront();
    projectRenderer.Clear(false);
    keyFrames.SetAreKeyFramesActive(true);
    keyFrames.SetShowRotationHandle(true);
    keyFrames.Update(0.0f);
    int width = 0;
    int height = 0;
    EXPECT_EQ(BillboardTextures(projectRenderer), std::vector{host.GetPivotLabel(width, height)});
    EXPECT_TRUE(HasVertexOfColour(projectRenderer, glm::ivec3(host.GetAccentColor() * 255.0f)));
    core.GetMenuStateMachine()->ClearStates();
}

TEST_F(HostAnswersWiringTest, DeletingAllKeyFramesClearsTheOpenProjectsRegion)
{
    Core core(glm::ivec2(96, 96));
    // Without a project there is no region to clear.
    core.GetKeyFrameManager()->DeleteAllKeyFrames();

    ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), "brain");
    ZvTest::OpenAsCardRestore(core, "brain");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    // The region manager is the project's; it goes with the project.
    ROIManager* roi = project->GetROIManager().get();
    ASSERT_NE(roi, nullptr);
    roi->SetRoiBB(glm::vec3(0.1f), glm::vec3(0.4f));
    ASSERT_TRUE(roi->GetShowRoi());
    core.GetKeyFrameManager()->DeleteAllKeyFrames();
    EXPECT_FALSE(roi->GetShowRoi());
    core.GetMenuStateMachine()->ClearStates();
}

TEST_F(HostAnswersWiringTest, OpeningAProjectPutsTheDesktopViewBackToTheStartPose)
{
    Core core(glm::ivec2(96, 96));
    TQ::VRWorldTransform& world = *core.GetVRWorldTransform();
    world.SetPosition(glm::vec3(4.0f, 5.0f, 6.0f));
    world.SetRotation(1.0f);
    core.GetMenuStateMachine()->PushProjectViewState();
    ASSERT_NE(core.GetProject(), nullptr);
    EXPECT_EQ(world.GetPosition(), glm::vec3(0.0f, -1.5f, 1.5f));
    EXPECT_FLOAT_EQ(world.GetRotation(), 0.0f);
    core.GetMenuStateMachine()->ClearStates();
}
} // namespace
