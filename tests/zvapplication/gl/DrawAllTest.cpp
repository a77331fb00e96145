#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/FakeDataSliceRenderer.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/VRTypes.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using DrawAllTest = ZvTest::DrawProjectFixture;

constexpr int kSize = ZvTest::GLTest::kWindowSize;

TEST_F(DrawAllTest, DrawsTheProjectIntoTheWindowThroughTheDesktopDevice)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kSize, kSize, kSize, kSize});
    m_app.DrawAll();

    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_GT(int(ReadPixel(kSize / 2, kSize / 2) & 0xFF), 20);
    EXPECT_EQ(ReadPixel(2, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(m_app.GetVRViewportSize().framebufferWidth, kSize);
    ASSERT_TRUE(m_app.GetVRDevice());

    // A level camera's scene is the headset basis; the eye sits at the room's origin.
    const TQ::VRWorldTransform* world = m_app.GetCore()->GetVRWorldTransform();
    ASSERT_NE(world, nullptr);
    const glm::mat4 expected = TQ::VR::RuntimeToWorld();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(world->GetSceneMatrix()[c][r], expected[c][r], 1e-5f);
    EXPECT_EQ(m_app.GetCore()->GetCamera()->GetUp(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(DrawAllTest, AnIconifiedWindowIsOnlyCleared)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    m_app.SetScreenViewportSize({kSize, kSize, kSize, kSize});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_app.OnIconifyEvent(true);
    m_app.DrawAll();
    EXPECT_EQ(ReadPixel(kSize / 2, kSize / 2), 0u);
    m_app.OnIconifyEvent(false);
}

// Records the order in which the frame draws the projects.
class RecordingProject : public VoxelProject
{
public:
    RecordingProject(IProjectHost* host, bool attached, std::vector<const BaseProject*>& order)
        : VoxelProject(host, attached), m_order(order)
    {
    }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override { m_order.push_back(this); }

private:
    std::vector<const BaseProject*>& m_order;
};

TEST_F(DrawAllTest, TheFartherProjectIsDrawnFirstAndTheCurrentOneAtEqualDistance)
{
    m_app.SetCore(new Core(glm::ivec2(96, 96), true));
    m_app.SetScreenViewportSize({kSize, kSize, kSize, kSize});
    struct Case
    {
        float current;  // distance of the current project along +y from the eye at the origin
        float attached; // of the attached one, along -y
        bool currentFirst;
    };
    IProjectHost host;
    for (const Case& c : {Case{3, 3, true}, Case{1, 5, false}, Case{5, 1, true}})
    {
        std::vector<const BaseProject*> order;
        auto* current = new RecordingProject(&host, false, order);
        auto* attached = new RecordingProject(&host, true, order);
        current->Init();
        attached->Init();
        current->GetTransformation()->SetTranslation(glm::vec3(0.0f, c.current, 0.0f));
        attached->GetTransformation()->SetTranslation(glm::vec3(0.0f, -c.attached, 0.0f));
        m_app.GetCore()->SetProject(current);
        m_app.GetCore()->SetAttachedProject(attached);
        m_app.DrawAll();
        const std::vector<const BaseProject*> expected =
            c.currentFirst ? std::vector<const BaseProject*>{current, attached}
                           : std::vector<const BaseProject*>{attached, current};
        EXPECT_EQ(order, expected) << c.current << " " << c.attached;
        m_app.GetCore()->CloseProjects();
    }
}

// Records the frame's order: each project's patches as they reach its data slice
// renderer, and each project's scene pass.
class PatchOrderTest : public ZvTest::DrawProjectFixture
{
protected:
    class SceneRecordingProject : public VoxelProject
    {
    public:
        SceneRecordingProject(IProjectHost* host, bool attached, std::vector<std::string>& order)
            : VoxelProject(host, attached), m_order(order)
        {
        }
        void OnNonUIRender(unsigned depth, bool multisampled, const TQ::Camera* camera) override
        {
            m_order.push_back(GetIsAttached() ? "scene attached" : "scene current");
            VoxelProject::OnNonUIRender(depth, multisampled, camera);
        }

    private:
        std::vector<std::string>& m_order;
    };

    VoxelProject* MakeProject(IProjectHost* host, bool attached) override
    {
        return new SceneRecordingProject(host, attached, m_order);
    }

    // The project's patches on, squares twice the volume's width through its centre.
    std::shared_ptr<ZvTest::FakeDataSliceRenderer> ShowPatches(VoxelProject& project, const std::string& name)
    {
        auto slices = std::make_shared<ZvTest::FakeDataSliceRenderer>();
        slices->onCommit = [this, name] { m_order.push_back("patch " + name); };
        project.SetDataSliceRenderer(slices);
        const TransformationBox box = project.GetTransformation()->GetBoundingBox();
        project.GetOctree().EnableOrthogonalPatches(true);
        project.GetOctree().SetOrthogonalPatches((box.min + box.max) * 0.5f, glm::mat4(1.0f),
                                                 2.0f * (box.max.x - box.min.x));
        return slices;
    }

    std::vector<std::string> m_order;
};

TEST_F(PatchOrderTest, EachFrameRendersTheCurrentThenTheAttachedPatchesBeforeTheEyes)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(OpenAttachedProject());
    m_app.SetScreenViewportSize({kSize, kSize, kSize, kSize});
    const auto current = ShowPatches(*m_project, "current");
    const auto attached = ShowPatches(*m_attached, "attached");

    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        m_order.clear();
        m_app.DrawAll();
        ASSERT_EQ(m_order.size(), 8u);
        const std::vector<std::string> patches(m_order.begin(), m_order.begin() + 6);
        EXPECT_EQ(patches, (std::vector<std::string>{"patch current", "patch current", "patch current",
                                                     "patch attached", "patch attached", "patch attached"}));
        EXPECT_EQ(m_order[6].rfind("scene", 0), 0u);
        EXPECT_EQ(m_order[7].rfind("scene", 0), 0u);
    }
    ASSERT_EQ(current->commits.size(), 6u);
    ASSERT_EQ(attached->commits.size(), 6u);

    // Each patch target holds its section of the volume, which fills the middle
    // half of the square.
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::shared_ptr<TQ::Texture>& source = current->commits[3 + i].source;
        ASSERT_TRUE(source);
        const int n = OctreeDriver::kSliceSize;
        std::vector<uint8_t> rgba(size_t(n) * n * 4);
        glGetTextureImage(source->GetName(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rgba.size()), rgba.data());
        const auto red = [&rgba, n](int x, int y) { return int(rgba[(size_t(y) * n + size_t(x)) * 4]); };
        EXPECT_GT(red(n / 2, n / 2), 100);
        EXPECT_GT(red(n / 4 + 8, n / 2), 100);
        EXPECT_EQ(red(n / 4 - 8, n / 2), 0);
        EXPECT_EQ(red(4, 4), 0);
        EXPECT_EQ(current->commits[3 + i].corners.size(), 3u);
    }
    // The scene pass draws no volume while its patches are on.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_EQ(ReadPixel(kSize / 2, kSize / 2) & 0xFFFFFF, 0u);
}
} // namespace
