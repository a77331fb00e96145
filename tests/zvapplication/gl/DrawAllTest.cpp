#include "DrawProjectFixture.h"

#include "core/Core.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqvr/VRTypes.h"

#include <epoxy/gl.h>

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
} // namespace
