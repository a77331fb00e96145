#include "DrawProjectFixture.h"

#include "capture/CaptureManager.h"
#include "core/Core.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"

#include "support/GlmExpect.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace
{
// Where the camera stood and what placement the project had each time it was drawn.
struct DrawnThumbnailView
{
    glm::vec3 position;
    glm::vec3 direction;
    glm::mat4 placement;
};

class ThumbnailRecordingProject : public VoxelProject
{
public:
    ThumbnailRecordingProject(IProjectHost* host, bool attached, std::vector<DrawnThumbnailView>& views)
        : VoxelProject(host, attached), m_views(views)
    {
    }
    void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
    {
        m_views.push_back({camera->GetPosition(), camera->GetDirection(), GetTransformation()->GetTransform()});
        VoxelProject::OnNonUIRender(depth, multisampled, camera);
    }

private:
    std::vector<DrawnThumbnailView>& m_views;
};

struct ThumbnailCase
{
    const char* name;
    glm::ivec3 stack;
    glm::vec3 camera;
};

class ThumbnailPassTest : public ZvTest::DrawProjectFixture, public ::testing::WithParamInterface<ThumbnailCase>
{
protected:
    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new ThumbnailRecordingProject(host, attached, m_views);
    }
    glm::ivec3 VolumeSize() const override { return GetParam().stack; }

    std::vector<DrawnThumbnailView> m_views;
};

// A thumbnail looks at the project, put back in its place in the room, along its
// thinnest side; afterwards the project's placement and the desktop camera are where
// they were.
TEST_P(ThumbnailPassTest, LooksAlongTheThinnestSideAndPutsEverythingBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core* core = m_app.GetCore();
    TQ::Camera& camera = *core->GetCamera();
    ITransformation& placement = *m_project->GetTransformation();
    placement.SetTranslation(glm::vec3(0.3f, -0.2f, 0.1f));
    const glm::mat4 moved = placement.GetTransform();
    const glm::vec3 position = camera.GetPosition();
    const glm::vec3 direction = camera.GetDirection();

    CaptureManager& capture = *core->GetCaptureManager();
    capture.SetIsThumbnailCapture(true);
    m_views.clear();
    ASSERT_TRUE(m_app.OffScreenRender(glm::ivec2(64, 64), false, 60.0f).Valid());
    capture.SetIsThumbnailCapture(false);

    ASSERT_EQ(m_views.size(), 1u);
    const DrawnThumbnailView& pass = m_views[0];
    ZvTest::ExpectNear(pass.position, GetParam().camera, 1e-5f);
    ZvTest::ExpectNear(pass.direction, glm::normalize(glm::vec3(0.0f, 0.0f, 1.4f) - GetParam().camera), 1e-4f);
    EXPECT_NE(pass.placement, moved) << "the project stands in its place in the room";

    EXPECT_EQ(placement.GetTransform(), moved);
    ZvTest::ExpectNear(camera.GetDirection(), direction, 1e-5f);
    ZvTest::ExpectNear(camera.GetPosition(), position, 1e-5f);

    // A picture that is no thumbnail keeps the camera where it is.
    m_views.clear();
    ASSERT_TRUE(m_app.OffScreenRender(glm::ivec2(64, 64), false, 60.0f).Valid());
    ASSERT_EQ(m_views.size(), 1u);
    ZvTest::ExpectNear(m_views[0].position, position, 1e-5f);
    EXPECT_EQ(m_views[0].placement, moved);
}

INSTANTIATE_TEST_SUITE_P(
    StackShapes, ThumbnailPassTest,
    ::testing::Values(ThumbnailCase{"ThinInX", {4, 16, 16}, {-1.0f, 0.0f, 1.4f}},
                      ThumbnailCase{"ThinInY", {16, 4, 16}, {0.0f, -1.0f, 1.4f}},
                      ThumbnailCase{"ThinInZ", {16, 16, 4}, {0.0f, -0.001f, 2.4f}},
                      ThumbnailCase{"Cube", {16, 16, 16}, {-1.0f, 0.0f, 1.4f}}),
    [](const ::testing::TestParamInfo<ThumbnailCase>& info) { return std::string(info.param.name); });
} // namespace
