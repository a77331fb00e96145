#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/NarrationLibrary.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/Raster.h"
#include "keyframes/KeyFrameManager.h"
#include "narration/NarrationFile.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include "support/GlmExpect.h"
#include "support/ScopedEnvironmentVariable.h"

#include <boost/filesystem/operations.hpp>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Where the camera stood each time the project was drawn.
struct DrawnView
{
    glm::vec3 position;
    glm::vec3 direction;
    glm::vec3 up;
};

class ViewRecordingProject : public VoxelProject
{
public:
    ViewRecordingProject(IProjectHost* host, bool attached, std::vector<DrawnView>& views)
        : VoxelProject(host, attached), m_views(views)
    {
    }
    void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
    {
        m_views.push_back({camera->GetPosition(), camera->GetDirection(), camera->GetUp()});
        VoxelProject::OnNonUIRender(depth, multisampled, camera);
    }

private:
    std::vector<DrawnView>& m_views;
};

// The narrator's head: turned about z by the angle and standing at the position.
glm::mat4 Head(float degrees, const glm::vec3& position)
{
    return glm::translate(glm::mat4(1.0f), position) *
           glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)) *
           glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
}

// The state records of a recorded entry: the id, then the values.
void WriteFloats(const TQ::FileHandle& file, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        TQSerialisation::WriteFloat(file, values[i]);
}

class PresenterViewTest : public ZvTest::DrawProjectFixture
{
protected:
    void SetUp() override
    {
        DrawProjectFixture::SetUp();
        boost::filesystem::create_directories(m_dir.Path() / "state");
    }

    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new ViewRecordingProject(host, attached, m_views);
    }

    void TearDown() override
    {
        if (Core* core = m_app.GetCore())
        {
            core->GetKeyFrameManager()->SetIsCapturing(false);
            core->GetNarrationPlayer()->StopPlaying();
        }
        ConfigManager::SetIntVariable("captureFrameRate", m_frameRate);
        ConfigManager::SetFloatVariable("cameraSmoothing", m_smoothing);
        DrawProjectFixture::TearDown();
    }

    void WriteHead(const glm::mat4& head)
    {
        char* bytes = m_app.GetCore()->GetWorldState()->GetGlobalBytes();
        std::memcpy(bytes + offsetof(StateSync::GlobalState, headTransforms), &head[0][0], sizeof(float) * 16);
    }

    // Starts a narration of 30 s and a key-frame video of it. The recording's first
    // entry holds the narrator's head (slot 0) and the viewer, as a recorded
    // narration carries them, and the player's first update applies them.
    void PlayAndCapture(const glm::mat4& head, const glm::vec3& viewer, const glm::vec3& look)
    {
        Core* core = m_app.GetCore();
        TQ::FileHandle entry(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteUInt(entry, IStateProcessor::SkyboxID);
        TQSerialisation::WriteInt(entry, 5);
        TQSerialisation::WriteUInt(entry, IStateProcessor::HeadTransform);
        TQSerialisation::WriteInt(entry, 0);
        WriteFloats(entry, &head[0][0], 16);
        TQSerialisation::WriteUInt(entry, IStateProcessor::NarrationViewerPosition);
        WriteFloats(entry, &viewer[0], 3);
        TQSerialisation::WriteUInt(entry, IStateProcessor::NarrationViewerLookDirection);
        WriteFloats(entry, &look[0], 3);
        entry.Seek(0);
        std::vector<char> records(entry.GetSize());
        ASSERT_TRUE(entry.Read(records.data(), records.size()));

        TQ::FileHandle stream(std::make_shared<TQ::MemoryFileAppenable>(), {});
        TQSerialisation::WriteDouble(stream, 0.0);
        TQSerialisation::WriteInt(stream, int32_t(records.size()));
        stream.Write(records.data(), records.size());
        TQSerialisation::WriteDouble(stream, 30.0);
        TQSerialisation::WriteInt(stream, 0);
        const auto saved =
            core->GetNarrationLibrary()->CreateNarrationFile(1, "Tour", stream, 30, {}, {}, NarrationFile::NewStream());
        ASSERT_EQ(saved.stem().string(), "Tour");
        NarrationPlayer& player = *core->GetNarrationPlayer();
        ASSERT_TRUE(player.Play("Tour"));
        core->GetKeyFrameManager()->SetIsCapturing(true);
        player.Update(0.25);
        ASSERT_EQ(player.GetState(), NarrationPlayer::Playing);
        ZvTest::ExpectNear(player.GetLastViewerPosition(), viewer, 1e-6f);
    }

    DrawnView Render()
    {
        m_views.clear();
        EXPECT_TRUE(m_app.OffScreenRender(glm::ivec2(64, 64), false, 60.0f).Valid());
        EXPECT_EQ(m_views.size(), 1u);
        return m_views.empty() ? DrawnView{} : m_views.back();
    }

    std::vector<DrawnView> m_views;
    const int m_frameRate = ConfigManager::GetIntVariable("captureFrameRate");
    const float m_smoothing = ConfigManager::GetFloatVariable("cameraSmoothing");
    // The narration library in the test's own folder: a narration of the same name
    // left by another run is never the one played.
    ZvTest::ScopedEnvironmentVariable m_programData{"XDG_STATE_HOME", (m_dir.Path() / "state").string()};
};

// A narration video films from the narrator's recorded eyes: the first picture from
// the head itself, the next one a share k of the way towards where the head moved.
TEST_F(PresenterViewTest, TheVideoFollowsTheNarratorsHeadSmoothly)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ConfigManager::SetIntVariable("captureFrameRate", 30);
    ConfigManager::SetFloatVariable("cameraSmoothing", 2.0f);
    const glm::mat4 first = Head(30.0f, glm::vec3(0.5f, -2.0f, 1.2f));
    ASSERT_NO_FATAL_FAILURE(PlayAndCapture(first, glm::vec3(first[3]), -glm::vec3(first[2])));
    ASSERT_FALSE(m_app.GetCore()->GetNarrationPlayer()->GetIsThirdPerson());
    WriteHead(first);

    const DrawnView start = Render();
    ZvTest::ExpectNear(start.position, glm::vec3(first[3]), 1e-5f);
    ZvTest::ExpectNear(start.direction, -glm::vec3(first[2]), 1e-5f);
    ZvTest::ExpectNear(start.up, glm::vec3(first[1]), 1e-5f);
    ZvTest::ExpectNear(m_project->GetOctree().GetFakeHeadPosition(), glm::vec3(first[3]), 1e-5f);

    const glm::mat4 moved = Head(90.0f, glm::vec3(1.5f, -1.0f, 1.6f));
    WriteHead(moved);
    const float k = ((2.0f - 1.0f) * (1.0f - 30.0f) * 0.25f + 30.0f) / 30.0f;
    const glm::vec3 position = glm::vec3(first[3]) + (glm::vec3(moved[3]) - glm::vec3(first[3])) * k;
    const glm::mat4 turned = glm::mat4_cast(glm::slerp(glm::quat_cast(glm::mat4(glm::mat3(first))),
                                                       glm::quat_cast(glm::mat4(glm::mat3(moved))), k));
    const DrawnView next = Render();
    ZvTest::ExpectNear(next.position, position, 1e-4f);
    ZvTest::ExpectNear(next.direction, -glm::vec3(turned[2]), 1e-4f);
    ZvTest::ExpectNear(m_project->GetOctree().GetFakeHeadPosition(), position, 1e-4f);

    // Another picture ends the smoothing: the next video starts at the head again.
    m_app.GetCore()->GetKeyFrameManager()->SetIsCapturing(false);
    Render();
    m_app.GetCore()->GetKeyFrameManager()->SetIsCapturing(true);
    ZvTest::ExpectNear(Render().position, glm::vec3(moved[3]), 1e-5f);
}

// In third person the video films from the recorded viewer with z up, whatever the
// narrator's head does, and the data streams in around the viewer.
TEST_F(PresenterViewTest, InThirdPersonTheVideoFilmsFromTheRecordedViewer)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    // A head rolled to the side, so that its up is not z.
    const glm::mat4 head = Head(30.0f, glm::vec3(0.5f, -2.0f, 1.2f)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(25.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec3 viewer(2.0f, 1.0f, 1.7f);
    const glm::vec3 look = glm::normalize(glm::vec3(-1.0f, -0.5f, 0.0f));
    ASSERT_NO_FATAL_FAILURE(PlayAndCapture(head, viewer, look));
    ASSERT_TRUE(m_app.GetCore()->GetNarrationPlayer()->GetIsThirdPerson());
    // The desktop camera is elsewhere: the video does not film from it.
    PlaceCamera(glm::vec3(3.0f, -3.0f, 0.5f));

    for (const glm::mat4& narrator : {head, Head(120.0f, glm::vec3(-1.0f, 0.5f, 1.4f))})
    {
        WriteHead(narrator);
        const DrawnView view = Render();
        ZvTest::ExpectNear(view.position, viewer, 1e-5f);
        ZvTest::ExpectNear(view.direction, look, 1e-5f);
        ZvTest::ExpectNear(view.up, glm::vec3(0.0f, 0.0f, 1.0f), 1e-5f);
        ZvTest::ExpectNear(m_project->GetOctree().GetFakeHeadPosition(), viewer, 1e-5f);
    }
}

// A stereo video of a narration looks around from the recorded viewer, whatever the
// desktop camera does: every face of both eyes stands 3.2 cm to either side of the
// viewer, and each eye's panorama shows the project ahead of it and nothing behind.
TEST_F(PresenterViewTest, AStereoVideoOfANarrationLooksAroundFromTheRecordedViewer)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    const std::string mode = ConfigManager::GetStringVariable("videoCaptureMode");
    ConfigManager::SetStringVariable("videoCaptureMode", "Stereo for PC");
    const glm::vec3 viewer(4.0f, 0.0f, 0.0f);
    const glm::vec3 look(-1.0f, 0.0f, 0.0f);
    ASSERT_NO_FATAL_FAILURE(PlayAndCapture(Head(0.0f, glm::vec3(0.0f, -2.0f, 1.2f)), viewer, look));
    // The desktop camera stands elsewhere and looks away from the project.
    PlaceCamera(glm::vec3(0.0f, -4.0f, 0.0f));
    m_app.GetCore()->GetCamera()->SetDirection(glm::vec3(0.0f, -1.0f, 0.0f));

    m_views.clear();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const Raster picture = m_app.OffScreenRenderStereoVR(glm::ivec2(64, 64), false);
    ConfigManager::SetStringVariable("videoCaptureMode", mode);
    ASSERT_TRUE(picture.Valid());
    ASSERT_EQ(m_views.size(), 12u);
    // The viewer's right, the look turned by -90 degrees about z.
    const glm::vec3 right(look.y, -look.x, 0.0f);
    for (size_t i = 0; i < m_views.size(); ++i)
    {
        const glm::vec3 eye = viewer + (i < 6 ? 0.032f : -0.032f) * right;
        ZvTest::ExpectNear(m_views[i].position, eye, 1e-5f);
        // The faces in the order they are drawn: left, right, ahead, behind.
        const glm::vec3 ahead[] = {-right, right, look, -look};
        if (i % 6 < 4)
            ZvTest::ExpectNear(m_views[i].direction, ahead[i % 6], 1e-4f);
    }
    ZvTest::ExpectNear(m_project->GetOctree().GetFakeHeadPosition(), viewer - 0.032f * right, 1e-5f);

    const auto red = [&picture](int x, int y) {
        return int(picture.GetScanLinePtr(y, 0, true)[size_t(x) * picture.GetBytesPerVoxel()]);
    };
    for (const int eyeTop : {0, 32})
    {
        EXPECT_GT(red(32, eyeTop + 16), 20) << "the project ahead, eye at " << eyeTop;
        EXPECT_EQ(red(0, eyeTop + 16), 0) << "nothing behind, eye at " << eyeTop;
    }
}
} // namespace
