#include "core/Core.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "capture/CaptureRenderer.h"
#include "configsettings/ConfigManager.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/KeyFrameVideo.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/EmptyMenuState.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/WorldStateKeyFrame.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/ProgramOutput.h"
#include "core/gl/LibraryProjects.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A video of ten frames a second that keeps nothing but their count.
class TenPerSecondReceiver : public CaptureReciever
{
public:
    explicit TenPerSecondReceiver(int32_t milliseconds) : m_duration(milliseconds) {}

    void Update(float) override {}
    void PushFrame(Raster) override { ++m_frames; }
    bool IsFrameNeeded() override { return !IsDone(); }
    bool IsDone() override { return m_frames * 100 > m_duration; }
    bool IsOffscreen() override { return true; }
    glm::ivec2 GetSize() override { return glm::ivec2(8, 8); }
    bool IsAlphaNeeded() override { return false; }
    float GetNextFrameTime() override { return float(m_frames) * 0.1f; }

    int m_frames = 0;

private:
    int32_t m_duration = 0;
};

// Notes where the camera and the recorded head stand when each frame is rendered.
class PoseRecordingRenderer : public ICaptureRenderer
{
public:
    explicit PoseRecordingRenderer(Core& core) : m_core(core) {}

    Raster OffScreenRender(glm::ivec2 size, bool, float) override
    {
        heads.push_back(KeyFrames::GetFirstHeadTransform(*m_core.GetWorldState())[3].x);
        cameras.push_back(m_core.GetCamera()->GetPosition().x);
        return Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 4), glm::ivec3(size, 1));
    }
    Raster OffScreenRenderStereoVR(glm::ivec2 size, bool alpha) override { return OffScreenRender(size, alpha, 0.0f); }
    Raster GrabScreen(glm::ivec2 size, bool alpha) override { return OffScreenRender(size, alpha, 0.0f); }

    std::vector<float> heads;
    std::vector<float> cameras;

private:
    Core& m_core;
};

class KeyFrameWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    // A converted project of one block, listed in the library.
    void AddConvertedProject(VolumeLibrary& library, const std::string& name)
    {
        ZvTest::AddConvertedProject(library, m_dir.Path(), name);
    }

    static void Open(Core& core, const std::string& name) { ZvTest::OpenAsCardRestore(core, name); }
};
} // namespace

TEST_F(KeyFrameWiringTest, AnOpenedProjectBringsItsKeysAndTheTimeLineDrivesItsTimePoints)
{
    Core core(glm::ivec2(96, 96));
    KeyFrameManager* keyFrames = core.GetKeyFrameManager();
    ASSERT_NE(keyFrames, nullptr);
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");

    // A card restore ends the intro.
    keyFrames->SetPlayIntroSequence(true);
    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_FALSE(keyFrames->GetPlayIntroSequence());

    // Keys recorded now go into the project's store.
    StateSync::WorldState& live = *core.GetWorldState();
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0)));
    keyFrames->GetWorldStateTrack().AddKeyFrameWithState(0, 0, true);
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0, 0)));
    keyFrames->GetWorldStateTrack().AddKeyFrameWithState(4000, 0, true);

    // Closing the project takes its keys off the time line but leaves them stored.
    core.GetMenuStateMachine()->ClearStates();
    ASSERT_EQ(core.GetProject(), nullptr);
    EXPECT_TRUE(keyFrames->GetWorldStateTrack().GetKeyFrames().empty());

    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_EQ(keyFrames->GetWorldStateTrack().GetKeyFrames(), (std::map<int32_t, int32_t>{{0, 0}, {4000, 0}}));
    EXPECT_FLOAT_EQ(KeyFrames::GetFirstHeadTransform(keyFrames->GetWorldStateTrack().Evaluate(4000))[3].x, -0.5f);

    // The projects' time points read the time line, and move it while it does not play.
    keyFrames->SetTime(2500, false);
    CoreProjectHost& projects = *core.GetProjectHost();
    EXPECT_EQ(projects.GetKeyFrameTime(), 2500);
    EXPECT_EQ(projects.GetKeyFrameEndTime(), 4000);
    projects.SetKeyFrameTime(1500);
    EXPECT_EQ(keyFrames->GetTime(), 1500);
    keyFrames->SetPlayKeyFrameSequence(true);
    projects.SetKeyFrameTime(3000);
    EXPECT_EQ(keyFrames->GetTime(), 1500);
    keyFrames->SetPlayKeyFrameSequence(false);

    // The capture manager's side reaches the same manager.
    CoreCaptureHost& capture = *core.GetCaptureHost();
    capture.SetShouldStartKeyFrameCapture(true);
    EXPECT_TRUE(keyFrames->GetShouldStartCapture());
    capture.SetIsKeyFrameCapturing(true);
    EXPECT_TRUE(projects.IsKeyFrameCapturing());
    capture.SetKeyFrameCaptureTime(2000, true);
    EXPECT_NEAR(KeyFrames::GetFirstHeadTransform(live)[3].x, 0.0f, 1e-4f) << "the head pose halfway";
    capture.SetIsKeyFrameCapturing(false);
    core.GetMenuStateMachine()->ClearStates();
}

TEST_F(KeyFrameWiringTest, AFlyThroughIsCapturedFrameByFrameThroughTheCaptureManager)
{
    Core core(glm::ivec2(96, 96));
    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");
    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);

    StateSync::WorldState& live = *core.GetWorldState();
    for (const int32_t second : {0, 1, 2})
    {
        KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(float(second), 0, 0)));
        keyFrames.GetWorldStateTrack().AddKeyFrameWithState(second * 1000, 0, true);
    }

    // What starting a key-frame video does: the receiver, then the request and time 0.
    keyFrames.SetAreKeyFramesActive(true);
    keyFrames.SetPlayKeyFrameSequence(false);
    CaptureManager& capture = *core.GetCaptureManager();
    auto receiver = std::make_shared<TenPerSecondReceiver>(keyFrames.GetEndTime());
    capture.SetReciever(receiver);
    keyFrames.SetShouldStartCapture(true);
    keyFrames.SetTime(0, true);

    PoseRecordingRenderer renderer(core);
    for (int frame = 0; frame < 100 && capture.HasCaptureReceiver(); ++frame)
    {
        capture.Update(0.1f);
        keyFrames.Update(0.1f);
        capture.DoOffScreenRender(&renderer);
    }

    EXPECT_FALSE(capture.HasCaptureReceiver());
    EXPECT_FALSE(keyFrames.GetIsCapturing());
    EXPECT_EQ(keyFrames.GetTime(), 0);
    ASSERT_EQ(receiver->m_frames, 21);
    ASSERT_EQ(renderer.heads.size(), 21u);
    EXPECT_FLOAT_EQ(renderer.heads[0], 0.0f);
    EXPECT_FLOAT_EQ(renderer.heads[10], 1.0f);
    EXPECT_FLOAT_EQ(renderer.heads[20], 2.0f);
    for (size_t i = 1; i < renderer.heads.size(); ++i)
    {
        EXPECT_GT(renderer.heads[i], renderer.heads[i - 1]) << "frame " << i;
        EXPECT_FLOAT_EQ(renderer.cameras[i], renderer.heads[i]) << "the camera flies the recorded head";
    }
    core.GetMenuStateMachine()->ClearStates();
}

namespace
{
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
} // namespace

TEST_F(KeyFrameWiringTest, AThreeKeyFlyThroughIsWrittenToAnMp4)
{
    ConfigManager::SetIntVariable("captureFrameRate", 10);
    ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
    setenv("XDG_VIDEOS_DIR", (m_dir / "Videos").string().c_str(), 1);
    Core core(glm::ivec2(96, 96));
    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");
    Open(core, "brain");
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    StateSync::WorldState& live = *core.GetWorldState();
    for (const int32_t second : {0, 1, 2})
    {
        KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(float(second), 0, 0)));
        keyFrames.GetWorldStateTrack().AddKeyFrameWithState(second * 1000, 0, true);
    }

    const std::string name = (m_dir / "flight").string();
    ASSERT_TRUE(StartKeyFrameVideo(core, name, glm::ivec2(64, 48), keyFrames.GetEndTime()));
    keyFrames.SetTime(0, true);
    CaptureManager& capture = *core.GetCaptureManager();
    HeadShadeRenderer renderer(core);
    for (int frame = 0; frame < 100 && capture.HasCaptureReceiver(); ++frame)
    {
        capture.Update(0.1f);
        keyFrames.Update(0.1f);
        capture.DoOffScreenRender(&renderer);
    }
    EXPECT_FALSE(capture.HasCaptureReceiver());
    EXPECT_FALSE(keyFrames.GetIsCapturing());

    // Two seconds at ten frames a second, both ends included.
    EXPECT_EQ(ZvTest::ProgramOutput("ffprobe -v error -count_frames -select_streams v -show_entries "
                         "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                         name + ".mp4'"),
              "h264,64,48,21\n");
    // The first picture shows the head at 0, the last at 2.
    const std::string grey =
        ZvTest::ProgramOutput("ffmpeg -v error -i '" + name + ".mp4' -f rawvideo -pix_fmt gray -");
    ASSERT_EQ(grey.size(), size_t(64 * 48 * 21));
    EXPECT_NEAR(int(uint8_t(grey[64 * 24 + 32])), 40, 6);
    EXPECT_NEAR(int(uint8_t(grey[64 * 48 * 20 + 64 * 24 + 32])), 200, 6);
    core.GetMenuStateMachine()->ClearStates();
    unsetenv("XDG_VIDEOS_DIR");
}

TEST_F(KeyFrameWiringTest, MenusReachTheCurrentProjectAndReRecordTheKeyFrameUnderTheCurrentTime)
{
    Core core(glm::ivec2(96, 96));
    KeyFrameManager& keyFrames = *core.GetKeyFrameManager();
    AddConvertedProject(*core.GetVolumeLibrary(), "brain");
    Open(core, "brain");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    CoreMenuHost& hosts = *core.GetMenuHost();

    IMenuVolumeProject* menuProject = hosts.GetMenuVolumeProject();
    ASSERT_NE(menuProject, nullptr);
    EXPECT_EQ(menuProject->GetChannelCount(), project->GetChannelCount());
    menuProject->SetColorIdForChannel(0, 4);
    EXPECT_EQ(project->GetColorIdForChannel(0), 4);
    EXPECT_EQ(menuProject->GetColorIdForChannel(0), 4);
    EXPECT_EQ(menuProject->GetTransferFunction(), project->GetRenderSchemes()->GetTransferFunction());

    StateSync::WorldState& live = *core.GetWorldState();
    auto menusOpen = [](const StateSync::WorldState& state) {
        return reinterpret_cast<const StateSync::GlobalState*>(state.GetGlobalBytes())->menusOpen;
    };
    auto setMenusOpen = [&live](uint32_t value) {
        reinterpret_cast<StateSync::GlobalState*>(live.GetGlobalBytes())->menusOpen = value;
    };
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0)));
    setMenusOpen(5);
    keyFrames.GetWorldStateTrack().AddKeyFrameWithState(1000, 2000, true);
    keyFrames.SetTime(2000, false);
    keyFrames.SetAreKeyFramesActive(true);
    EXPECT_EQ(hosts.GetWorldStateKeyFrameSpan(), (std::pair<int32_t, int32_t>{1000, 2000}));

    // A menu's change replaces the key frame's snapshot; the key frame keeps its camera.
    KeyFrames::SetFirstHeadTransform(live, glm::translate(glm::mat4(1.0f), glm::vec3(-0.25f, 0, 0)));
    setMenusOpen(9);
    EmptyMenuState menu(core.GetMenuStateMachine());
    UpdateWorldStateKeyFrame(menu);
    EXPECT_EQ(keyFrames.GetWorldStateTrack().GetKeyFrames(), (std::map<int32_t, int32_t>{{1000, 2000}}));
    EXPECT_EQ(menusOpen(keyFrames.GetWorldStateTrack().Evaluate(1500)), 9u);
    EXPECT_FLOAT_EQ(KeyFrames::GetFirstHeadTransform(keyFrames.GetWorldStateTrack().Evaluate(1500))[3].x, 0.5f);

    // Past the key frame nothing is recorded.
    keyFrames.SetTime(9000, false);
    EXPECT_EQ(hosts.GetWorldStateKeyFrameSpan(), (std::pair<int32_t, int32_t>{-1, -1}));
    setMenusOpen(11);
    UpdateWorldStateKeyFrame(menu);
    EXPECT_EQ(menusOpen(keyFrames.GetWorldStateTrack().Evaluate(1500)), 9u);
    core.GetMenuStateMachine()->ClearStates();
}
